#pragma once

// A delegate for tests of `TarvenApp::run`: it notes each slot call in order, runs the
// test's hooks, and ends the run after a number of updates.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app_framework/app/app_exit.hpp"
#include "app_framework/ecs/messages.hpp"
#include "tarvenapp/app/app_delegate.hpp"

namespace tarvenapp_test {

struct DelegateScript {
  /// Updates before the run is asked to end (0: never).
  int frames = 1;
  std::function<void(app_framework::app::App&)> configure;
  std::function<void(app_framework::ecs::World&)> setup;
  std::function<void(app_framework::ecs::World&, int frame)> update;
  /// The slots called so far: "configure", "setup", "update", "panic", "spawned".
  std::shared_ptr<std::vector<std::string>> calls = std::make_shared<std::vector<std::string>>();
  /// The causes `on_panic` received, in order.
  std::shared_ptr<std::vector<std::string>> panic_causes = std::make_shared<std::vector<std::string>>();
};

class ScriptedDelegate final : public tarvenapp::app::AppDelegate {
public:
  explicit ScriptedDelegate(DelegateScript script) : script_(std::move(script)) {}

  void configure_engine_app(app_framework::app::App& app) override {
    script_.calls->push_back("configure");
    if (script_.configure) script_.configure(app);
  }
  void setup(app_framework::ecs::World& world) override {
    script_.calls->push_back("setup");
    if (script_.setup) script_.setup(world);
  }
  void on_scene_spawned(tarvenapp::app::SceneSpawnedContext) override { script_.calls->push_back("spawned"); }
  void on_update(app_framework::ecs::World& world) override {
    script_.calls->push_back("update");
    ++updates_;
    if (script_.update) script_.update(world, updates_);
    if (script_.frames > 0 && updates_ == script_.frames)
      world.resource<app_framework::ecs::Messages<app_framework::app::AppExit>>().write(
          app_framework::app::AppExit::success());
  }
  void on_panic(app_framework::ecs::World&, const std::string& cause) override {
    script_.calls->push_back("panic");
    script_.panic_causes->push_back(cause);
  }

private:
  DelegateScript script_;
  int updates_ = 0;
};

inline std::unique_ptr<tarvenapp::app::AppDelegate> scripted(DelegateScript script) {
  return std::make_unique<ScriptedDelegate>(std::move(script));
}

}  // namespace tarvenapp_test
