#pragma once

// The library's own log level; events go to tarven-log under the target "coacd".

#include <string_view>

namespace coacd {

enum class LogLevel { Debug = 0, Info = 1, Warn = 2, Error = 3, Critical = 4, Off = 5 };

/// Sets the level from its name ("off", "debug", "info", "warn", "error", "critical");
/// throws std::invalid_argument for any other name.
void set_log_level(std::string_view name);

/// Whether events of `level` are emitted (the level starts as "off").
bool log_enabled(LogLevel level);

}  // namespace coacd
