#pragma once

// Batched cameras: one camera draws every world of a batch of identical worlds into its
// own tile of one texture. The tiles form a grid, x fastest, row 0 at the top; view i
// (world i) is drawn into tile i with the camera's projection times world i's view
// matrix, and each mesh with world i's transform, both picked from dynamic uniform
// buffers whose slots are `batch_uniform_stride` bytes apart.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <Eigen/Core>

#include "app_framework/transform/transform.hpp"
#include "tarven_utils/type_name.hpp"

namespace basic_render {

/// Pixel coordinates or sizes: (x, y) or (width, height).
using PixelPair = std::array<std::uint32_t, 2>;

/// A batched camera's tiles and per-world view matrices (main world).
struct BatchedCamera {
  /// Replaces the camera's own projection when set.
  std::optional<Eigen::Matrix4f> clip_from_view;
  /// Top-left pixel of each tile, in tile order.
  std::vector<PixelPair> physical_positions;
  /// One view matrix per world, index = world index.
  std::vector<Eigen::Matrix4f> view_from_worlds;
  PixelPair physical_size{0, 0};
  std::uint32_t columns = 0;
  std::uint32_t rows = 0;

  /// `columns` × `rows` tiles of (width / columns) × (height / rows) pixels (the
  /// remainders are covered by no tile). Faults on zero columns or rows.
  static BatchedCamera grid(std::uint32_t columns, std::uint32_t rows, std::uint32_t width, std::uint32_t height,
                            std::vector<Eigen::Matrix4f> view_from_worlds);
};

/// A batched camera in the render world, rewritten every frame.
struct ExtractedBatchCamera {
  std::vector<PixelPair> physical_positions;
  /// clip_from_view · view_from_world of every world, in order.
  std::vector<Eigen::Matrix4f> clip_from_worlds;
  PixelPair physical_size{0, 0};
  /// The number of views drawn: one per clip_from_worlds entry, view i into tile i.
  std::size_t view_count = 0;
};

/// The render-world form of `camera`: its own `clip_from_view` or else `projection`
/// times every view matrix. Faults when it has more views than tiles.
ExtractedBatchCamera extract_batch_camera(const BatchedCamera& camera, const Eigen::Matrix4f& projection);

/// Tiles per row (and rows) of a square grid with room for `world_count` tiles:
/// ⌈√n⌉, from the single-precision root t = ⌊√n⌋ plus one when t² < n.
std::uint32_t tiles_per_row(std::size_t world_count);

/// The distance between two matrix slots of the batch uniform buffers: the smallest
/// multiple of the device's minimum uniform-offset `alignment` that holds 64 bytes.
std::uint64_t batch_uniform_stride(std::uint64_t alignment);

/// The column-major world-from-local matrix of a transform: translation · rotation · scale.
Eigen::Matrix4f world_from_local(const app_framework::transform::Transform& transform);

}  // namespace basic_render

TARVEN_TYPE_NAME(basic_render::BatchedCamera, "basic_render::BatchedCamera");
TARVEN_TYPE_NAME(basic_render::ExtractedBatchCamera, "basic_render::ExtractedBatchCamera");
