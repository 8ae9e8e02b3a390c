/*
 * Spawns an already compiled model under the progress display, entering at stage 6 since nothing
 * is left to load.
 */
#include "tarvenapp/scene_progress/spawn_with_progress.hpp"

#include "tarvenapp/scene_progress/scene_switch_progress.hpp"

namespace tarvenapp::scene_progress {

app_framework::ecs::CommandResult SpawnSceneFromModelWithProgress::apply(app_framework::ecs::World& world) {
  // Must precede the spawn: the spawned event completes only a progress state that exists.
  start_scene_switch_operation(world, 6);
  return spawn.apply(world);
}

}  // namespace tarvenapp::scene_progress
