/*
 * Computes the axis-aligned box around a point set in one pass.
 */
#include "qchull/algo/point_bounds.hpp"

#include <limits>

#include "tarven_utils/float_ops.hpp"

namespace qchull::algo::quick_hull {

PointBounds point_bounds(std::span<const Eigen::Vector3d> points) {
  const double inf = std::numeric_limits<double>::infinity();
  // Starts inverted, so that finite coordinates replace both ends; an empty set keeps lower = +inf
  // above upper = −inf, which a caller can test.
  PointBounds bounds{Eigen::Vector3d::Constant(inf), Eigen::Vector3d::Constant(-inf)};
  for (const Eigen::Vector3d& p : points) {
    for (int axis = 0; axis < 3; ++axis) {
      bounds.lower[axis] = tarven_utils::fmin(bounds.lower[axis], p[axis]);
      bounds.upper[axis] = tarven_utils::fmax(bounds.upper[axis], p[axis]);
    }
  }
  return bounds;
}

}  // namespace qchull::algo::quick_hull
