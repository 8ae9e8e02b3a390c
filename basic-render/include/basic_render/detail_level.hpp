#pragma once

// The detail level a batched view draws a mesh at: the coarsest whose deviation from the
// true surface, projected into the view's tile, stays within a quarter pixel. The
// projected size of a length L at a mesh's bounding sphere is
//   px = L · s · H · P₁₁ / (2 · w),
// s the largest scale of the mesh's world matrix, H the tile's height in pixels, P₁₁ the
// projection's [1][1] element (1 / tan(fov_y / 2), or 1 / half height for orthographic
// views) and w the view-space distance to the sphere's near side, clamped to the near
// plane (1 for orthographic views). From a clip-from-world matrix C = P·V with V rigid:
// P₁₁ = |C row 1 (xyz)| and w = C row 3 · (p, 1). A sphere that reaches the camera's
// plane gets the full mesh.

#include <cstddef>
#include <optional>
#include <span>

#include <Eigen/Core>

#include "app_framework/mesh/mesh.hpp"
#include "basic_render/multi_view.hpp"

namespace basic_render {

/// The largest projected deviation a coarser level may have, in tile pixels. An edge
/// moved by at most a quarter pixel changes only the pixel centres within a quarter pixel
/// of it, so a batched picture keeps the full meshes' coverage but for a sliver along
/// some silhouettes.
inline constexpr float max_detail_error_px = 0.25f;

/// Tile pixels per unit of world length at the near side of the sphere (`center`,
/// `radius`, world space) in a view of `clip_from_world` and `tile_size`; nothing when
/// the sphere reaches the camera's plane. Tile width and height each count with their
/// own row of the matrix; the larger is taken.
std::optional<float> tile_pixels_per_unit(const Eigen::Matrix4f& clip_from_world, PixelPair tile_size,
                                          const Eigen::Vector3f& center, float radius);

/// The level to draw a mesh with `deviations` (of its detail levels, finest first, in
/// the mesh's units) and `bounds` at `world_from_local` in the view: 0 for the full mesh,
/// i for the level of deviations[i − 1].
std::size_t choose_detail_level(std::span<const float> deviations, const app_framework::mesh::Aabb& bounds,
                                const Eigen::Matrix4f& world_from_local, const Eigen::Matrix4f& clip_from_world,
                                PixelPair tile_size);

}  // namespace basic_render
