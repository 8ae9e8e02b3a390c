#pragma once

// Process logging for `TarvenApp::run`: set up at the settings' level, with one notice on
// standard error per process when it cannot be ours.

#include <atomic>

#include "tarven_log/level.hpp"

namespace tarvenapp::app {

/// Set by the first of the two notices below, so that a process prints at most one.
extern std::atomic<bool> REPORTED_EXTERNAL_LOGGING;

/// Initialises process logging at `level`. A failure prints "tarvenapp: failed to
/// initialize process logging: <message>", an outside owner "tarvenapp: global logging is
/// externally owned; process controls and live log sinks are unavailable" (each to
/// standard error, only while `REPORTED_EXTERNAL_LOGGING` was unset); neither stops the
/// caller.
void initialize_process_logging(tarven_log::Level level);

}  // namespace tarvenapp::app
