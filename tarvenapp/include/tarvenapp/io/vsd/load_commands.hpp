#pragma once

// The commands of a scene load: opening a file (refused while a load runs), starting
// the asset load of its World, and compiling the loaded World with its fetched files.

#include <filesystem>
#include <optional>
#include <string>

#include "app_framework/ecs/command_queue.hpp"
#include "app_framework/ecs/world.hpp"
#include "tarvenapp/io/vsd/scene_loading_settings.hpp"
#include "tarvenapp/io/vsd/vsd_loading_task.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarvenapp::io::vsd {

/// Opens a scene file (an asset path, "name://" selecting a named source): queues
/// `LoadVsdFromFileCmd`.
struct SpawnSceneFromFile {
  std::filesystem::path path;
  SceneLoadingSettings settings;

  app_framework::ecs::CommandResult apply(app_framework::ecs::World& world);
};

/// While a load runs, logs "Loading system is busy, please wait." and drops the request.
/// Otherwise starts the World's load, triggers `LoadingDescriptor`, inserts the task and
/// sets `SceneLoadingState::Loading`. A path that is not UTF-8 fails the command.
struct LoadVsdFromFileCmd {
  std::filesystem::path path;
  SceneLoadingSettings settings;

  app_framework::ecs::CommandResult apply(app_framework::ecs::World& world);
};

/// Compiles the World with its referenced files taken from `assets` (triggering
/// `CompilingModel`, then `ModelCompiled` and `PreparingEntities`) and queues
/// `SpawnSceneFromModel`; a compile failure is logged and triggered as `Failed` with
/// "Failed to compile scene: {}".
struct SpawnSceneFromAssetReadyVsd {
  std::string source;
  velkora_scene_descriptor::World world;
  std::optional<std::filesystem::path> source_path;
  SceneLoadingSettings settings;
  LoadedFiles assets;

  app_framework::ecs::CommandResult apply(app_framework::ecs::World& world);
};

}  // namespace tarvenapp::io::vsd

TARVEN_TYPE_NAME(tarvenapp::io::vsd::SpawnSceneFromFile, "tarvenapp::io::vsd::SpawnSceneFromFile");
TARVEN_TYPE_NAME(tarvenapp::io::vsd::LoadVsdFromFileCmd, "tarvenapp::io::vsd::LoadVsdFromFileCmd");
TARVEN_TYPE_NAME(tarvenapp::io::vsd::SpawnSceneFromAssetReadyVsd, "tarvenapp::io::vsd::SpawnSceneFromAssetReadyVsd");
