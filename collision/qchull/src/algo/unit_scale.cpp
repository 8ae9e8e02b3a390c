/*
 * Finds the power of two that brings the longest box side into [1, 2): side 10 gives 0.125, hence
 * 1.25.
 */
#include "qchull/algo/unit_scale.hpp"

#include <cmath>

#include "qchull/algo/point_bounds.hpp"

namespace qchull::algo::quick_hull {

double unit_scale(std::span<const Eigen::Vector3d> points) {
  const auto [lower, upper] = point_bounds(points);
  const double side = (upper - lower).maxCoeff();
  // An empty set has side −inf and also ends here.
  if (!(side > 0.0) || !std::isfinite(side)) return 1.0;
  return std::ldexp(1.0, -std::ilogb(side));
}

}  // namespace qchull::algo::quick_hull
