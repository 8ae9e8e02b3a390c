#pragma once

namespace velkora_profiler::runtime_state {

/// The state behind the process-wide profiling switch.
struct ProfilerState {
  bool enabled = false;
};

/// The switch. The first read anywhere in the process sets it from the environment
/// variable VELKORA_PROFILER (on for true/1/yes/on, off for false/0/no/off, in any
/// letter case; off with a warning on standard error for anything else; off without
/// one when unset or not UTF-8) and, when it is on, prints "Velkora profiler
/// initialized: enabled" to standard error. Concurrent first readers wait for that;
/// it never changes afterwards.
const ProfilerState& PROFILER();

}  // namespace velkora_profiler::runtime_state
