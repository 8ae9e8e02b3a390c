#pragma once

// Visuals that belong to the whole scene rather than to one world (the directional lights
// shared by several worlds, the environment probes). They hang under no scene entity, so
// the next spawn removes them itself before it spawns its own.

#include "app_framework/ecs/command_queue.hpp"
#include "app_framework/ecs/world.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarvenapp::visual {

struct SceneWideVisual {};

/// Despawns every entity that carries `SceneWideVisual`.
struct DespawnSceneWideVisuals {
  app_framework::ecs::CommandResult apply(app_framework::ecs::World& world);
};

}  // namespace tarvenapp::visual

TARVEN_TYPE_NAME(tarvenapp::visual::SceneWideVisual, "tarvenapp::visual::SceneWideVisual");
TARVEN_TYPE_NAME(tarvenapp::visual::DespawnSceneWideVisuals, "tarvenapp::visual::DespawnSceneWideVisuals");
