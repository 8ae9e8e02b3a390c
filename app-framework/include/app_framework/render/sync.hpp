#pragma once

// Entities mirrored into the render world. A main-world entity marked
// SyncToRenderWorld gets a render twin at the next extraction: the twin carries
// MainEntity (its origin), the origin carries RenderEntity (its twin). When the origin
// loses the marker or is despawned, its twin is despawned at the next extraction.

#include <vector>

#include "app_framework/ecs/world.hpp"

namespace app_framework::render {

struct SyncToRenderWorld {
  static void on_remove(ecs::World& main, ecs::Entity entity);
};

struct RenderEntity {
  ecs::Entity id;
};

struct MainEntity {
  ecs::Entity id;
};

/// Twins waiting to be despawned at the next extraction (a main-world resource).
struct PendingTwinDespawns {
  std::vector<ecs::Entity> twins;
};

/// Spawns the missing twins and despawns the orphaned ones.
void sync_render_world(ecs::World& main, ecs::World& render);

}  // namespace app_framework::render
