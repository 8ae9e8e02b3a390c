/*
 * Sets up the queue for work that must wait until PostUpdate, and the system that empties it
 * there.
 */
#include "tarven_render/service/deferred_commands.hpp"

#include <utility>

#include "app_framework/app/main_schedules.hpp"
#include "app_framework/app/system_config.hpp"

namespace tarven_render::service {

namespace {

void apply_deferred_commands(app_framework::ecs::World& world) {
  // The queue is swapped for an empty one first, so a command that queues another while running
  // does not alter the queue being applied.
  app_framework::ecs::CommandQueue due = std::exchange(world.resource<DeferredCommands>().queue, {});
  due.apply(world);
}

}  // namespace

void add_deferred_commands(app_framework::app::App& app) {
  app.init_resource<DeferredCommands>();
  app.add_systems(app_framework::app::PostUpdate,
                  app_framework::app::system("tarven_render::service::apply_deferred_commands", &apply_deferred_commands));
}

}  // namespace tarven_render::service
