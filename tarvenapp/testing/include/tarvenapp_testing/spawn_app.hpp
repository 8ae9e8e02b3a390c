#pragma once

// A headless app in which compiled models are spawned: the stores render assets go to,
// the resources spawning reads and writes, and a record of the command errors and of the
// events a spawn announces.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_framework/app/app.hpp"
#include "app_framework/asset/asset_plugin.hpp"
#include "app_framework/ecs/command_queue.hpp"
#include "app_framework/ecs/commands.hpp"
#include "app_framework/ecs/observers.hpp"
#include "app_framework/gsplat/gaussian_splat_plugin.hpp"
#include "app_framework/image/image_plugin.hpp"
#include "app_framework/mesh/mesh.hpp"
#include "app_framework/pbr/standard_material.hpp"
#include "render_toolkit/visual/visual_config.hpp"
#include "tarvenapp/command/spawn_scene_from_model.hpp"
#include "tarvenapp/event/scene_spawned_event.hpp"
#include "tarvenapp/gizmos/gizmos_settings.hpp"
#include "tarvenapp/render/render_world.hpp"
#include "tarvensim/tarvensim.hpp"

namespace tarvenapp_testing {

/// The stores and resources a spawn needs, on an app that has the asset plug-in (the
/// image and cloud stores unless already there).
inline void add_spawn_resources(app_framework::app::App& app) {
  if (!app.is_plugin_added<app_framework::image::ImagePlugin>()) app.add_plugins(app_framework::image::ImagePlugin{});
  if (!app.is_plugin_added<app_framework::gsplat::GaussianSplatPlugin>())
    app.add_plugins(app_framework::gsplat::GaussianSplatPlugin{});
  app_framework::asset::init_asset<app_framework::mesh::Mesh>(app);
  app_framework::asset::init_asset<app_framework::pbr::StandardMaterial>(app);
  app.init_resource<tarvensim::TarvenSim>();
  app.init_resource<render_toolkit::visual::VisualConfig>();
  app.init_resource<tarvenapp::render::RenderWorld>();
  app.init_resource<tarvenapp::gizmos::GizmosSettings>();
}

struct SpawnApp {
  SpawnApp() {
    app.add_plugins(app_framework::asset::AssetPlugin{});
    add_spawn_resources(app);
    app.world().set_error_handler([errors = errors](std::string_view source, std::string_view message) {
      errors->push_back(std::string(source) + ": " + std::string(message));
    });
    app_framework::ecs::add_observer<tarvenapp::event::SceneSpawnedEvent>(
        app.world(), [spawned = spawned](const auto& trigger, app_framework::ecs::Commands&) {
          spawned->push_back(trigger.event);
        });
  }

  /// Queues the spawn and applies it as the frame's commands are.
  void spawn(tarvensim_core::model::Model model,
             std::optional<tarvenapp::io::vsd::SceneLoadingSettings> settings = std::nullopt) {
    app_framework::ecs::CommandQueue queue;
    app_framework::ecs::Commands commands(app.world(), queue);
    commands.queue(tarvenapp::command::SpawnSceneFromModel{
        std::nullopt, std::move(settings), std::make_shared<tarvensim_core::model::Model>(std::move(model))});
    queue.apply(app.world());
  }

  app_framework::ecs::World& world() { return app.world(); }
  const tarvenapp::event::SceneSpawnedEvent& last_spawn() const { return spawned->back(); }

  app_framework::app::App app;
  std::shared_ptr<std::vector<std::string>> errors = std::make_shared<std::vector<std::string>>();
  std::shared_ptr<std::vector<tarvenapp::event::SceneSpawnedEvent>> spawned =
      std::make_shared<std::vector<tarvenapp::event::SceneSpawnedEvent>>();
};

}  // namespace tarvenapp_testing
