#pragma once

// The viewport plug-in: routes the orbit controller's mouse input to the window camera
// shown in the editor viewport the user works in. While a button is held that is the
// viewport owning the input, otherwise the hovered one; it must be the only such
// viewport, and its camera must be an active window camera drawn through it.

#include <tuple>

#include "app_framework/app/plugin.hpp"
#include "app_framework/app/system_param.hpp"
#include "app_framework/camera/pan_orbit_camera.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/input/button_input.hpp"
#include "app_framework/input/mouse.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/window/window.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"
#include "tarven_utils/type_name.hpp"
#include "velkora_editor/view/markers.hpp"
#include "velkora_editor/viewport/viewport_components.hpp"

namespace tarvenapp::visual::camera {

/// The shown editor viewports: where each lay, the camera it shows, and whether the
/// pointer is over it and it owns the input.
using ViewportInputs = app_framework::ecs::Query<
    std::tuple<app_framework::ecs::Entity, velkora_editor::viewport::ViewportFrame,
               velkora_editor::viewport::ViewportCameraBinding,
               app_framework::ecs::Maybe<velkora_editor::view::ViewHovered>,
               app_framework::ecs::Maybe<velkora_editor::view::ViewInputOwner>>,
    app_framework::ecs::With<velkora_editor::viewport::ViewportState>,
    app_framework::ecs::With<velkora_editor::view::ViewActive>>;
using WindowCameraViews =
    app_framework::ecs::Query<std::tuple<app_framework::render::Camera, render_toolkit::spawn::camera::WindowCamera>>;
using ViewportWindows = app_framework::ecs::Query<app_framework::window::Window>;

/// Fills the controller's active-camera record and marks it manual, so the controller
/// never picks a camera itself. With the viewport's physical rectangle P (fitted to the
/// camera's fixed aspect, 1 without one, when the viewport locks it) and the window's
/// scale factor s: viewport size = P.size / s, window size = physical size / s. No
/// camera and no sizes when no single viewport qualifies.
void sync_camera_input(app_framework::app::ResMut<app_framework::camera::ActiveCameraData> active,
                       app_framework::app::Res<app_framework::input::ButtonInput<app_framework::input::MouseButton>> buttons,
                       ViewportInputs viewports, WindowCameraViews cameras, ViewportWindows windows);

/// Adds `sync_window_camera_outputs` (while the editor exists) and then
/// `sync_camera_input` to PostUpdate, after the GUI passes and before the orbit input
/// (CameraInputSystemSet).
class MultibodyCameraViewportPlugin final : public app_framework::app::Plugin {
public:
  void build(app_framework::app::App& app) override;
};

}  // namespace tarvenapp::visual::camera

TARVEN_TYPE_NAME(tarvenapp::visual::camera::MultibodyCameraViewportPlugin,
                 "tarvenapp::visual::camera::MultibodyCameraViewportPlugin");
