#pragma once

// Where the facade's events go: to the process-wide default subscriber when one is set,
// otherwise to spdlog's default logger (the event's target as the logger name), so
// that a host owning spdlog still sees them.

#include "tarven_log/event.hpp"

namespace tarven_log {

/// Whether an event of this call site would be recorded right now.
bool enabled(const Metadata& metadata);

/// Delivers an event that `enabled` let through.
void dispatch(const Event& event);

}  // namespace tarven_log
