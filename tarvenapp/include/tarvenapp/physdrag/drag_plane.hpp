#pragma once

// The plane a drag target moves on: through the grabbed point, facing the camera as it
// was when the drag began.

#include <optional>

#include <Eigen/Core>

#include "app_framework/picking/mesh_picking.hpp"

namespace tarvenapp::physdrag {

/// Where the ray o + t·d meets the plane through `anchor` with unit normal n:
///   denominator = −(n·d),  t = n·(o − anchor) / denominator,  target = o + t·d.
/// None when the ray runs along the plane (|denominator| < 1e-6) or the plane lies
/// behind the ray's origin (t < 0).
std::optional<Eigen::Vector3f> drag_plane_target(const app_framework::picking::Ray3d& ray,
                                                 const Eigen::Vector3f& anchor, const Eigen::Vector3f& normal);

}  // namespace tarvenapp::physdrag
