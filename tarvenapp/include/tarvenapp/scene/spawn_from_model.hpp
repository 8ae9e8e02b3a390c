#pragma once

// Replacing the scene on show by a compiled model. The render assets are built first:
// when they cannot be, the call returns the error and has changed nothing, so the scene
// on show keeps simulating and drawing. Then the old scenes are despawned (queued first),
// the model goes into `TarvenSim` with one instance per simulated world, each world gets
// its scene entity and visual tree, and `SceneSpawnedEvent`, `SaveProbeInfoEvent` and
// `AssetsHandleKeyEvent` are queued.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include <Eigen/Core>

#include "app_framework/asset/asset_server.hpp"
#include "app_framework/asset/assets.hpp"
#include "app_framework/image/image.hpp"
#include "tarvenapp/gizmos/gizmos_settings.hpp"
#include "tarvenapp/io/vsd/scene_loading_settings.hpp"
#include "tarvenapp/render/render_world.hpp"
#include "tarvenapp/ui/scenes/keyframes.hpp"
#include "tarvenapp/visual/spawn_visuals.hpp"
#include "tarvensim/tarvensim.hpp"
#include "tarvensim_core/model/model.hpp"
#include "velkora_editor/editor/editor.hpp"

namespace tarvenapp::scene {

/// The most scene cameras, over all worlds, that get visibility ranges.
inline constexpr std::size_t kMaxSceneCameras = 31;

/// What a spawn reads and writes.
struct SpawnSceneParams {
  visual::VisualSystemParams visual_params;
  tarvensim::TarvenSim& sim;
  app_framework::asset::AssetServer& asset_server;
  app_framework::asset::Assets<app_framework::image::Image>& image_assets;
  /// Its pause state goes into every new instance.
  const velkora_editor::editor::Editor* editor = nullptr;
  ui::scenes::KeyframeConfig* keyframe_config = nullptr;
  render::RenderWorld& render_world;
  gizmos::GizmosSettings& gizmos_settings;
  /// The window of window cameras; none headless.
  std::optional<app_framework::ecs::Entity> window;
};

/// Spawns `model` with `settings` (its instance list is taken out); `source` is the asset
/// source of the scene file, `window_size` the primary window's physical size. Returns the
/// render-asset error text, having changed nothing, when the assets cannot be built.
std::expected<void, std::string> spawn_from_model(tarvensim_core::model::Model model, const std::string& source,
                                                  io::vsd::SceneLoadingSettings& settings, SpawnSceneParams& params,
                                                  std::optional<Eigen::Vector2<std::uint32_t>> window_size);

}  // namespace tarvenapp::scene
