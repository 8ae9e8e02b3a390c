#pragma once

namespace tarven_log {

/// Makes spdlog's default logger (the plain interface every library logs through) a
/// logger whose one sink forwards each record into the facade's default subscriber:
/// the logger name as target, the source file and line, the text as the message.
/// Refuses, leaving the logger in place, when the host has already replaced spdlog's
/// own default logger (or set none). Returns whether the bridge was installed.
[[nodiscard]] bool install_bridge();

}  // namespace tarven_log
