#include "tarvenapp/event/panic_event.hpp"

#include "tarvenapp/event/queue_trigger.hpp"

namespace tarvenapp::event {

void queue_panic_event(app_framework::ecs::Commands& commands) {
  queue_trigger(commands, "tarvenapp::event::trigger_panic_event", PanicEvent{});
}

}  // namespace tarvenapp::event
