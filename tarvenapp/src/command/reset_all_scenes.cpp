/*
 * Resets the simulation data of the TarvenSim resource in place, or returns an error without
 * logging when the world has no such resource.
 */
#include "tarvenapp/command/reset_all_scenes.hpp"

#include "tarven_log/log.hpp"
#include "tarvensim/tarvensim.hpp"

namespace tarvenapp::command {

app_framework::ecs::CommandResult ResetAllScenes::apply(app_framework::ecs::World& world) {
  auto sim = world.get_resource_mut<tarvensim::TarvenSim>();
  if (!sim) return std::unexpected("TarvenSim is not available");
  TARVEN_LOG_INFO("tarvenapp::command", "Resetting all scenes");
  (*sim)->reset_data();
  return {};
}

}  // namespace tarvenapp::command
