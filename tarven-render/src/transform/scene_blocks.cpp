/*
 * Collects the scenes found in the world and puts them in the order that the block hand-out relies
 * on.
 */
#include "scene_blocks.hpp"

#include <algorithm>

#include "app_framework/ecs/query.hpp"

namespace tarven_render::transform {

std::vector<const tarvenapp::scene::SceneVisualization*> scenes_in_spawn_order(app_framework::ecs::World& world) {
  using tarvenapp::scene::SceneVisualization;
  std::vector<const SceneVisualization*> scenes;
  for (const app_framework::ecs::Entity entity :
       app_framework::ecs::query<app_framework::ecs::Entity, app_framework::ecs::With<SceneVisualization>>(world)
           .entities())
    scenes.push_back(world.get<SceneVisualization>(entity));
  // The order comes from world_index; scenes with equal indices keep the order the query gave.
  std::ranges::stable_sort(scenes, {}, &SceneVisualization::world_index);
  return scenes;
}

}  // namespace tarven_render::transform
