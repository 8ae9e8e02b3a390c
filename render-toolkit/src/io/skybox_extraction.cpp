/*
 * Cuts a sky image laid out as a grid of cells into its six cube faces and stacks them in one
 * column. A first pass over the layout records which cell holds which face, and a second copies
 * the pixels in face order. Bad grids and missing faces come back as an error string, before any
 * pixels are copied. The pixel type is kept.
 */
#include "render_toolkit/io/skybox_extraction.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include <fmt/format.h>

#include "tarven_log/log.hpp"
#include "texture_log.hpp"

namespace render_toolkit::io::texture {

namespace {

// Indexed by the numeric value of SkyboxLayout, like `faces` below, so both must keep the same
// order.
constexpr const char* face_names[] = {"Right (+X)", "Left (-X)", "Up (+Y)", "Down (-Y)", "Front (+Z)", "Back (-Z)"};

/// Grid cell (row, column).
struct Cell {
  std::uint32_t row, col;
};

}  // namespace

std::expected<DynamicImage, std::string> extract_skybox_cubemap(const SkyboxGrid& grid, const DynamicImage& image) {
  if (grid.rows == 0 || grid.cols == 0)
    return std::unexpected(fmt::format("a grid of {} rows and {} columns has no cells", grid.rows, grid.cols));
  // The division drops any remainder: 1030 pixels over 4 columns give faces 257 wide, and the last
  // 2 pixel columns are not used.
  const std::uint32_t face_w = image.width / grid.cols;
  const std::uint32_t face_h = image.height / grid.rows;
  if (face_w == 0 || face_h == 0)
    return std::unexpected(
        fmt::format("an image of {}x{} has no pixels for the cells of a grid of {} rows and {} columns", image.width,
                    image.height, grid.rows, grid.cols));

  std::array<std::optional<Cell>, 6> faces;
  const std::size_t cells = std::size_t(grid.rows) * grid.cols;
  // A layout shorter than the grid leaves the remaining cells unused, and entries past the last
  // cell are ignored.
  for (std::size_t i = 0; i < std::min(cells, grid.layout.size()); ++i) {
    const SkyboxLayout layout = grid.layout[i];
    if (layout == SkyboxLayout::Ignore) continue;
    if (layout == SkyboxLayout::Unsupported) {
      TARVEN_LOG_ERROR(texture_log_target,
                       "[Skybox Layout]: Unsupported layout character. Please ensure the input character is one of "
                       "RFUDFB (case-sensitive).");
      // The bad character does not end the extraction by itself; it fails below if a face is left
      // without a cell.
      continue;
    }
    // Cells are numbered row by row: with 4 columns, i = 6 is row 1, column 2. When a face is
    // named twice, the later cell wins.
    faces[static_cast<std::size_t>(layout)] =
        Cell{static_cast<std::uint32_t>(i / grid.cols), static_cast<std::uint32_t>(i % grid.cols)};
  }
  for (std::size_t face = 0; face < faces.size(); ++face)
    if (!faces[face]) return std::unexpected(fmt::format("no cell of the layout holds the face {}", face_names[face]));

  // Each face's rows are copied whole: face_w pixels of the source row.
  const std::size_t pixel = bytes_per_pixel(image.pixel_type);
  const std::size_t row_bytes = face_w * pixel;
  DynamicImage out;
  out.width = face_w;
  // A 1024 × 768 image with 3 rows and 4 columns gives 256 × 256 faces and a 256 × 1536 result.
  out.height = 6 * face_h;
  out.pixel_type = image.pixel_type;
  out.data.resize(out.byte_size());
  for (std::size_t face = 0; face < faces.size(); ++face) {
    const Cell cell = *faces[face];
    for (std::uint32_t y = 0; y < face_h; ++y) {
      const std::size_t source_row = std::size_t(cell.row) * face_h + y;
      // Rows are stepped by the full image width, not by cols × face_w, so leftover columns do not
      // shift the faces. The source must hold width × height whole pixels.
      const std::size_t from = (source_row * image.width + std::size_t(cell.col) * face_w) * pixel;
      const std::size_t to = (face * face_h + y) * row_bytes;
      std::memcpy(out.data.data() + to, image.data.data() + from, row_bytes);
    }
  }
  return out;
}

}  // namespace render_toolkit::io::texture
