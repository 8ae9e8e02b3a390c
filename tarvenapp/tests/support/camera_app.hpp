#pragma once

// A world for camera spawning: an image store, a primary window and a world root, with
// commands that are applied at once.

#include <functional>

#include "app_framework/app/app.hpp"
#include "app_framework/asset/assets.hpp"
#include "app_framework/ecs/command_queue.hpp"
#include "app_framework/ecs/commands.hpp"
#include "app_framework/image/image.hpp"
#include "app_framework/window/window.hpp"

namespace tarvenapp_test {

class CameraApp {
public:
  CameraApp() {
    app.world().insert_resource(app_framework::asset::Assets<app_framework::image::Image>{});
    window = app.world().spawn(app_framework::window::Window{}, app_framework::window::PrimaryWindow{});
    root = app.world().spawn_empty();
  }

  app_framework::ecs::World& world() { return app.world(); }
  app_framework::asset::Assets<app_framework::image::Image>& images() {
    return world().resource<app_framework::asset::Assets<app_framework::image::Image>>();
  }
  /// Runs `queue_up` with commands on the world and applies them.
  template <class F>
  auto with_commands(F&& queue_up) {
    app_framework::ecs::CommandQueue queue;
    app_framework::ecs::Commands commands(world(), queue);
    auto result = std::invoke(std::forward<F>(queue_up), commands);
    queue.apply(world());
    return result;
  }
  template <class C>
  const C* get(app_framework::ecs::Entity e) {
    return world().get<C>(e);
  }

  app_framework::app::App app;
  app_framework::ecs::Entity window;
  app_framework::ecs::Entity root;
};

}  // namespace tarvenapp_test
