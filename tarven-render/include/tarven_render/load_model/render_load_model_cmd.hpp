#pragma once

// The payload of a launch request, applied by the service as a deferred command.

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "app_framework/ecs/command_queue.hpp"
#include "app_framework/ecs/world.hpp"
#include "tarven_render/load_model/models_on_loading.hpp"
#include "tarven_render/load_model/render_launch_settings.hpp"
#include "tarvenapp/io/vsd/scene_loading_settings.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarven_render::load_model {

struct RenderLoadModelCmd {
  std::optional<std::vector<std::array<float, 3>>> scene_options;
  /// Shared only so that the spawn command it turns into can be queued; never aliased.
  std::shared_ptr<tarvensim_core::model::Model> model;
  std::size_t repeat = 1;
  RenderSettings render_settings;
  TextureIds textures;
  tarven_utils::channel::OneshotSender<LoadModelResponse> reply;

  /// Makes the pending load (replacing an older one, whose client then fails) and
  /// queues the shell's spawn of `repeat` instances on the service's deferred commands.
  app_framework::ecs::CommandResult apply(app_framework::ecs::World& world);
};

/// The shell's spawn settings of a launch: instance i at offset i (the origin without
/// offsets), not simulated, with cameras, lights and infinite planes; the render
/// switches carried over.
tarvenapp::io::vsd::SceneLoadingSettings spawn_settings(const std::optional<std::vector<std::array<float, 3>>>& offsets,
                                                        std::size_t repeat, const RenderSettings& render);

}  // namespace tarven_render::load_model

TARVEN_TYPE_NAME(tarven_render::load_model::RenderLoadModelCmd, "tarven_render::load_model::RenderLoadModelCmd");
