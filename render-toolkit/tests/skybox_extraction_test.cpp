/*
 * Cuts synthetic grid images into cube maps and checks which cell each face came from. The images
 * paint their cell's row and column into the pixels, so a face in the result tells its origin by
 * its colour. One helper writes that pattern and the other reads it back over a whole face. The
 * tests then vary the layout, the image size and the grid, including those that must fail with a
 * given message.
 */
#include <gtest/gtest.h>

#include "render_toolkit/io/skybox_extraction.hpp"
#include "tarven_log_testing/log_capture.hpp"

namespace {

using namespace render_toolkit::io::texture;
using L = SkyboxLayout;

/// An RGB8 image of rows × cols cells, each cell one colour: (row, col, 7).
DynamicImage cell_grid_image(std::uint32_t width, std::uint32_t height, std::uint32_t rows, std::uint32_t cols) {
  DynamicImage image;
  image.width = width;
  image.height = height;
  image.pixel_type = PixelType::Rgb8;
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      // Integer division drops the remainder, and the clamp puts leftover pixels in the last cell:
      // at width 401 with 4 columns a cell is 100 wide, so x = 400 gives 4 and is cut to 3. The
      // image must have at least one pixel per row and column of cells, or this divides by zero.
      const auto row = std::min(y / (height / rows), rows - 1), col = std::min(x / (width / cols), cols - 1);
      for (unsigned channel : {row, col, 7u}) image.data.push_back(std::byte(channel));
    }
  return image;
}

/// The (row, col) of the cell face `face` of a stacked result came from, checked over
/// every pixel of the face.
std::pair<int, int> face_cell(const DynamicImage& faces, std::uint32_t face) {
  // The result is one column of six faces, so a face is a sixth of the height.
  const std::uint32_t side = faces.height / 6;
  const auto at = [&](std::uint32_t x, std::uint32_t y, int c) {
    // Three bytes per pixel, rows from top to bottom: with 100 pixel faces, face 1 starts at byte
    // 100 · 100 · 3 = 30000.
    return std::to_integer<int>(faces.data[((std::size_t(face) * side + y) * faces.width + x) * 3 + c]);
  };
  // The first pixel names the cell and the rest must agree with it. A mixed face gives (-1, -1),
  // which equals no real cell, so the caller's comparison fails.
  const std::pair<int, int> first{at(0, 0, 0), at(0, 0, 1)};
  for (std::uint32_t y = 0; y < side; ++y)
    for (std::uint32_t x = 0; x < faces.width; ++x)
      if (at(x, y, 0) != first.first || at(x, y, 1) != first.second || at(x, y, 2) != 7) return {-1, -1};
  return first;
}

// Row by row for 3 rows of 4: Up is at (0, 1), Left, Front, Right and Back fill row 1, and Down is
// at (2, 1).
const std::vector<L> cross_cells = {L::Ignore, L::Up,   L::Ignore, L::Ignore, L::Left,   L::Front,
                                    L::Right,  L::Back, L::Ignore, L::Down,   L::Ignore, L::Ignore};

TEST(SkyboxExtraction, ACrossOfCellsGivesTheFacesInCubeOrder) {
  // 401 × 301 leaves the last column and row of pixels out.
  for (auto [width, height] : {std::pair{400u, 300u}, std::pair{401u, 301u}}) {
    SCOPED_TRACE(width);
    const std::expected<DynamicImage, std::string> faces =
        extract_skybox_cubemap(SkyboxGrid{3, 4, cross_cells}, cell_grid_image(width, height, 3, 4));
    ASSERT_TRUE(faces) << faces.error();
    // Cells are 401 / 4 = 100 by 301 / 3 = 100 pixels for the larger image too, so both sizes give
    // the same result.
    EXPECT_EQ(faces->width, 100u);
    EXPECT_EQ(faces->height, 600u);
    EXPECT_EQ(faces->pixel_type, PixelType::Rgb8);
    // Faces are stacked as Right, Left, Up, Down, Front, Back, whatever their order in the layout.
    const std::pair<int, int> cells[6] = {{1, 2}, {1, 0}, {0, 1}, {2, 1}, {1, 1}, {1, 3}};
    for (std::uint32_t face = 0; face < 6; ++face) EXPECT_EQ(face_cell(*faces, face), cells[face]) << face;
  }
}

