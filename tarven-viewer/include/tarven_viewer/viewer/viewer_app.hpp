#pragma once

// The viewer's delegate in the application shell: the loading overlay and the help
// button join the app, the model waits for its spawn in the overlay, and the handed-over
// world state goes into the first spawned scene.

#include <optional>

#include "tarvenapp/app/app_delegate.hpp"
#include "tarven_viewer/viewer/sync_data.hpp"
#include "tarvensim_core/model/model.hpp"

namespace tarven_viewer::viewer {

class ViewerApp final : public tarvenapp::app::AppDelegate {
 public:
  ViewerApp(std::optional<sync_data::ManagedViewerSyncData> sync_data,
            std::optional<tarvensim_core::model::Model> model)
      : sync_data(std::move(sync_data)), model(std::move(model)) {}

  /// The overlay resource (unless there is one), its two systems, the redraw requests
  /// they write and the help button.
  void configure_engine_app(app_framework::app::App& app) override;
  /// `setup_viewer`, then the model goes into the overlay, which shows while it waits.
  void setup(app_framework::ecs::World& world) override;
  /// Hides the overlay (asking for a redraw) and applies the sync data, once.
  void on_scene_spawned(tarvenapp::app::SceneSpawnedContext context) override;
  void on_update(app_framework::ecs::World&) override {}
  /// Stops playback, leaving the editor paused.
  void on_panic(app_framework::ecs::World& world, const std::string& cause) override;

  /// Taken when the first scene has spawned.
  std::optional<sync_data::ManagedViewerSyncData> sync_data;
  /// Handed to the overlay in `setup`.
  std::optional<tarvensim_core::model::Model> model;
};

}  // namespace tarven_viewer::viewer
