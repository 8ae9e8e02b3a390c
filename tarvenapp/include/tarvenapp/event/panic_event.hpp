#pragma once

// Announced when a simulation tick or a single step has panicked, with the cause; its
// observers (the delegate's `on_panic`, the panic analyzer) read the simulator as the
// panic left it.

#include <string>

#include "app_framework/ecs/commands.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarvenapp::event {

struct PanicEvent {
  /// Why the simulation stopped: the exception's or fault's text, or the message of the
  /// worlds the step left non-finite.
  std::string cause;
};

/// Queues the trigger of `PanicEvent` with `cause`; the commands its observers queue are
/// applied right after each of them.
void queue_panic_event(app_framework::ecs::Commands& commands, std::string cause);

}  // namespace tarvenapp::event

TARVEN_TYPE_NAME(tarvenapp::event::PanicEvent, "tarvenapp::event::PanicEvent");
