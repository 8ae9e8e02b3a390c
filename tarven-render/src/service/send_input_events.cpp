#include <optional>

#include "app_framework/ecs/query.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/transform/transform.hpp"
#include "app_framework/window/window.hpp"
#include "service_frame.hpp"
#include "tarven_render/input/input.hpp"
#include "tarven_render/service/service_events.hpp"
#include "velkora_editor/editor/editor.hpp"

namespace tarven_render::service {

namespace af = app_framework;

namespace {

/// The ray of a left click: with exactly one primary window and one 3-D camera, through
/// the cursor, or through the window's top-left corner while the cursor is outside.
std::optional<af::picking::Ray3d> click_ray(af::ecs::World& world) {
  const auto windows = af::ecs::Query<af::ecs::Ref<af::window::Window>, af::ecs::With<af::window::PrimaryWindow>>(
                           world, 0, world.change_tick())
                           .items();
  const auto cameras = af::ecs::Query<std::tuple<af::ecs::Ref<af::render::Camera>, af::ecs::Ref<af::render::Projection>,
                                                 af::ecs::Ref<af::transform::GlobalTransform>>,
                                      af::ecs::With<af::render::Camera3d>>(world, 0, world.change_tick())
                           .items();
  if (windows.size() != 1 || cameras.size() != 1) return std::nullopt;
  const af::window::Window& window = *std::get<0>(windows.front());
  const auto& [camera, projection, global] = cameras.front();
  const Eigen::Vector2f cursor = af::picking::physical_cursor(window).value_or(Eigen::Vector2f::Zero());
  return af::picking::viewport_ray(*projection, global->affine, af::picking::window_viewport(*camera, window), cursor);
}

/// Offers `event` to the client; false while the channel is full. A client that is
/// gone drops it.
bool offer(const tarven_utils::channel::Sender<command::ServiceEventBox>& events, command::ServiceEventBox event) {
  auto sent = events.try_send(std::move(event));
  return sent || sent.error().kind == tarven_utils::channel::TrySendKind::Disconnected;
}

/// The buttons of one kind as last sent, with the presses and releases of the frames
/// since merged in.
template <class T>
struct UnsentButtons {
  af::input::ButtonInput<T> buttons;
  bool changed = false;

  void record(const af::input::ButtonInput<T>& frame) {
    if (frame.get_just_pressed().empty() && frame.get_just_released().empty()) return;
    input::merge_buttons(buttons, frame);
    changed = true;
  }
  template <class Update>
  void send(const tarven_utils::channel::Sender<command::ServiceEventBox>& events) {
    if (!changed || !offer(events, std::make_unique<Update>(buttons))) return;
    buttons.clear();
    changed = false;
  }
};

/// What the window's input did that the client has not been sent yet (resource).
struct UnsentInput {
  UnsentButtons<af::input::KeyCode> keyboard;
  UnsentButtons<af::input::MouseButton> mouse;
  std::optional<af::picking::Ray3d> ray;
  velkora_editor::inspector::InspectorEvents ctrl_events;
};

}  // namespace
}  // namespace tarven_render::service

TARVEN_TYPE_NAME(tarven_render::service::UnsentInput, "tarven_render::service::UnsentInput");

namespace tarven_render::service {

void send_input_events(af::ecs::World& world, const tarven_utils::channel::Sender<command::ServiceEventBox>& events) {
  UnsentInput& unsent = world.init_resource<UnsentInput>();
  unsent.keyboard.record(world.resource<af::input::ButtonInput<af::input::KeyCode>>());
  const auto& buttons = world.resource<af::input::ButtonInput<af::input::MouseButton>>();
  unsent.mouse.record(buttons);
  if (buttons.just_pressed(af::input::MouseButton::Left))
    if (const std::optional<af::picking::Ray3d> ray = click_ray(world)) unsent.ray = *ray;
  // The shell runs a windowed app without an editor until its panel group joins; such a
  // window has no inspector controls to report.
  if (const auto* editor = world.get_resource<velkora_editor::editor::Editor>())
    input::merge_ctrl_events(unsent.ctrl_events, editor->inspector_events);

  unsent.keyboard.send<KeyboardInputUpdate>(events);
  unsent.mouse.send<MouseButtonInputUpdate>(events);
  if (unsent.ray && offer(events, std::make_unique<MouseRayUpdate>(*unsent.ray))) unsent.ray.reset();
  const bool ctrl_changed = !unsent.ctrl_events.clicked.empty() || !unsent.ctrl_events.changed.empty();
  if (ctrl_changed && offer(events, std::make_unique<InspectorUpdate>(unsent.ctrl_events))) unsent.ctrl_events.clear();
}

}  // namespace tarven_render::service
