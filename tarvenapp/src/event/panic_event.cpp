/*
 * Wraps the cause in a `PanicEvent`, moving the string, and passes it to `queue_trigger` under a
 * fixed name.
 */
#include "tarvenapp/event/panic_event.hpp"

#include <utility>

#include "tarvenapp/event/queue_trigger.hpp"

namespace tarvenapp::event {

void queue_panic_event(app_framework::ecs::Commands& commands, std::string cause) {
  queue_trigger(commands, "tarvenapp::event::trigger_panic_event", PanicEvent{std::move(cause)});
}

}  // namespace tarvenapp::event
