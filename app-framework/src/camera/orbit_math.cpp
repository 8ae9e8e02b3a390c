/*
 * Holds the geometry and smoothing of the orbit camera: angles to a rotation and back, the
 * camera's place around its focus, and a step towards a target.
 */
#include "app_framework/camera/orbit_math.hpp"

#include <algorithm>
#include <cmath>

namespace app_framework::camera {

namespace {

// Without this snap the gap would only shrink by a share each frame, and the camera would go on
// moving by tiny amounts.
constexpr float kSnapGap = 1e-4f;

// Smoothness is the share of the gap kept per 1/60 s, whatever the frame rate: 0.5 over 1/30 s
// keeps 0.25. Zero jumps to the target when time has passed.
float kept_share(float smoothness, float dt) {
  return std::pow(std::clamp(smoothness, 0.0f, 1.0f), 60.0f * std::max(dt, 0.0f));
}

}  // namespace

Eigen::Quaternionf orbit_rotation(const OrbitAxes& axis, float yaw, float pitch) {
  const Eigen::Quaternionf turn(Eigen::AngleAxisf(yaw, axis[1].normalized()));
  const Eigen::Quaternionf tilt(Eigen::AngleAxisf(-pitch, axis[0].normalized()));
  return (turn * tilt).normalized();
}

OrbitAngles orbit_angles(const OrbitAxes& axis, const Eigen::Quaternionf& rotation) {
  Eigen::Matrix3f frame;
  frame << axis[0].normalized(), axis[1].normalized(), axis[2].normalized();
  // In the axes' own frame the matrix is the yaw turn times the tilt, so its first column holds
  // the yaw and its middle row the pitch.
  const Eigen::Matrix3f m = frame.transpose() * rotation.toRotationMatrix() * frame;
  return {std::atan2(-m(2, 0), m(0, 0)), std::atan2(m(1, 2), m(1, 1))};
}

void place_orbit_camera(const Eigen::Vector3f& focus, const OrbitAxes& axis, float yaw, float pitch, float radius,
                        transform::Transform& transform, render::Projection& projection) {
  float distance = radius;
  if (auto* ortho = std::get_if<render::OrthographicProjection>(&projection.kind)) {
    ortho->scale = radius;
    // Distance does not change an orthographic image, so the focus is put midway in the depth
    // range: near 0 and far 1000 give 500.
    distance = (ortho->near + ortho->far) / 2;
  }
  const Eigen::Quaternionf rotation = orbit_rotation(axis, yaw, pitch);
  transform.rotation = rotation;
  transform.translation = focus + rotation * Eigen::Vector3f(0, 0, distance);
  transform.scale = Eigen::Vector3f::Ones();
}

float approach(float current, float target, float smoothness, float dt) {
  const float next = target + (current - target) * kept_share(smoothness, dt);
  return std::abs(next - target) < kSnapGap ? target : next;
}

Eigen::Vector3f approach(const Eigen::Vector3f& current, const Eigen::Vector3f& target, float smoothness, float dt) {
  const Eigen::Vector3f next = target + (current - target) * kept_share(smoothness, dt);
  return (next - target).norm() < kSnapGap ? target : next;
}

}  // namespace app_framework::camera
