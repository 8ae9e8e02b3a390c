#pragma once

#include <span>

#include <Eigen/Core>

namespace qchull::algo::quick_hull {

/// Axis-aligned box of a point set, NaN coordinates ignored. An axis with no number on
/// it (no point, or only NaN) keeps lower = +inf and upper = −inf.
struct PointBounds {
  Eigen::Vector3d lower;
  Eigen::Vector3d upper;
};

PointBounds point_bounds(std::span<const Eigen::Vector3d> points);

}  // namespace qchull::algo::quick_hull
