#pragma once

// The spawned scenes in spawn order and the hand-out of a flat per-visual list to
// them, block by block.

#include <span>
#include <vector>

#include "app_framework/ecs/world.hpp"
#include "tarvenapp/scene/scene_visualization.hpp"

namespace tarven_render::transform {

/// The visuals of every spawned scene, in spawn order.
std::vector<const tarvenapp::scene::SceneVisualization*> scenes_in_spawn_order(app_framework::ecs::World& world);

/// Calls `sync(entities, block)` for each scene in spawn order with its `list` of visual
/// entities and the next `list.size()` items, while the items last for a whole block.
template <class Item, class Sync>
void for_each_scene_block(app_framework::ecs::World& world,
                          std::vector<app_framework::ecs::Entity> tarvenapp::scene::SceneVisualization::*list,
                          std::span<const Item> items, Sync&& sync) {
  std::size_t cursor = 0;
  for (const tarvenapp::scene::SceneVisualization* scene : scenes_in_spawn_order(world)) {
    const std::vector<app_framework::ecs::Entity>& entities = scene->*list;
    if (items.size() - cursor < entities.size()) return;
    sync(std::span<const app_framework::ecs::Entity>(entities), items.subspan(cursor, entities.size()));
    cursor += entities.size();
  }
}

}  // namespace tarven_render::transform
