#pragma once

// Puts every simulation instance back into its initial state; scene entities, visuals
// and render settings stay, and the visuals follow at their next synchronisation.

#include "app_framework/ecs/command_queue.hpp"
#include "app_framework/ecs/world.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarvenapp::command {

/// Logs "Resetting all scenes" and calls `TarvenSim::reset_data`. Fails without `TarvenSim`.
struct ResetAllScenes {
  app_framework::ecs::CommandResult apply(app_framework::ecs::World& world);
};

}  // namespace tarvenapp::command

TARVEN_TYPE_NAME(tarvenapp::command::ResetAllScenes, "tarvenapp::command::ResetAllScenes");
