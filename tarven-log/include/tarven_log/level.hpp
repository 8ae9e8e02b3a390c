#pragma once

#include <cstdint>
#include <string_view>

namespace tarven_log {

/// Verbosity of an event, from most to least verbose. The numeric values are part of
/// the interface (callers pass a base level as 0..4).
enum class Level : std::uint8_t {
  Trace = 0,
  Debug = 1,
  Info = 2,
  Warn = 3,
  Error = 4,
};

/// "TRACE", "DEBUG", "INFO", "WARN" or "ERROR"; "?" for a value outside 0..4, which no
/// directive accepts, so a corrupted base level is refused rather than guessed.
std::string_view level_text(Level level);

/// The least severe level a directive lets through; `Off` lets nothing through.
/// Ordered so that an event passes when `level >= filter` in numeric value.
enum class LevelFilter : std::uint8_t {
  Trace = 0,
  Debug = 1,
  Info = 2,
  Warn = 3,
  Error = 4,
  Off = 5,
};

/// Whether `filter` lets an event of `level` through.
constexpr bool passes(Level level, LevelFilter filter) {
  return static_cast<std::uint8_t>(level) >= static_cast<std::uint8_t>(filter);
}

}  // namespace tarven_log
