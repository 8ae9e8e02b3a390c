#include "tarvenapp/event/scene_load_event.hpp"

#include "app_framework/ecs/observers.hpp"

namespace tarvenapp::event {

void queue_scene_load_event(app_framework::ecs::Commands& commands, SceneLoadEvent event) {
  commands.push("tarvenapp::event::trigger_scene_load_event",
                [event = std::move(event)](app_framework::ecs::World& world) -> app_framework::ecs::CommandResult {
                  app_framework::ecs::trigger(world, event);
                  return {};
                });
}

}  // namespace tarvenapp::event
