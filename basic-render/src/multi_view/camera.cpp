/*
 * Turns a grid description into tiles and a camera's per-view matrices into the clip-from-world
 * matrices the render world uploads. The grid fixes the tile size and origins, and extraction
 * pairs view i with tile i, so views may be fewer than tiles but not more. The small helpers size
 * square grids and buffer slots.
 */
#include <cmath>

#include <fmt/format.h>

#include "basic_render/multi_view.hpp"
#include "tarven_utils/fault.hpp"

namespace basic_render {

BatchedCamera BatchedCamera::grid(std::uint32_t columns, std::uint32_t rows, std::uint32_t width,
                                  std::uint32_t height, std::vector<Eigen::Matrix4f> view_from_worlds) {
  if (columns == 0 || rows == 0)
    tarven_utils::fault(fmt::format("A batched camera needs at least one tile, not {} x {}", columns, rows));
  BatchedCamera camera;
  // Integer division drops the remainder: 1000 pixels over 3 columns give tiles 333 wide, and the
  // last pixel column belongs to no tile.
  camera.physical_size = {width / columns, height / rows};
  camera.physical_positions.reserve(std::size_t{columns} * rows);
  // Row by row, so tile i sits at column i % columns and row i / columns.
  for (std::uint32_t row = 0; row < rows; ++row)
    for (std::uint32_t column = 0; column < columns; ++column)
      camera.physical_positions.push_back({column * camera.physical_size[0], row * camera.physical_size[1]});
  camera.view_from_worlds = std::move(view_from_worlds);
  camera.columns = columns;
  camera.rows = rows;
  return camera;
}

ExtractedBatchCamera extract_batch_camera(const BatchedCamera& camera, const Eigen::Matrix4f& projection) {
  if (camera.view_from_worlds.size() > camera.physical_positions.size())
    tarven_utils::fault(fmt::format("A batched camera has {} views for {} tiles", camera.view_from_worlds.size(),
                                    camera.physical_positions.size()));
  // The camera's own matrix wins over the projection passed in, and one matrix serves all views.
  const Eigen::Matrix4f& clip_from_view = camera.clip_from_view ? *camera.clip_from_view : projection;
  ExtractedBatchCamera extracted;
  extracted.physical_positions = camera.physical_positions;
  extracted.clip_from_worlds.reserve(camera.view_from_worlds.size());
  for (const Eigen::Matrix4f& view_from_world : camera.view_from_worlds)
    extracted.clip_from_worlds.push_back(clip_from_view * view_from_world);
  extracted.physical_size = camera.physical_size;
  extracted.view_count = extracted.clip_from_worlds.size();
  extracted.columns = camera.columns;
  extracted.rows = camera.rows;
  return extracted;
}

// Rounds the square root up: 5 worlds give 2, and 2 · 2 < 5 makes it 3. Zero worlds give 0, which
// `grid` refuses as a column count.
std::uint32_t tiles_per_row(std::size_t world_count) {
  auto side = static_cast<std::uint32_t>(std::sqrt(static_cast<float>(world_count)));
  if (std::size_t{side} * side < world_count) ++side;
  return side;
}

std::uint64_t batch_uniform_stride(std::uint64_t alignment) {
  constexpr std::uint64_t matrix_bytes = 64;
  if (alignment == 0) return matrix_bytes;
  // Rounds up to a multiple of the alignment: 64 bytes at 256 become (64 + 255) / 256 · 256 = 256.
  return (matrix_bytes + alignment - 1) / alignment * alignment;
}

Eigen::Matrix4f world_from_local(const app_framework::transform::Transform& transform) {
  return transform.affine().matrix();
}

}  // namespace basic_render
