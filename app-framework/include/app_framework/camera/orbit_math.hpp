#pragma once

// The geometry of an orbit camera (see pan_orbit_camera.hpp for the placement rule) and
// the smoothing that moves a value towards its target.
//
// The reference axes are taken as an orthonormal frame W = [axis0 axis1 axis2]; then
// R(axis_i, a) = W · R(e_i, a) · Wᵀ and the orbit rotation is W · R_y(yaw) · R_x(−pitch) · Wᵀ.

#include <array>

#include <Eigen/Geometry>

#include "app_framework/render/camera.hpp"
#include "app_framework/transform/transform.hpp"

namespace app_framework::camera {

using OrbitAxes = std::array<Eigen::Vector3f, 3>;

struct OrbitAngles {
  float yaw = 0.0f;
  float pitch = 0.0f;
};

/// R(axis[1], yaw) · R(axis[0], −pitch).
Eigen::Quaternionf orbit_rotation(const OrbitAxes& axis, float yaw, float pitch);

/// The yaw and pitch whose orbit rotation is `rotation` (pitch in (−π, π], yaw in
/// (−π, π]): with M = Wᵀ·rotation·W, yaw = atan2(−M₂₀, M₀₀), pitch = atan2(M₁₂, M₁₁).
OrbitAngles orbit_angles(const OrbitAxes& axis, const Eigen::Quaternionf& rotation);

/// Places a camera on its orbit: the transform becomes the orbit rotation at
/// focus + rotation · (0, 0, d) with unit scale. For a perspective projection d = radius;
/// an orthographic one gets scale = radius and d = (near + far) / 2, so that what lies
/// at the focus is not clipped.
void place_orbit_camera(const Eigen::Vector3f& focus, const OrbitAxes& axis, float yaw, float pitch, float radius,
                        transform::Transform& transform, render::Projection& projection);

/// Moves `current` towards `target`, keeping the share smoothness^(60·dt) of the gap
/// (smoothness is the share left after one 60 Hz frame; 0 jumps, 1 never moves); a gap
/// below 1e-4 closes at once, so targets are reached.
float approach(float current, float target, float smoothness, float dt);
Eigen::Vector3f approach(const Eigen::Vector3f& current, const Eigen::Vector3f& target, float smoothness, float dt);

}  // namespace app_framework::camera
