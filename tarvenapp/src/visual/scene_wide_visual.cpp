/*
 * Removes the entities tagged as belonging to the whole scene, such as shared lights and probes,
 * when the queued command is applied.
 */
#include "tarvenapp/visual/scene_wide_visual.hpp"

#include <vector>

#include "app_framework/ecs/query.hpp"

namespace tarvenapp::visual {

app_framework::ecs::CommandResult DespawnSceneWideVisuals::apply(app_framework::ecs::World& world) {
  // The matches are copied into a vector first, so the despawns below do not change a set that is
  // still being walked.
  const std::vector<app_framework::ecs::Entity> found =
      app_framework::ecs::query<app_framework::ecs::Entity, app_framework::ecs::With<SceneWideVisual>>(world).entities();
  for (const app_framework::ecs::Entity entity : found) world.despawn(entity);
  return {};
}

}  // namespace tarvenapp::visual
