#pragma once

#include <optional>

#include <spdlog/common.h>

#include "tarven_log/level.hpp"

namespace tarven_log {

/// Our levels have spdlog's numeric values (trace 0 .. err 4); a value beyond ERROR
/// counts as an error (spdlog indexes tables by level, so it must stay in range).
inline spdlog::level::level_enum to_spdlog(Level level) {
  return level > Level::Error ? spdlog::level::err : static_cast<spdlog::level::level_enum>(level);
}

/// spdlog's critical records become errors; `off` is no record at all.
inline std::optional<Level> from_spdlog(spdlog::level::level_enum level) {
  switch (level) {
    case spdlog::level::trace: return Level::Trace;
    case spdlog::level::debug: return Level::Debug;
    case spdlog::level::info: return Level::Info;
    case spdlog::level::warn: return Level::Warn;
    case spdlog::level::err:
    case spdlog::level::critical: return Level::Error;
    default: return std::nullopt;
  }
}

}  // namespace tarven_log
