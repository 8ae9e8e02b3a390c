#pragma once

// Replaces the scene on show by a compiled model: the previous scenes are despawned, the
// model goes into `TarvenSim` with one simulation instance per simulated world, and each
// world gets its scene entity (`SceneMeta` with the world's spec; simulated worlds also
// `SyncSceneVisualFromPhysics` and `MultibodyGizmos`); then `SceneSpawnedEvent` lists the
// instances and the scenes. The render assets and the per-world visual trees join here
// with visual spawning.

#include <memory>
#include <optional>
#include <string>

#include "app_framework/ecs/command_queue.hpp"
#include "app_framework/ecs/world.hpp"
#include "tarvenapp/io/vsd/scene_loading_settings.hpp"
#include "tarvensim_core/model/model.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarvenapp::command {

struct SpawnSceneFromModel {
  /// The asset source of the scene file; none for a model that came from no file.
  std::optional<std::string> source;
  /// None: `SceneLoadingSettings` defaults.
  std::optional<io::vsd::SceneLoadingSettings> settings;
  /// Shared so that the queued command can be held by a command queue; applying it
  /// takes the model.
  std::shared_ptr<tarvensim_core::model::Model> model;

  /// Fails with "tarvenapp::command::SpawnSceneParams::sim" without `TarvenSim`
  /// and changes nothing.
  app_framework::ecs::CommandResult apply(app_framework::ecs::World& world);
};

}  // namespace tarvenapp::command

TARVEN_TYPE_NAME(tarvenapp::command::SpawnSceneFromModel, "tarvenapp::command::SpawnSceneFromModel");
