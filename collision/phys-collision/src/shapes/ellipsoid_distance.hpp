#pragma once

#include <Eigen/Core>

namespace phys_collision::shapes::shape {

/// Signed Euclidean distance from `point` to the surface of the ellipsoid with
/// `semi_axes` centred at the origin; negative inside.
float ellipsoid_signed_distance(const Eigen::Vector3f& semi_axes, const Eigen::Vector3f& point);

}  // namespace phys_collision::shapes::shape
