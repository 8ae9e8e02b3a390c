#pragma once

// The camera plug-in: keeps image cameras active while they are enabled, before the
// orbit input runs, and provides the orbit controller's active-camera record.

#include "app_framework/app/plugin.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/render/camera.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"
#include "tarvenapp/visual/camera/camera_enabled.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarvenapp::visual::camera {

using NonWindowCameras =
    app_framework::ecs::Query<std::tuple<CameraEnabled, app_framework::ecs::Mut<app_framework::render::Camera>>,
                              app_framework::ecs::Without<render_toolkit::spawn::camera::WindowCamera>>;

/// Every camera that is not a window camera is active exactly while it is enabled and
/// draws into an image; one whose target is the window never draws. A camera's flag
/// is written (and marked changed) only when it differs.
void sync_non_window_camera_outputs(NonWindowCameras cameras);

class MultibodyCameraPlugin final : public app_framework::app::Plugin {
public:
  void build(app_framework::app::App& app) override;
};

}  // namespace tarvenapp::visual::camera

TARVEN_TYPE_NAME(tarvenapp::visual::camera::MultibodyCameraPlugin, "tarvenapp::visual::camera::MultibodyCameraPlugin");
