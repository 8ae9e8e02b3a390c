#pragma once

// Commands the service's frame queues for later: the delegate's frame runs with the
// delegate taken out of the world, so work that ends in a delegate call (a scene
// spawn answers through `on_scene_spawned`) waits for the flush after the update.

#include "app_framework/app/app.hpp"
#include "app_framework/ecs/command_queue.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarven_render::service {

/// Service resource.
struct DeferredCommands {
  app_framework::ecs::CommandQueue queue;
};

/// Inserts an empty DeferredCommands and the post-update system that applies, every
/// frame, the commands queued until then; commands they queue wait for the next frame.
void add_deferred_commands(app_framework::app::App& app);

}  // namespace tarven_render::service

TARVEN_TYPE_NAME(tarven_render::service::DeferredCommands, "tarven_render::service::DeferredCommands");
