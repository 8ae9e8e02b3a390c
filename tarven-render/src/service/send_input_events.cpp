#include <optional>

#include "app_framework/ecs/query.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/transform/transform.hpp"
#include "app_framework/window/window.hpp"
#include "service_frame.hpp"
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

}  // namespace

void send_input_events(af::ecs::World& world, const channel::Sender<command::ServiceEventBox>& events) {
  // Failed sends (the client is gone) drop the event.
  (void)events.send(std::make_unique<KeyboardInputUpdate>(world.resource<af::input::ButtonInput<af::input::KeyCode>>()));
  const auto& buttons = world.resource<af::input::ButtonInput<af::input::MouseButton>>();
  (void)events.send(std::make_unique<MouseButtonInputUpdate>(buttons));
  if (buttons.just_pressed(af::input::MouseButton::Left))
    if (const std::optional<af::picking::Ray3d> ray = click_ray(world))
      (void)events.send(std::make_unique<MouseRayUpdate>(*ray));
  // The shell runs a windowed app without an editor until its panel group joins; such a
  // window has no inspector controls to report.
  if (const auto* editor = world.get_resource<velkora_editor::editor::Editor>())
    (void)events.send(std::make_unique<InspectorUpdate>(editor->inspector_events));
}

}  // namespace tarven_render::service
