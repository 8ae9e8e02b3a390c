/*
 * Implements the drag cycle and the transfer of speeds to the controller. CameraMouseState is the
 * shared state: init_cursor_pos stores the button and cursor, camera_controls advances the cursor
 * and hands the difference to orbit or pan, and clear_camera_mouse_state resets it on release.
 * Both input systems ask the gate for the camera and skip one that is inactive or disabled.
 * Positions are logical pixels in the single primary window.
 */
#include "pan_orbit_systems.hpp"

#include <vector>

namespace render_toolkit::driver::pan_orbit {

namespace af = app_framework;
using af::input::KeyCode;
using af::input::MouseButton;

namespace {

/// The cursor of the single primary window, while it is inside (logical pixels).
std::optional<Eigen::Vector2f> cursor_inside(const PrimaryWindows& windows) {
  // No primary window, or more than one, counts as no cursor.
  const std::vector<af::ecs::Entity> found = windows.entities();
  if (found.size() != 1) return std::nullopt;
  return driver::cursor_inside(std::get<0>(*windows.get(found.front())));
}

bool controllable(const af::camera::PanOrbitCamera& controller, const af::render::Camera& camera) {
  return camera.is_active && controller.enabled;
}

}  // namespace

void set_camera_options(af::app::ResMut<NavigateSettings> settings,
                        af::ecs::Query<af::ecs::Mut<af::camera::PanOrbitCamera>> cameras) {
  if (cameras.count() != 1) return;  // stays dirty: tried again next frame
  auto [controller] = cameras.single();
  controller->orbit_sensitivity = settings.read().orbit_speed;
  controller->pan_sensitivity = settings.read().pan_speed;
  settings->dirty = false;
  // An orbit modifier that is already set is kept, along with the pan modifier and the upside-down
  // option; the speeds above are copied either way.
  if (!controller.read().modifier_orbit) {
    // The controller's own mouse orbit and pan then need F12; the drags here do them.
    controller->modifier_orbit = KeyCode::F12;
    controller->modifier_pan = KeyCode::F12;
    controller->allow_upside_down = true;
  }
}

void clear_camera_mouse_state(af::app::ResMut<CameraMouseState> state, MouseButtons buttons) {
  const std::optional<MouseButton> button = state.read().button;
  // Releasing the other button leaves the drag running.
  if (button && buttons->just_released(*button)) *state = CameraMouseState{};
}

void init_cursor_pos(af::app::ResMut<CameraMouseState> state, const camera_input::CameraInputGateParam& gate,
                     ControllerCameras cameras, MouseButtons buttons, Keys keys, PrimaryWindows windows) {
  // So pressing the second button during a drag does not take it over.
  if (state.read().last_cursor_pos) return;  // a drag is in progress
  if (!gate.allows_pointer(false)) return;
  const auto input = gate.get_input_camera(false, cameras);
  if (!input) return;
  const auto& [controller, transform, projection, camera] = *input;
  if (!controllable(controller.read(), camera)) return;
  if (keys->pressed(KeyCode::ControlLeft) || keys->pressed(KeyCode::ControlRight)) return;
  std::optional<MouseButton> button;
  // Left wins when both went down in this frame. A button pressed and released again within the
  // frame is no longer held and starts nothing.
  for (const MouseButton b : {MouseButton::Left, MouseButton::Right})
    if (!button && buttons->just_pressed(b) && buttons->pressed(b)) button = b;
  if (!button) return;
  const std::optional<Eigen::Vector2f> cursor = cursor_inside(windows);
  *state = cursor ? CameraMouseState{cursor, button} : CameraMouseState{};
}

void camera_controls(af::app::ResMut<CameraMouseState> state, af::app::Res<NavigateSettings> settings,
                     const camera_input::CameraInputGateParam& gate, ControllerCameras cameras, MouseButtons buttons,
                     Keys keys, PrimaryWindows primary, WindowsQuery windows,
                     std::optional<af::app::Res<af::asset::Assets<af::image::Image>>> images, FrameGizmos gizmos) {
  const bool keyboard = gate.allows_keyboard();
  auto input = gate.get_input_camera(false, cameras);
  if (!input) return;
  auto& [controller, transform, projection, camera] = *input;
  if (!controllable(controller.read(), camera)) return;
  const std::optional<Eigen::Vector2f> cursor = cursor_inside(primary);
  if (!cursor) {
    *state = CameraMouseState{};  // left the window: the drag ends until the next press
    return;
  }
  const Eigen::Vector2f previous = *state.read().last_cursor_pos;
  // Stored before the button test, so movement is never counted twice. From (100, 50) to (110, 48)
  // the step is (10, −2); in a window 1000 wide at sensitivity 1, orbit turns that 10 into 2π · 10
  // / 1000 ≈ 0.063 radians of yaw.
  state->last_cursor_pos = cursor;
  const std::optional<MouseButton> button = state.read().button;
  if (!button || !buttons->pressed(*button)) return;
  const Eigen::Vector2f moved = *cursor - previous;
  if (*button == MouseButton::Right) {
    // Called even when the cursor stood still, because held flying keys move the camera here too.
    // Without a viewport, pan can still fly by keys but ignores the mouse.
    const std::optional<LogicalViewport> viewport = logical_viewport(camera, windows, images ? &**images : nullptr);
    af::gizmos::GizmoBuffer discarded;
    pan(*controller, *transform, *projection, viewport ? std::optional(viewport->size) : std::nullopt,
        viewport ? viewport->scale_factor : 1.0f, keys->get_pressed(), *settings, !keyboard,
        gizmos.buffer ? *gizmos.buffer : discarded, moved.x(), moved.y());
  } else if (*button == MouseButton::Left) {
    // single() holds here because cursor_inside has already found exactly one primary window.
    orbit(std::get<0>(primary.single()), *controller, *transform, *projection,
          settings->mode == NavigationMode::Fly, moved.x(), moved.y());
  }
}

}  // namespace render_toolkit::driver::pan_orbit
