#pragma once

// The start-up spawn of an already compiled model, shown by the progress overlay from
// "Preparing scene entities" on.

#include "app_framework/ecs/command_queue.hpp"
#include "app_framework/ecs/world.hpp"
#include "tarvenapp/command/spawn_scene_from_model.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarvenapp::scene_progress {

struct SpawnSceneFromModelWithProgress {
  command::SpawnSceneFromModel spawn;

  /// Starts the overlay at stage 6, then applies the spawn (its error is this command's).
  app_framework::ecs::CommandResult apply(app_framework::ecs::World& world);
};

}  // namespace tarvenapp::scene_progress

TARVEN_TYPE_NAME(tarvenapp::scene_progress::SpawnSceneFromModelWithProgress,
                 "tarvenapp::scene_progress::SpawnSceneFromModelWithProgress");
