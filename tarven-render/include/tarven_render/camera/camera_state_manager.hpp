#pragma once

// The client's mirror of the service's cameras, so that queries need no exchange: which
// camera draws the window, the system camera's pose and on/off flag, and the on/off
// flag of every scene camera of the launched model.

#include <map>
#include <optional>
#include <tuple>

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "tarvenapp/render/render_world.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarven_render::camera {

/// A scene camera: scene number and model camera number.
using MainCameraIndex = tarvenapp::render::MainCameraIndex;

/// Scene first, then camera.
struct MainCameraIndexOrder {
  bool operator()(const MainCameraIndex& a, const MainCameraIndex& b) const {
    return std::tie(a.scene, a.camera) < std::tie(b.scene, b.camera);
  }
};

/// Client state.
struct CameraStateManager {
  /// None: the system camera draws the window.
  std::optional<MainCameraIndex> main_camera;
  Eigen::Vector3f system_position = Eigen::Vector3f::Zero();
  Eigen::Quaternionf system_rotation = Eigen::Quaternionf::Identity();
  bool system_active = true;
  /// Whether each scene camera renders.
  std::map<MainCameraIndex, bool, MainCameraIndexOrder> scene_cameras;
};

}  // namespace tarven_render::camera

TARVEN_TYPE_NAME(tarven_render::camera::CameraStateManager, "tarven_render::camera::CameraStateManager");
