#pragma once

// The pan/orbit wrapper's systems (see pan_orbit.hpp for what they do together).

#include <tuple>

#include "app_framework/app/system_param.hpp"
#include "app_framework/asset/assets.hpp"
#include "app_framework/camera/pan_orbit_camera.hpp"
#include "app_framework/gui/gui_context.hpp"
#include "app_framework/input/button_input.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/transform/transform.hpp"
#include "app_framework/window/window.hpp"
#include "driver_params.hpp"
#include "render_toolkit/driver/camera_input.hpp"
#include "render_toolkit/driver/pan_orbit.hpp"

namespace render_toolkit::driver::pan_orbit {

using MouseButtons = app_framework::app::Res<app_framework::input::ButtonInput<app_framework::input::MouseButton>>;
using Keys = app_framework::app::Res<app_framework::input::ButtonInput<app_framework::input::KeyCode>>;
using PrimaryWindows = app_framework::ecs::Query<app_framework::window::Window,
                                                 app_framework::ecs::With<app_framework::window::PrimaryWindow>>;
using ControllerCameras = app_framework::ecs::Query<
    std::tuple<app_framework::ecs::Mut<app_framework::camera::PanOrbitCamera>,
               app_framework::ecs::Mut<app_framework::transform::Transform>,
               app_framework::ecs::Mut<app_framework::render::Projection>, app_framework::render::Camera>>;

/// While the settings are dirty: the speeds to the single controller camera, and F12
/// as its orbit and pan modifiers when it has no orbit modifier yet.
void set_camera_options(app_framework::app::ResMut<NavigateSettings> settings,
                        app_framework::ecs::Query<app_framework::ecs::Mut<app_framework::camera::PanOrbitCamera>> cameras);

/// Ends the drag whose button was released this frame.
void clear_camera_mouse_state(app_framework::app::ResMut<CameraMouseState> state, MouseButtons buttons);

/// Starts a drag with the left or right button pressed this frame, when the gate allows
/// it, Control is not held and the input camera is an active, enabled controller camera.
void init_cursor_pos(app_framework::app::ResMut<CameraMouseState> state,
                     const camera_input::CameraInputGateParam& gate, ControllerCameras cameras, MouseButtons buttons,
                     Keys keys, PrimaryWindows windows);

/// One drag step: orbit (left) or pan (right) by the cursor's movement since the last
/// step; leaving the window ends the drag.
void camera_controls(app_framework::app::ResMut<CameraMouseState> state, app_framework::app::Res<NavigateSettings> settings,
                     const camera_input::CameraInputGateParam& gate, ControllerCameras cameras, MouseButtons buttons,
                     Keys keys, PrimaryWindows primary, WindowsQuery windows,
                     std::optional<app_framework::app::Res<app_framework::asset::Assets<app_framework::image::Image>>> images,
                     FrameGizmos gizmos);

/// The "Pan Orbit Camera Settings" window, in the primary GUI context's pass.
void pop_setting_panel(
    app_framework::app::ResMut<CameraPanel> panel, app_framework::app::ResMut<NavigateSettings> settings,
    app_framework::app::Res<SceneCameraSettings> limits,
    app_framework::ecs::Query<app_framework::ecs::Entity, app_framework::ecs::With<app_framework::gui::PrimaryGuiContext>>
        gui_contexts,
    app_framework::ecs::Query<app_framework::ecs::Mut<app_framework::render::Projection>,
                              app_framework::ecs::With<app_framework::camera::PanOrbitCamera>>
        cameras,
    PrimaryWindows windows, MouseButtons buttons);

}  // namespace render_toolkit::driver::pan_orbit
