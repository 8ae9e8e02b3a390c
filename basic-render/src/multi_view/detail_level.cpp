#include "basic_render/detail_level.hpp"

#include <algorithm>

namespace basic_render {

namespace {

/// The view distance of the near plane, in units of w: in reversed depth z_clip = w
/// there. Along the view axis z_clip = a·w + b, with a and b from rows 2 and 3 of the
/// matrix, so w_near = b / (1 − a); 0 when the matrix has no such plane.
float near_plane_w(const Eigen::Matrix4f& clip_from_world) {
  const Eigen::Vector3f axis = clip_from_world.block<1, 3>(3, 0).transpose();
  const Eigen::Vector3f depth = clip_from_world.block<1, 3>(2, 0).transpose();
  const float a = depth.dot(axis) / axis.squaredNorm();
  const float b = clip_from_world(2, 3) - a * clip_from_world(3, 3);
  return a < 1.0f && b > 0.0f ? b / (1.0f - a) : 0.0f;
}

}  // namespace

std::optional<float> tile_pixels_per_unit(const Eigen::Matrix4f& clip_from_world, PixelPair tile_size,
                                          const Eigen::Vector3f& center, float radius) {
  const Eigen::Vector3f axis = clip_from_world.block<1, 3>(3, 0).transpose();
  float w = clip_from_world.row(3).dot(center.homogeneous());
  // An orthographic view has a constant w; a perspective one grows it with distance.
  if (axis.squaredNorm() > 0.0f) {
    w -= radius * axis.norm();
    if (w <= 0.0f) return std::nullopt;
    w = std::max(w, near_plane_w(clip_from_world));
  }
  if (!(w > 0.0f)) return std::nullopt;
  const float across = static_cast<float>(tile_size[0]) * clip_from_world.block<1, 3>(0, 0).norm();
  const float up = static_cast<float>(tile_size[1]) * clip_from_world.block<1, 3>(1, 0).norm();
  return std::max(across, up) / (2.0f * w);
}

std::size_t choose_detail_level(std::span<const float> deviations, const app_framework::mesh::Aabb& bounds,
                                const Eigen::Matrix4f& world_from_local, const Eigen::Matrix4f& clip_from_world,
                                PixelPair tile_size) {
  if (deviations.empty()) return 0;
  // The largest scale is the longest column of the linear part (T·R·S).
  const float scale = world_from_local.block<3, 3>(0, 0).colwise().norm().maxCoeff();
  const Eigen::Vector3f center = (world_from_local * bounds.center.homogeneous()).head<3>();
  const std::optional<float> per_unit =
      tile_pixels_per_unit(clip_from_world, tile_size, center, scale * bounds.half_extents.norm());
  if (!per_unit) return 0;
  std::size_t level = 0;
  for (std::size_t i = 0; i < deviations.size(); ++i)
    if (deviations[i] * scale * *per_unit <= max_detail_error_px) level = i + 1;
  return level;
}

}  // namespace basic_render