TEST(SkyboxExtraction, LayoutEntriesBeyondTheCellsAreIgnoredAndLaterCellsReplaceEarlierOnes) {
  const std::vector<L> layout = {L::Right, L::Right, L::Left, L::Up, L::Down, L::Front, L::Back, L::Left};
  // Six cells in one row; the seventh and eighth entries have no cell.
  std::vector<L> seven(layout.begin() + 1, layout.end());
  // The first six entries name the six faces in cube order, so face n comes from column n. The
  // trailing Left has no cell and must not displace the Left in column 1.
  const auto faces = extract_skybox_cubemap(SkyboxGrid{1, 6, seven}, cell_grid_image(60, 10, 1, 6));
  ASSERT_TRUE(faces) << faces.error();
  for (std::uint32_t face = 0; face < 6; ++face)
    EXPECT_EQ(face_cell(*faces, face), (std::pair<int, int>{0, int(face)}));

  DynamicImage seven_cells = cell_grid_image(70, 10, 1, 7);
  // Columns 0 and 1 both say Right and the later one wins, so face 0 comes from column 1. Left is
  // then in column 2, and the eighth entry is past the end.
  const auto replaced = extract_skybox_cubemap(SkyboxGrid{1, 7, layout}, seven_cells);
  ASSERT_TRUE(replaced) << replaced.error();
  EXPECT_EQ(face_cell(*replaced, 0), (std::pair<int, int>{0, 1}));
  EXPECT_EQ(face_cell(*replaced, 1), (std::pair<int, int>{0, 2}));
}

TEST(SkyboxExtraction, AnUnsupportedCellIsDroppedWithItsError) {
  tarven_log_testing::LogCapture log;
  // Column 0 is the unsupported one; the other six still make a full set, so the call succeeds and
  // only logs.
  std::vector<L> layout = {L::Unsupported, L::Right, L::Left, L::Up, L::Down, L::Front, L::Back};
  const auto faces = extract_skybox_cubemap(SkyboxGrid{1, 7, layout}, cell_grid_image(70, 10, 1, 7));
  ASSERT_TRUE(faces) << faces.error();
  EXPECT_EQ(face_cell(*faces, 0), (std::pair<int, int>{0, 1}));
  EXPECT_NE(log.text().find("render_toolkit::io::texture|error|[Skybox Layout]: Unsupported layout character. Please "
                            "ensure the input character is one of RFUDFB (case-sensitive)."),
            std::string::npos)
      << log.text();
}

TEST(SkyboxExtraction, GridsWithoutCellsOrFacesFail) {
  struct Case {
    SkyboxGrid grid;
    std::uint32_t width, height;
    const char* error;
  };
  // Six entries for six cells, but Back is missing, which is found only after the grid itself has
  // passed.
  const std::vector<L> five = {L::Right, L::Left, L::Up, L::Down, L::Front, L::Ignore};
  const Case cases[] = {
      {{0, 4, cross_cells}, 400, 300, "a grid of 0 rows and 4 columns has no cells"},
      {{3, 0, cross_cells}, 400, 300, "a grid of 3 rows and 0 columns has no cells"},
      {{3, 4, cross_cells}, 3, 300, "an image of 3x300 has no pixels for the cells of a grid of 3 rows and 4 columns"},
      {{1, 6, five}, 60, 10, "no cell of the layout holds the face Back (-Z)"},
  };
  for (const Case& c : cases) {
    // The image is painted as a single cell because the helper divides by the cell size: 3 pixels
    // over 4 columns would give a size of 0.
    const auto faces = extract_skybox_cubemap(c.grid, cell_grid_image(c.width, c.height, 1, 1));
    ASSERT_FALSE(faces) << c.error;
    EXPECT_EQ(faces.error(), c.error);
  }
}

}  // namespace
