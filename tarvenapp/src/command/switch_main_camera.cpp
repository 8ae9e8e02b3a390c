#include "tarvenapp/command/switch_main_camera.hpp"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "app_framework/ecs/query.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/transform/hierarchy.hpp"
#include "render_toolkit/render_utils/override_utils.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"
#include "render_toolkit/spawn/light/light.hpp"
#include "tarven_log/log.hpp"
#include "tarvenapp/command/change_ui_target_camera.hpp"
#include "tarvenapp/scene/scene_visualization.hpp"
#include "tarvenapp/visual/camera/camera_enabled.hpp"
#include "tarvenapp/world_ext/world_helper.hpp"
#include "velkora_editor/view/markers.hpp"
#include "velkora_editor/viewport/viewport_components.hpp"

namespace tarvenapp::command {

namespace af = app_framework;
using af::ecs::Entity;
using render::MainCameraIndex;
using render_toolkit::spawn::camera::WindowCamera;
using velkora_editor::viewport::ViewportCameraBinding;

namespace {

/// A camera and, for a scene camera, where the scene lists it.
struct CameraSlot {
  Entity entity;
  std::optional<MainCameraIndex> index;
};

/// The editor viewport that owns the input: the one shown viewport with the input
/// marker; none when there is none or several.
std::optional<Entity> input_owning_viewport(af::ecs::World& world) {
  const std::vector<Entity> found =
      af::ecs::query<Entity, af::ecs::With<velkora_editor::viewport::ViewportState>,
                     af::ecs::With<velkora_editor::view::ViewActive>,
                     af::ecs::With<velkora_editor::view::ViewInputOwner>>(world)
          .entities();
  if (found.size() != 1) return std::nullopt;
  return found.front();
}

std::span<const Entity> cameras_of(const af::ecs::World& world, std::span<const Entity> scenes, std::size_t scene) {
  const auto* visualization = scene < scenes.size() ? world.get<scene::SceneVisualization>(scenes[scene]) : nullptr;
  if (visualization == nullptr) return {};
  return visualization->cameras;
}

/// Where the scenes list `camera`: the first world and position, scanning in order.
std::optional<MainCameraIndex> index_of(const af::ecs::World& world, std::span<const Entity> scenes, Entity camera) {
  for (std::size_t scene = 0; scene < scenes.size(); ++scene) {
    const std::span<const Entity> cameras = cameras_of(world, scenes, scene);
    for (std::size_t i = 0; i < cameras.size(); ++i)
      if (cameras[i] == camera) return MainCameraIndex{scene, i};
  }
  return std::nullopt;
}

/// The first window camera of `current`'s world after it (`forward`) or before it
/// (going backwards); from the first or the last camera of world 0 when there is no
/// `current` index. None when the world has no such camera.
std::optional<CameraSlot> neighbour_window_camera(const af::ecs::World& world, std::span<const Entity> scenes,
                                                  const MainCameraIndex* current, bool forward) {
  const std::size_t scene = current != nullptr ? current->scene : 0;
  const std::span<const Entity> cameras = cameras_of(world, scenes, scene);
  const auto slot = [&](std::size_t i) -> std::optional<CameraSlot> {
    if (!world.has<WindowCamera>(cameras[i])) return std::nullopt;
    return CameraSlot{cameras[i], MainCameraIndex{scene, i}};
  };
  if (forward) {
    for (std::size_t i = current != nullptr ? current->camera + 1 : 0; i < cameras.size(); ++i)
      if (auto found = slot(i)) return found;
  } else {
    for (std::size_t i = current != nullptr ? current->camera : cameras.size(); i-- > 0;)
      if (auto found = slot(i)) return found;
  }
  return std::nullopt;
}

void deactivate(af::ecs::World& world, Entity camera) {
  if (auto engine_camera = world.get_mut<af::render::Camera>(camera)) {
    (*engine_camera)->is_active = false;
    (*engine_camera)->viewport.reset();
  }
}

/// Active exactly while the camera is enabled, over the whole window.
void activate(af::ecs::World& world, Entity camera) {
  const auto* enabled = world.get<visual::camera::CameraEnabled>(camera);
  if (auto engine_camera = world.get_mut<af::render::Camera>(camera)) {
    (*engine_camera)->is_active = enabled != nullptr && enabled->value;
    (*engine_camera)->viewport.reset();
  }
}

/// The head light follows the main camera, when there is exactly one.
void move_head_light(af::ecs::World& world, Entity camera) {
  const std::vector<Entity> lights =
      af::ecs::query<Entity, af::ecs::With<render_toolkit::spawn::light::CameraHeadLight>>(world).entities();
  if (lights.size() == 1) world.insert(lights.front(), af::transform::ChildOf{camera});
}

}  // namespace

af::ecs::CommandResult SwitchMainCameraCmd::apply(af::ecs::World& world) {
  const std::optional<Entity> viewport = input_owning_viewport(world);
  const auto* render_world = world.get_resource<render::RenderWorld>();
  if (render_world == nullptr) return std::unexpected("Resource does not exist");
  const std::optional<Entity> system = world_ext::WorldHelper(world).get_system_camera_entity();
  if (!system) return std::unexpected("missing system camera");
  const std::vector<Entity> scenes = render_world->scenes;
  const std::optional<MainCameraIndex> recorded = render_world->main_camera;

  std::optional<CameraSlot> current;
  if (viewport) {
    const auto* binding = world.get<ViewportCameraBinding>(*viewport);
    if (const std::optional<Entity> bound = binding ? binding->current_camera() : std::nullopt)
      current = CameraSlot{*bound, index_of(world, scenes, *bound)};
  } else if (recorded) {
    const std::optional<Entity> main = recorded->find_entity(scenes, world);
    if (!main) return std::unexpected("invalid scene entity");
    current = CameraSlot{*main, recorded};
  } else {
    current = CameraSlot{*system, std::nullopt};
  }
  const MainCameraIndex* current_index = current && current->index ? &*current->index : nullptr;

  CameraSlot wanted{*system, std::nullopt};
  if (const auto* index = std::get_if<MainCameraIndex>(&target)) {
    const std::optional<Entity> camera = index->find_entity(scenes, world);
    if (!camera) return std::unexpected("invalid scene entity");
    if (!world.has<WindowCamera>(*camera)) {
      TARVEN_LOG_WARN("tarvenapp::command", "The main camera must be a managed Window camera. Switch failed.");
      return {};
    }
    wanted = CameraSlot{*camera, *index};
  } else if (!std::holds_alternative<System>(target)) {
    const bool forward = std::holds_alternative<Next>(target);
    if (auto found = neighbour_window_camera(world, scenes, current_index, forward)) wanted = *found;
  }

  if (viewport) {
    // The viewport sync activates the camera it is bound to.
    world.insert(*viewport, ViewportCameraBinding{ViewportCameraBinding::Direct{wanted.entity}});
    return {};
  }

  (*world.get_resource_mut<render::RenderWorld>())->main_camera = wanted.index;
  if (wanted.entity != current->entity) {
    deactivate(world, current->entity);
    activate(world, wanted.entity);
  }
  const bool leaves_system_camera = current->entity == *system && wanted.entity != *system;
  if (auto retargeted = ChangeUITargetCamera{wanted.entity}.apply(world); !retargeted) return retargeted;
  move_head_light(world, wanted.entity);
  // The render-mode switch comes last, as the command it is, its error reported under
  // its own name.
  if (leaves_system_camera) {
    using render_toolkit::render_utils::SwitchCameraRenderModeCmd;
    if (auto switched = SwitchCameraRenderModeCmd{true, 0}.apply(world); !switched)
      world.report_error(tarven_utils::type_name<SwitchCameraRenderModeCmd>(), switched.error());
  }
  return {};
}

}  // namespace tarvenapp::command
