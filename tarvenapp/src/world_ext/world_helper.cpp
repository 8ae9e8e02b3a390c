/*
 * Looks up cameras and scene visualizations in the ECS world and moves the system camera. Lookups
 * answer nullopt when the resource, entity or component is not there, and the setters then do
 * nothing. The view setter writes the orbit controller, the transform and the projection together,
 * so that the three agree as soon as it returns.
 */
#include "tarvenapp/world_ext/world_helper.hpp"

#include <cmath>
#include <numbers>
#include <tuple>
#include <vector>

#include "app_framework/camera/pan_orbit_camera.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/transform/transform.hpp"
#include "render_toolkit/driver/pan_orbit.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"
#include "tarven_utils/float_ops.hpp"
#include "tarvenapp/render/render_world.hpp"

namespace tarvenapp::world_ext {

namespace af = app_framework;
using af::ecs::Entity;
using render_toolkit::spawn::camera::SystemCamera;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float radians(float degrees) { return degrees * kPi / 180.0f; }

/// The one entity the query finds; none for zero or several.
template <class... Filters>
std::optional<Entity> single(af::ecs::World& world) {
  // SystemCamera is always part of the query; the extra filters narrow it to cameras that also
  // have the components a caller will dereference.
  const std::vector<Entity> found = af::ecs::query<Entity, af::ecs::With<SystemCamera>, Filters...>(world).entities();
  if (found.size() != 1) return std::nullopt;
  return found.front();
}

}  // namespace

std::optional<Entity> WorldHelper::get_system_camera_entity() const { return single(world_); }

std::optional<Entity> WorldHelper::get_main_camera_entity() const {
  const auto* render_world = world_.get_resource<render::RenderWorld>();
  // Without a render world or a chosen main camera, the system camera stands in. A chosen one that
  // cannot be found does not fall back: the result of find_entity is returned as it is.
  if (render_world == nullptr || !render_world->main_camera) return get_system_camera_entity();
  return render_world->main_camera->find_entity(render_world->scenes, world_);
}

std::optional<scene::SceneVisualization> WorldHelper::get_scene_visualization(std::size_t world_index) const {
  const auto* render_world = world_.get_resource<render::RenderWorld>();
  if (render_world == nullptr || world_index >= render_world->scenes.size()) return std::nullopt;
  const auto* visualization = world_.get<scene::SceneVisualization>(render_world->scenes[world_index]);
  if (visualization == nullptr) return std::nullopt;
  // Returns a copy, so changes to it do not reach the component.
  return *visualization;
}

void WorldHelper::set_system_camera_pose(std::optional<Eigen::Vector3f> position,
                                         std::optional<Eigen::Quaternionf> rotation) {
  const std::optional<Entity> camera = single<af::ecs::With<af::transform::Transform>>(world_);
  if (!camera) return;
  af::transform::Transform& transform = world_.get_mut<af::transform::Transform>(*camera)->get_mut();
  // Each part is optional on its own: a missing position or rotation keeps its present value.
  if (position) transform.translation = *position;
  if (rotation) transform.rotation = *rotation;
}

void WorldHelper::set_system_camera_view(const Eigen::Vector3f& lookat, float distance, float elevation,
                                         float azimuth) {
  const std::optional<Entity> camera =
      single<af::ecs::With<af::transform::Transform>, af::ecs::With<af::camera::PanOrbitCamera>,
             af::ecs::With<af::render::Projection>>(world_);
  if (!camera) return;
  // fmax ignores a NaN distance, leaving the smallest radius.
  const float radius = tarven_utils::fmax(distance, kMinViewDistance);
  af::camera::PanOrbitCamera& controller = world_.get_mut<af::camera::PanOrbitCamera>(*camera)->get_mut();
  const Eigen::Vector3f up = controller.axis[1].normalized();
  // The threshold takes an up axis within about 8° of Z, pointing up or down, as Z-up; both angles
  // then lose a quarter turn.
  const float z_up_turn = std::abs(up.dot(Eigen::Vector3f::UnitZ())) > 0.99f ? kPi / 2.0f : 0.0f;
  // Angles come in degrees. For azimuth 90 and elevation -45, a Z-up camera gets yaw 90° - 90° =
  // 0° and pitch 45° - 90° = -45°; a Y-up one gets 90° and 45°.
  const float yaw = radians(azimuth) - z_up_turn;
  const float pitch = -radians(elevation) - z_up_turn;

  // Current and target values are set alike, so no difference remains for the controller to move
  // through.
  controller.focus = lookat;
  controller.target_focus = lookat;
  controller.radius = radius;
  controller.target_radius = radius;
  controller.yaw = yaw;
  controller.target_yaw = yaw;
  controller.pitch = pitch;
  controller.target_pitch = pitch;
  controller.force_update = true;
  const af::camera::OrbitAxes axes = controller.axis;

  render_toolkit::driver::pan_orbit::apply_orbit_transform(
      lookat, axes, world_.get_mut<af::transform::Transform>(*camera)->get_mut(),
      world_.get_mut<af::render::Projection>(*camera)->get_mut(), yaw, pitch, radius);
}

}  // namespace tarvenapp::world_ext
