#pragma once

// The controller's systems, in the order they run in PanOrbitCameraSystemSet.

#include <tuple>

#include "app_framework/app/system_param.hpp"
#include "app_framework/app/time.hpp"
#include "app_framework/camera/pan_orbit_camera.hpp"
#include "app_framework/input/button_input.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/transform/transform.hpp"
#include "app_framework/window/window.hpp"

namespace app_framework::camera {

using ControllerCameras = ecs::Query<std::tuple<ecs::Entity, render::Camera>, ecs::With<PanOrbitCamera>>;
using Windows = ecs::Query<std::tuple<ecs::Entity, window::Window>>;

/// Records the controller camera under the cursor, unless the record is manual. While
/// a mouse button is held (and none went down this frame) the record stays, so a drag
/// that leaves the viewport keeps its camera.
void active_viewport_data(app::ResMut<ActiveCameraData> active, app::Res<input::ButtonInput<input::MouseButton>> buttons,
                          ControllerCameras cameras, Windows windows);

/// Turns this frame's drags and wheel steps into target changes of the active camera.
void pan_orbit_input(app::Res<ActiveCameraData> active, app::Res<input::ButtonInput<input::MouseButton>> buttons,
                     app::Res<input::ButtonInput<input::KeyCode>> keys, app::MessageReader<input::MouseMotion> motion,
                     app::MessageReader<input::MouseWheel> wheel,
                     ecs::Query<std::tuple<ecs::Mut<PanOrbitCamera>, render::Projection, render::Camera>> cameras,
                     Windows windows);

/// Initialises unset values from the transform, keeps targets within the limits, moves
/// the values towards them and places the camera.
void pan_orbit_update(std::optional<app::Res<app::Time>> time,
                      ecs::Query<std::tuple<ecs::Mut<PanOrbitCamera>, ecs::Mut<transform::Transform>,
                                            ecs::Mut<render::Projection>>> cameras);

}  // namespace app_framework::camera
