#pragma once

// Triggering an event from deferred work: the trigger runs when the queue is applied, and
// what its observers queue is applied right after each of them.

#include <string>
#include <utility>

#include "app_framework/ecs/commands.hpp"
#include "app_framework/ecs/observers.hpp"

namespace tarvenapp::event {

/// Queues the trigger of `event`, reported under `name` (a trigger never fails).
template <class E>
void queue_trigger(app_framework::ecs::Commands& commands, std::string name, E event) {
  commands.push(std::move(name),
                [event = std::move(event)](app_framework::ecs::World& world) -> app_framework::ecs::CommandResult {
                  app_framework::ecs::trigger(world, event);
                  return {};
                });
}

}  // namespace tarvenapp::event
