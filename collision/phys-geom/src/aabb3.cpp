/*
 * Builds axis-aligned boxes from two unordered corners and carries a box through an optional
 * scale, rotation and translation, applied in that order. A rotated box is refitted around its
 * eight moved corners, so the result is again axis-aligned.
 */
#include "phys_geom/aabb3.hpp"

#include <array>
#include <limits>

#include "tarven_utils/float_ops.hpp"

namespace phys_geom::aabb3 {

Aabb3 Aabb3::from_corners(const Eigen::Vector3f& a, const Eigen::Vector3f& b) {
  Aabb3 box;
  for (int i = 0; i < 3; ++i) {
    box.min[i] = tarven_utils::fmin(a[i], b[i]);
    box.max[i] = tarven_utils::fmax(a[i], b[i]);
  }
  return box;
}

Aabb3 Aabb3::transform_trs(const std::optional<Eigen::Vector3f>& translation,
                           const std::optional<Eigen::Quaternionf>& rotation,
                           const std::optional<Eigen::Vector3f>& scale) const {
  if (!rotation) {
    // Scale and translation keep the axes aligned: moving the two corners suffices.
    Eigen::Vector3f lo = min, hi = max;
    if (scale) {
      lo = lo.cwiseProduct(*scale);
      hi = hi.cwiseProduct(*scale);
    }
    if (translation) {
      lo += *translation;
      hi += *translation;
    }
    // A negative scale factor swaps the ends of its axis; reordering the corners restores min <=
    // max.
    return from_corners(lo, hi);
  }

  const Eigen::Matrix3f r = rotation->toRotationMatrix();
  constexpr float kBig = std::numeric_limits<float>::max();
  // Starts inverted, so the first corner replaces both ends and no seed value remains in the
  // result for finite corners.
  Aabb3 out{Eigen::Vector3f::Constant(kBig), Eigen::Vector3f::Constant(-kBig)};
  for (int corner = 0; corner < 8; ++corner) {
    Eigen::Vector3f p((corner & 1) ? max.x() : min.x(), (corner & 2) ? max.y() : min.y(),
                      (corner & 4) ? max.z() : min.z());
    if (scale) p = p.cwiseProduct(*scale);
    p = r * p;
    if (translation) p += *translation;
    out.min = out.min.cwiseMin(p);
    out.max = out.max.cwiseMax(p);
  }
  return out;
}

}  // namespace phys_geom::aabb3
