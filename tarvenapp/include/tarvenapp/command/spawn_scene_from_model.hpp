#pragma once

// Replaces the scene on show by a compiled model (see `scene::spawn_from_model`), with the
// primary window's size for the SSGI resolution at load. Afterwards every camera takes
// the scene's effective SSGI settings when SSGI is active.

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

  /// Fails with "tarvenapp::command::SpawnSceneParams::<field>" naming the first missing
  /// resource ("sim", "asset_server", "image_assets", "visual_params", "render_world",
  /// "gizmos_settings") and changes nothing. When the render assets cannot be built it
  /// fails with their error, triggers `SceneLoadEvent` failed with the same text and
  /// changes nothing else.
  app_framework::ecs::CommandResult apply(app_framework::ecs::World& world);
};

}  // namespace tarvenapp::command

TARVEN_TYPE_NAME(tarvenapp::command::SpawnSceneFromModel, "tarvenapp::command::SpawnSceneFromModel");
