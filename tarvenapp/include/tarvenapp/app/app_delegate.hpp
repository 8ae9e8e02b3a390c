#pragma once

// The caller's hooks into the running application. Each slot gets the world (or the app)
// mutably while the delegate itself is taken out of the world for the call.

#include <memory>
#include <optional>
#include <string>

#include "app_framework/app/app.hpp"
#include "app_framework/ecs/world.hpp"
#include "tarvenapp/event/scene_spawned_event.hpp"
#include "tarvensim/tarvensim.hpp"
#include "velkora_scene_descriptor/world.hpp"

namespace tarvenapp::app {

/// What `on_scene_spawned` receives: the event, the simulator taken out of the world for
/// the call, and the world without the simulator and the delegate.
struct SceneSpawnedContext {
  event::SceneSpawnedEvent event;
  tarvensim::TarvenSim& sim;
  app_framework::ecs::World& world;
};

class AppDelegate {
public:
  virtual ~AppDelegate() = default;

  /// Once, before the engine loop starts: add plug-ins, systems, resources, views.
  virtual void configure_engine_app(app_framework::app::App& app) = 0;
  /// Once, at the end of start-up (post-start-up schedule).
  virtual void setup(app_framework::ecs::World& world) = 0;
  /// Each time a scene file has been read, before its referenced files are requested.
  virtual void on_vsd_loaded(velkora_scene_descriptor::World& /*world*/,
                             const std::optional<std::string>& /*source_path*/) {}
  /// After each spawned scene.
  virtual void on_scene_spawned(SceneSpawnedContext context) = 0;
  /// Once per frame, in the update schedule.
  virtual void on_update(app_framework::ecs::World& world) = 0;
  /// After each `PanicEvent`, when the command queue is applied, with its cause.
  virtual void on_panic(app_framework::ecs::World& world, const std::string& cause) = 0;
};

/// The application's delegate (resource).
struct AppDelegateRes {
  std::unique_ptr<AppDelegate> delegate;
};

}  // namespace tarvenapp::app
