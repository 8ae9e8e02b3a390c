/*
 * Formats one log record as a text entry: seconds and milliseconds since the epoch, level, target,
 * message, any fields and a closing newline.
 */
#include "velkora_editor/log/simulation_log_line.hpp"

#include <algorithm>
#include <chrono>

#include <fmt/format.h>

#include "tarven_log/level.hpp"

namespace velkora_editor::log {

std::string simulation_log_line(const tarven_log::sink::LogRecord& record) {
  using namespace std::chrono;
  // Times before the epoch become 0, as a negative remainder would put a minus sign into the
  // fraction; 1234567 ms prints as 1234.567.
  const auto since_epoch = std::max(duration_cast<milliseconds>(record.timestamp.time_since_epoch()), milliseconds{0});
  const long long millis = since_epoch.count();
  std::string line = fmt::format("{}.{:03} {:>5} {}: {}", millis / 1000, millis % 1000,
                                 tarven_log::level_text(record.level), record.target, record.message);
  if (!record.fields.empty()) {
    line += ' ';
    line += record.fields;
  }
  line += '\n';
  return line;
}

}  // namespace velkora_editor::log
