/*
 * Turns a viewport's camera binding into a camera entity and stores that entity back in the
 * binding. A Free binding takes the entity the caller passes as the free camera, an Indexed one
 * goes from a scene index to that scene's camera list, and other kinds resolve to nothing. Failed
 * lookups yield nullopt.
 */
#include "tarvenapp/ui/camera/binding_resolution.hpp"

#include <type_traits>
#include <variant>

#include "render_toolkit/spawn/camera/camera.hpp"

namespace tarvenapp::ui::camera {

namespace ecs = app_framework::ecs;
using velkora_editor::viewport::ViewportCameraBinding;

std::optional<ecs::Entity> free_camera(std::span<const ecs::Entity> system_cameras) {
  // Zero or several system cameras mean there is no free camera, so front() is reached only with
  // exactly one element.
  if (system_cameras.size() != 1) return std::nullopt;
  return system_cameras.front();
}

std::optional<ecs::Entity> free_camera(const ecs::World& world) {
  const auto* cameras = world.storage<render_toolkit::spawn::camera::SystemCamera>();
  if (cameras == nullptr || cameras->size() != 1) return std::nullopt;
  return cameras->entity_at(0);
}

std::optional<ecs::Entity> resolve_binding_target(const ViewportCameraBinding& binding, std::optional<ecs::Entity> free,
                                                  std::span<const ecs::Entity> worlds, const SceneLookup& scenes) {
  if (std::holds_alternative<ViewportCameraBinding::Free>(binding.value)) return free;
  const auto* indexed = std::get_if<ViewportCameraBinding::Indexed>(&binding.value);
  // With two worlds, indices 0 and 1 pass and 2 gives nullopt.
  if (indexed == nullptr || indexed->scene_index >= worlds.size()) return std::nullopt;
  const scene::SceneVisualization* scene = scenes(worlds[indexed->scene_index]);
  if (scene == nullptr || indexed->camera_index >= scene->cameras.size()) return std::nullopt;
  return scene->cameras[indexed->camera_index];
}

ViewportCameraBinding with_resolved(ViewportCameraBinding binding, ecs::Entity target) {
  std::visit(
      [&](auto& variant) {
        using V = std::decay_t<decltype(variant)>;
        // Other alternatives pass through unchanged.
        if constexpr (std::is_same_v<V, ViewportCameraBinding::Free> || std::is_same_v<V, ViewportCameraBinding::Indexed>)
          variant.resolved = target;
      },
      binding.value);
  return binding;
}

}  // namespace tarvenapp::ui::camera
