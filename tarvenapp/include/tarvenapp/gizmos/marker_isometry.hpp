#pragma once

// The rigid part of a marker's global transform: gizmos are drawn at the marker's
// position and rotation only, so a scaled parent never scales them.

#include <Eigen/Geometry>

#include "app_framework/transform/transform.hpp"

namespace tarvenapp::gizmos {

/// (R, T) of the decomposition M = T · R · S: S holds the column lengths, the X one
/// taking the sign of det M; R = M · S⁻¹, normalised as a quaternion.
Eigen::Isometry3f marker_isometry(const app_framework::transform::GlobalTransform& global);

}  // namespace tarvenapp::gizmos
