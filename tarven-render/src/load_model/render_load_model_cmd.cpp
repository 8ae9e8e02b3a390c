/*
 * Carries out the load command on the service. It parks the texture ids and the reply in
 * ModelsOnLoading and queues the spawning of the scene; on_scene_spawned later picks them up and
 * answers the client.
 */
#include "tarven_render/load_model/render_load_model_cmd.hpp"

#include "app_framework/ecs/commands.hpp"
#include "tarven_render/service/deferred_commands.hpp"
#include "tarvenapp/command/spawn_scene_from_model.hpp"

namespace tarven_render::load_model {

tarvenapp::io::vsd::SceneLoadingSettings spawn_settings(const std::optional<std::vector<std::array<float, 3>>>& offsets,
                                                        std::size_t repeat, const RenderSettings& render) {
  tarvenapp::io::vsd::SceneLoadingSettings settings;
  // Drops any default instances, so that the number of instances equals `repeat`.
  settings.instances.clear();
  for (std::size_t i = 0; i < repeat; ++i) {
    render_toolkit::scene::SceneInstanceSpec instance;
    // An instance without an entry keeps its default offset.
    if (offsets && i < offsets->size()) instance.offset = Eigen::Vector3f((*offsets)[i].data());
    // The client sends the poses: the service simulates nothing.
    instance.simulate = false;
    settings.instances.push_back(instance);
  }
  settings.simplify = render.simplify_render_mesh ? 1 : 0;
  settings.ssao = render.enable_ssao;
  settings.ssgi = render.enable_ssgi;
  settings.oit = render.enable_oit;
  settings.directional_shadows = render.enable_shadow;
  settings.lights_on_system_layers = render.share_lights_between_envs;
  return settings;
}

app_framework::ecs::CommandResult RenderLoadModelCmd::apply(app_framework::ecs::World& world) {
  // Stored before the spawn is queued, because on_scene_spawned needs it to answer. An earlier
  // load still in the slot is overwritten.
  world.resource<ModelsOnLoading>().pending = PendingLoad{std::move(textures), std::move(reply)};
  app_framework::ecs::Commands commands(world, world.resource<service::DeferredCommands>().queue);
  commands.queue(tarvenapp::command::SpawnSceneFromModel{std::nullopt, spawn_settings(scene_options, repeat, render_settings),
                                                         std::move(model)});
  // Success here means that the spawn is queued, not that the model is loaded.
  return {};
}

}  // namespace tarven_render::load_model
