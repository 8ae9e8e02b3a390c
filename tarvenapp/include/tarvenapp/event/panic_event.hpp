#pragma once

// Announced when a simulation tick or a single step has panicked; its observers (the
// delegate's `on_panic`, the panic analyzer) read the simulator as the panic left it.

#include "app_framework/ecs/commands.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarvenapp::event {

struct PanicEvent {};

/// Queues the trigger of `PanicEvent`; the commands its observers queue are applied
/// right after each of them.
void queue_panic_event(app_framework::ecs::Commands& commands);

}  // namespace tarvenapp::event

TARVEN_TYPE_NAME(tarvenapp::event::PanicEvent, "tarvenapp::event::PanicEvent");
