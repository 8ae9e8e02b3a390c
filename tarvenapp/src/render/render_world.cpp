/*
 * Resolves a pair of scene and camera indices to a camera entity, in one form that returns nothing
 * on failure and one that faults.
 */
#include "tarvenapp/render/render_world.hpp"

#include "tarven_utils/fault.hpp"
#include "tarvenapp/scene/scene_visualization.hpp"

namespace tarvenapp::render {

app_framework::ecs::Entity MainCameraIndex::get_entity(std::span<const app_framework::ecs::Entity> scenes,
                                                       const app_framework::ecs::World& world) const {
  const std::optional<app_framework::ecs::Entity> entity = find_entity(scenes, world);
  if (!entity) tarven_utils::fault("invalid scene entity");
  return *entity;
}

std::optional<app_framework::ecs::Entity> MainCameraIndex::find_entity(
    std::span<const app_framework::ecs::Entity> scenes, const app_framework::ecs::World& world) const {
  // An index past the end becomes a null pointer, like a scene entity without the component, so
  // the next test handles both along with a camera index out of range.
  const auto* visualization =
      scene < scenes.size() ? world.get<scene::SceneVisualization>(scenes[scene]) : nullptr;
  if (visualization == nullptr || camera >= visualization->cameras.size()) return std::nullopt;
  return visualization->cameras[camera];
}

}  // namespace tarvenapp::render
