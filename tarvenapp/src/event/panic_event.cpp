#include "tarvenapp/event/panic_event.hpp"

#include "app_framework/ecs/observers.hpp"

namespace tarvenapp::event {

void queue_panic_event(app_framework::ecs::Commands& commands) {
  // Observers apply what they queue as soon as each returns.
  commands.push("tarvenapp::event::trigger_panic_event",
                [](app_framework::ecs::World& world) -> app_framework::ecs::CommandResult {
                  app_framework::ecs::trigger(world, PanicEvent{});
                  return {};
                });
}

}  // namespace tarvenapp::event
