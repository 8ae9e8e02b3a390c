#pragma once

// The real render service with one addition for tests: its engine app is a resource
// of its main world, so that a probe can look into the render world (GPU textures)
// between two frames. The render world runs after the main world on the same thread.

#include <memory>
#include <utility>

#include "app_framework/app/app.hpp"
#include "tarven_render/client/service_channels.hpp"
#include "tarven_render/options/app_options.hpp"
#include "tarven_render/service/render_delegate.hpp"
#include "tarven_render/service/service_settings.hpp"
#include "tarvenapp/app/tarven_app.hpp"

namespace tarven_render::test {

struct ServiceEngineApp {
  app_framework::app::App* app = nullptr;
};

class InspectedRenderDelegate final : public tarvenapp::app::AppDelegate {
public:
  InspectedRenderDelegate(client::ServiceChannels channels, const options::AppOptions& options)
      : inner_(std::move(channels), options.headless, options.render_diagnostics) {}

  void configure_engine_app(app_framework::app::App& app) override {
    inner_.configure_engine_app(app);
    app.world().insert_resource(ServiceEngineApp{&app});
  }
  void setup(app_framework::ecs::World& world) override { inner_.setup(world); }
  void on_scene_spawned(tarvenapp::app::SceneSpawnedContext context) override {
    inner_.on_scene_spawned(std::move(context));
  }
  void on_update(app_framework::ecs::World& world) override { inner_.on_update(world); }
  void on_panic(app_framework::ecs::World& world, const std::string& cause) override {
    inner_.on_panic(world, cause);
  }

private:
  service::RenderDelegate inner_;
};

/// A service entry like `service::start_inner`, with the inspected delegate.
inline void start_inspected_service(client::ServiceChannels channels, options::AppOptions options) {
  tarvenapp::app::AppSettings settings = service::service_settings(options);
  auto delegate = std::make_unique<InspectedRenderDelegate>(std::move(channels), options);
  tarvenapp::app::TarvenApp(std::move(settings), std::move(delegate)).run();
}

}  // namespace tarven_render::test
