#pragma once

#include <atomic>

namespace velkora_profiler::runtime_state {

/// The state behind the process-wide profiling switch.
struct ProfilerState {
  bool enabled = false;
};

namespace detail {
/// The switch once read, and whether it has been: both constant-initialised, so that a
/// read after the first takes neither a call nor a static's guard (a step reads the
/// switch three times).
inline ProfilerState state;
inline std::atomic<bool> state_read{false};
/// Reads the switch into `state` the first time in the process, then marks it read.
const ProfilerState& read_state_once();
}  // namespace detail

/// The switch. The first read anywhere in the process sets it from the environment
/// variable VELKORA_PROFILER (on for true/1/yes/on, off for false/0/no/off, in any
/// letter case; off with a warning on standard error for anything else; off without
/// one when unset or not UTF-8) and, when it is on, prints "Velkora profiler
/// initialized: enabled" to standard error. Concurrent first readers wait for that;
/// it never changes afterwards.
inline const ProfilerState& PROFILER() {
  if (detail::state_read.load(std::memory_order_acquire)) [[likely]] return detail::state;
  return detail::read_state_once();
}

}  // namespace velkora_profiler::runtime_state
