#pragma once

// A headless app that loads scene files through the asset server: the manual clock, the
// asset plug-in over testdata/tarvenapp/loading (plus any named source a test adds), the
// loader plug-in and a simulator. It records every `SceneLoadEvent` and `SceneSpawnedEvent`
// in the order they come, and the command errors.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app_framework/app/app.hpp"
#include "app_framework/app/time.hpp"
#include "app_framework/asset/asset_plugin.hpp"
#include "app_framework/ecs/command_queue.hpp"
#include "app_framework/ecs/commands.hpp"
#include "app_framework/ecs/observers.hpp"
#include "tarvenapp/event/scene_load_event.hpp"
#include "tarvenapp/event/scene_spawned_event.hpp"
#include "tarvenapp/io/vsd/load_commands.hpp"
#include "tarvenapp/io/vsd/vsd_loader_plugin.hpp"
#include "tarvenapp_testing/spawn_app.hpp"
#include "tarvensim/tarvensim.hpp"

namespace tarvenapp_test {

namespace af = app_framework;

inline std::filesystem::path loading_fixtures() {
  const char* root = std::getenv("TARVEN_TESTDATA");
  return std::filesystem::absolute(std::filesystem::path(root ? root : "../testdata") / "tarvenapp" / "loading");
}

/// What happened, in order: "LoadingDescriptor" … "PreparingEntities", "Failed: <text>",
/// "Spawned <instances> <scenes>".
using Happenings = std::vector<std::string>;

inline std::string name_of(const tarvenapp::event::SceneLoadEvent& event) {
  using tarvenapp::event::SceneLoadStage;
  if (const auto* failed = std::get_if<tarvenapp::event::SceneLoadFailed>(&event.value)) return "Failed: " + failed->text;
  static const char* const names[] = {"LoadingDescriptor", "DescriptorLoaded", "RequestingAssets", "AssetsLoaded",
                                      "CompilingModel",    "ModelCompiled",    "PreparingEntities"};
  return names[static_cast<int>(std::get<SceneLoadStage>(event.value))];
}

struct LoadingApp {
  /// Paths that leave `root` (absolute ones among them) are read when `outside` allows it.
  explicit LoadingApp(std::filesystem::path root = loading_fixtures(),
                      af::asset::UnapprovedPathMode outside = af::asset::UnapprovedPathMode::Deny) {
    app.add_plugins(af::app::TimePlugin{});
    app.world().resource<af::app::TimeUpdateStrategy>().manual_step = std::chrono::nanoseconds(16'666'667);
    af::asset::AssetPlugin assets;
    assets.file_path = std::move(root);
    assets.unapproved_path_mode = outside;
    app.add_plugins(assets);
    app.add_plugins(tarvenapp::io::vsd::VsdLoaderPlugin{});
    tarvenapp_testing::add_spawn_resources(app);
    app.world().set_error_handler([errors = errors](std::string_view source, std::string_view message) {
      errors->push_back(std::string(source) + ": " + std::string(message));
    });
    af::ecs::add_observer<tarvenapp::event::SceneLoadEvent>(
        app.world(), [log = happened](const af::ecs::Trigger<tarvenapp::event::SceneLoadEvent>& t, af::ecs::Commands&) {
          log->push_back(name_of(t.event));
        });
    af::ecs::add_observer<tarvenapp::event::SceneSpawnedEvent>(
        app.world(),
        [log = happened](const af::ecs::Trigger<tarvenapp::event::SceneSpawnedEvent>& t, af::ecs::Commands&) {
          log->push_back("Spawned " + std::to_string(t.event.instances.size()) + " " +
                         std::to_string(t.event.scenes.size()));
        });
  }

  /// Applies `SpawnSceneFromFile` as a command (its errors reach the error handler).
  void open(const std::string& path,
            tarvenapp::io::vsd::SceneLoadingSettings settings = tarvenapp::io::vsd::SceneLoadingSettings{}) {
    af::ecs::CommandQueue queue;
    af::ecs::Commands(app.world(), queue).queue(tarvenapp::io::vsd::SpawnSceneFromFile{path, std::move(settings)});
    queue.apply(app.world());
  }

  bool loading() { return app.world().contains_resource<tarvenapp::io::vsd::VsdLoadingTask>(); }
  tarvenapp::io::vsd::SceneLoadingState state() {
    return app.world().resource<tarvenapp::io::vsd::SceneLoadingState>();
  }

  /// Frames until the task is gone (the loads run on the I/O thread, so frames wait a
  /// millisecond each); false after 5,000 frames.
  bool finish() {
    for (int i = 0; i < 5000; ++i) {
      app.update();
      if (!loading()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  tarvensim::TarvenSim& sim() { return app.world().resource<tarvensim::TarvenSim>(); }

  af::app::App app;
  std::shared_ptr<Happenings> happened = std::make_shared<Happenings>();
  std::shared_ptr<std::vector<std::string>> errors = std::make_shared<std::vector<std::string>>();
};

}  // namespace tarvenapp_test
