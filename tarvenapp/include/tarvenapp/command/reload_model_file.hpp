#pragma once

// Reloads the scene on show from the file it was compiled from, with the current layout
// of worlds; from there it is an ordinary load (refused while another one runs, the
// scene on show kept until the reloaded one is spawned or the load fails).

#include <filesystem>
#include <optional>

#include "app_framework/ecs/command_queue.hpp"
#include "app_framework/ecs/world.hpp"
#include "tarven_utils/type_name.hpp"
#include "tarvenapp/io/vsd/scene_loading_settings.hpp"

namespace tarvenapp::command {

/// What a reload asks the loader for.
struct ReloadRequest {
  /// "{source}://{path}" for a scene of a named asset source, else the bare path.
  std::filesystem::path path;
  /// The instance spec of every scene entity in query order; no simplification, every
  /// render switch on.
  io::vsd::SceneLoadingSettings settings;
  bool operator==(const ReloadRequest&) const = default;
};

/// The reload of the scene on show: none when `TarvenSim` holds no model or the model
/// has no `FileInfo` (it was not compiled from a file).
std::optional<ReloadRequest> reload_request(app_framework::ecs::World& world);

/// With a `reload_request`, logs "Reloading model file: {}" and applies
/// `LoadVsdFromFileCmd` with it at once; without one does nothing.
struct ReloadModelFile {
  app_framework::ecs::CommandResult apply(app_framework::ecs::World& world);
};

}  // namespace tarvenapp::command

TARVEN_TYPE_NAME(tarvenapp::command::ReloadModelFile, "tarvenapp::command::ReloadModelFile");
