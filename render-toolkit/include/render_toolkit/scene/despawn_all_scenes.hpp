#pragma once

// Clearing the spawned scenes before new ones replace them.

#include <cstdint>

#include "app_framework/ecs/command_queue.hpp"
#include "app_framework/ecs/world.hpp"
#include "tarven_utils/type_name.hpp"

namespace render_toolkit::scene {

/// A global event of the scene lifecycle; `Clean` resets what the old scenes set up
/// (the camera render mode among it).
enum class RenderWorldEvent : std::uint8_t { Clean = 0 };

/// Logs "Clear exist scenes", despawns every `SceneMeta` entity with its subtree, removes
/// the simple environment's config and images, and triggers `RenderWorldEvent::Clean`.
struct DespawnAllScenes {
  app_framework::ecs::CommandResult apply(app_framework::ecs::World& world);
};

}  // namespace render_toolkit::scene

TARVEN_TYPE_NAME(render_toolkit::scene::RenderWorldEvent, "render_toolkit::scene::RenderWorldEvent");
TARVEN_TYPE_NAME(render_toolkit::scene::DespawnAllScenes, "render_toolkit::scene::DespawnAllScenes");
