#include "render_toolkit/driver/auto_focus.hpp"

#include <algorithm>
#include <vector>

#include "app_framework/app/app.hpp"
#include "app_framework/camera/pan_orbit_camera.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/input/button_input.hpp"
#include "app_framework/input/keyboard.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/transform/transform.hpp"
#include "render_toolkit/driver/camera_input.hpp"
#include "render_toolkit/scene_selection/scene_pick_selection.hpp"

namespace render_toolkit::driver::auto_focus {

namespace af = app_framework;

namespace {

void handle_auto_focus(const camera_input::CameraInputGateParam& gate,
                       af::ecs::Query<std::tuple<af::ecs::Mut<af::camera::PanOrbitCamera>, af::render::Camera>> cameras,
                       af::app::Res<af::input::ButtonInput<af::input::KeyCode>> keys,
                       af::ecs::Query<std::tuple<scene_selection::ScenePickSelection, af::transform::GlobalTransform>>
                           selectable) {
  if (!gate.allows_keyboard()) return;
  auto input = gate.get_input_camera(false, cameras);
  if (!input) return;
  auto& [controller, camera] = *input;
  if (!camera.is_active || !controller.read().enabled) return;
  if (!keys->just_pressed(af::input::KeyCode::KeyF)) return;
  std::vector<Eigen::Vector3f> positions;
  for (const auto& [selection, global] : selectable.items())
    if (selection.selected) positions.push_back(global.translation());
  if (positions.empty()) return;
  Eigen::Vector3f centre = Eigen::Vector3f::Zero();
  for (const Eigen::Vector3f& p : positions) centre += p;
  centre /= static_cast<float>(positions.size());
  float reach = 0.0f;
  for (const Eigen::Vector3f& p : positions) reach = std::max(reach, (p - centre).norm());
  controller->target_focus = centre;
  controller->target_radius = std::max(2 * reach, 1.0f);
}

}  // namespace

af::ecs::CommandResult CameraAutoFocus::apply(af::ecs::World& world) {
  const std::vector<af::ecs::Entity> controllers = af::ecs::query<af::ecs::Entity, af::ecs::With<af::camera::PanOrbitCamera>>(world).entities();
  if (controllers.empty()) return {};
  af::camera::PanOrbitCamera& controller = **world.get_mut<af::camera::PanOrbitCamera>(controllers.front());
  controller.target_focus = focus;
  controller.target_radius = radius;
  return {};
}

void AutoFocusPlugin::build(af::app::App& app) {
  app.add_systems(af::app::PostUpdate,
                  af::app::system("handle_auto_focus", handle_auto_focus).in_set(camera_input::CameraInputSystemSet));
}

}  // namespace render_toolkit::driver::auto_focus
