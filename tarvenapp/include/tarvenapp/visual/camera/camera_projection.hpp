#pragma once

// The view distances and projections of the application's cameras. With world radius R:
//   near = 0.001 with near clipping disabled, else the record's near when above 0,
//          else R · near_factor;
//   far  = the record's far when above 0, else R · far_factor (scene cameras);
//          R · far_factor (the system camera).
// An orthographic record gets the engine's default orthographic projection (near 0,
// far 1000, scale 1) and ignores both distances; a perspective one its vertical field
// of view, with the aspect ratio taken from the viewport.

#include <Eigen/Geometry>

#include "app_framework/render/camera.hpp"
#include "tarvenapp/visual/camera/share_camera_setting.hpp"

namespace tarvenapp::visual::camera {

/// Near clipping disabled: the nearest distance still drawn.
inline constexpr float kNoNearClip = 0.001f;

float camera_near(const ShareCameraSetting& settings, float znear);
float scene_camera_far(const ShareCameraSetting& settings, float zfar);
float system_camera_far(const ShareCameraSetting& settings);

/// `fovy` in degrees.
app_framework::render::Projection camera_projection(bool orthographic, float fovy, float near, float far);

/// U: the shortest-arc rotation taking the renderer's +Y to `up_axis`; it turns the sky
/// and the environment light so that their up is the scene's.
Eigen::Quaternionf up_axis_rotation(const Eigen::Vector3f& up_axis);

}  // namespace tarvenapp::visual::camera
