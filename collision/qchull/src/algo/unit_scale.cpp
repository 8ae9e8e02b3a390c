#include "qchull/algo/unit_scale.hpp"

#include <cmath>
#include <limits>

#include "tarven_utils/float_ops.hpp"

namespace qchull::algo::quick_hull {

double unit_scale(std::span<const Eigen::Vector3d> points) {
  const double inf = std::numeric_limits<double>::infinity();
  Eigen::Vector3d lower = Eigen::Vector3d::Constant(inf);
  Eigen::Vector3d upper = Eigen::Vector3d::Constant(-inf);
  for (const Eigen::Vector3d& p : points) {
    for (int axis = 0; axis < 3; ++axis) {
      lower[axis] = tarven_utils::fmin(lower[axis], p[axis]);
      upper[axis] = tarven_utils::fmax(upper[axis], p[axis]);
    }
  }
  const double side = (upper - lower).maxCoeff();
  if (!(side > 0.0) || !std::isfinite(side)) return 1.0;
  return std::ldexp(1.0, -std::ilogb(side));
}

}  // namespace qchull::algo::quick_hull
