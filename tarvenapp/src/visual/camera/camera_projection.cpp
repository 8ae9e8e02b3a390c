/*
 * Derives clip distances, the projection and the up-axis rotation of cameras. Distances the scene
 * does not give are scaled from the world radius, so they follow the size of the scene.
 */
#include "tarvenapp/visual/camera/camera_projection.hpp"

#include <numbers>

#include "app_framework/transform/rotation_between.hpp"

namespace tarvenapp::visual::camera {

namespace af = app_framework;

// The order decides: the switch beats an explicit `znear`, and a `znear` of 0 or less counts as
// not given. A radius of 10 with a factor of 0.01 then gives 0.1.
float camera_near(const ShareCameraSetting& settings, float znear) {
  if (settings.disable_near_clip) return kNoNearClip;
  if (znear > 0.0f) return znear;
  return settings.world_radius() * settings.near_factor;
}

float scene_camera_far(const ShareCameraSetting& settings, float zfar) {
  return zfar > 0.0f ? zfar : system_camera_far(settings);
}

float system_camera_far(const ShareCameraSetting& settings) { return settings.world_radius() * settings.far_factor; }

af::render::Projection camera_projection(bool orthographic, float fovy, float near, float far) {
  if (orthographic) return {af::render::OrthographicProjection{}};
  // `fovy` comes in degrees: 45 becomes about 0.785 radians.
  return {af::render::PerspectiveProjection{fovy * std::numbers::pi_v<float> / 180.0f, near, far}};
}

Eigen::Quaternionf up_axis_rotation(const Eigen::Vector3f& up_axis) {
  return af::transform::rotation_between(Eigen::Vector3f::UnitY(), up_axis);
}

}  // namespace tarvenapp::visual::camera
