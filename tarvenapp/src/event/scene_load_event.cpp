/*
 * Passes the scene load event on to `queue_trigger` under a fixed name, moving it out of the
 * parameter.
 */
#include "tarvenapp/event/scene_load_event.hpp"

#include "tarvenapp/event/queue_trigger.hpp"

namespace tarvenapp::event {

void queue_scene_load_event(app_framework::ecs::Commands& commands, SceneLoadEvent event) {
  queue_trigger(commands, "tarvenapp::event::trigger_scene_load_event", std::move(event));
}

}  // namespace tarvenapp::event
