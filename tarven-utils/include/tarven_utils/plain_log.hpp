#pragma once

// The plain logging interface: spdlog's process-wide default logger, which hosts and
// libraries share and which process logging replaces with its bridge. A record goes
// to the default logger's sinks under a target name (the sinks see it as the
// record's logger name), and its text is only built when the level is enabled.

#include <spdlog/common.h>

#include <string_view>
#include <utility>

namespace tarven_utils::plain_log {

/// True when a default logger exists and lets records of `level` through.
bool enabled(spdlog::level::level_enum level);

/// Hands `message` to the default logger's sinks as a record of `level` whose
/// logger name is `target`. The message is taken as is, never as a format string.
void write(spdlog::level::level_enum level, std::string_view target, std::string_view message);

/// Logs the text `make_message()` returns at `level` under `target`; `make_message`
/// is not called when the default logger is absent or filters `level` out.
template <class MakeMessage>
void log(spdlog::level::level_enum level, std::string_view target, MakeMessage&& make_message) {
  if (!enabled(level)) return;
  write(level, target, std::forward<MakeMessage>(make_message)());
}

template <class MakeMessage>
void warn(std::string_view target, MakeMessage&& make_message) {
  log(spdlog::level::warn, target, std::forward<MakeMessage>(make_message));
}

}  // namespace tarven_utils::plain_log
