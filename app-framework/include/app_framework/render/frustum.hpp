#pragma once

// A view frustum as six planes n·x + d ≥ 0 (inside). Five come from clip_from_world by
// Gribb and Hartmann's method for clip space with x, y in [−w, w] and reversed depth
// z ≤ w (rows r_i of the matrix):
//   left r3 + r0, right r3 − r0, bottom r3 + r1, top r3 − r1, near r3 − r2;
// the far plane is given by the view (reversed infinite perspective has none in clip
// space): inside when (x − eye) · forward ≤ far.

#include <array>

#include <Eigen/Core>
#include <Eigen/Geometry>


namespace app_framework::render {

struct Frustum {
  std::array<Eigen::Vector4f, 6> planes;  ///< (n, d), n normalised

  static Frustum from_clip_from_world(const Eigen::Matrix4f& clip_from_world, const Eigen::Vector3f& eye,
                                      const Eigen::Vector3f& forward, float far);
  /// Whether the box of `center` and `half_extents` placed by `world_from_local` may be
  /// inside: false only when it lies wholly outside one plane (its projected radius
  /// r = Σ|n · axis_i|·h_i).
  bool intersects_obb(const Eigen::Vector3f& center, const Eigen::Vector3f& half_extents,
                      const Eigen::Affine3f& world_from_local) const;
};

}  // namespace app_framework::render
