#pragma once

// How long a test waits for a frame, an event or another process before it counts the
// wait as a hang and fails. Tests wait by frames and events, never by a time that a
// loaded machine could overrun: the limit is generous, only there to turn a hang into a
// failure.

#include <chrono>

namespace app_framework_testing {

inline constexpr std::chrono::minutes kHangLimit{2};

}  // namespace app_framework_testing
