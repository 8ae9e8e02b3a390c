/*
 * Holds one process-wide level that set_log_level writes and log_enabled compares against.
 */
#include "log_level.hpp"

#include <array>
#include <atomic>
#include <stdexcept>
#include <string>
#include <utility>

namespace coacd {

namespace {

// Atomic, so one thread may change the level while others read it.
std::atomic<LogLevel> current_level{LogLevel::Off};

}  // namespace

void set_log_level(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, LogLevel>, 6> kNames{{{"off", LogLevel::Off},
                                                                                {"debug", LogLevel::Debug},
                                                                                {"info", LogLevel::Info},
                                                                                {"warn", LogLevel::Warn},
                                                                                {"error", LogLevel::Error},
                                                                                {"critical", LogLevel::Critical}}};
  for (const auto& [text, level] : kNames) {
    if (text == name) {
      current_level.store(level);
      return;
    }
  }
  // Reached with the level unchanged. Matching is exact, so "Info" with a capital ends here too.
  throw std::invalid_argument("unknown log level \"" + std::string(name) +
                              "\" (expected off, debug, info, warn, error or critical)");
}

bool log_enabled(LogLevel level) {
  const LogLevel current = current_level.load();
  // At Warn (2), Error (3) passes and Info (1) does not. Off has the highest value, so without the
  // first test asking about Off itself would return true.
  return current != LogLevel::Off && static_cast<int>(level) >= static_cast<int>(current);
}

}  // namespace coacd
