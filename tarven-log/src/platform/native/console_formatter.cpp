/*
 * Writes each spdlog record as one line of UTC time, level, logger name and text, ignoring any
 * pattern.
 */
#include "console_formatter.hpp"

#include <chrono>
#include <ctime>
#include <iterator>

#include <fmt/format.h>

#include "spdlog_level.hpp"

namespace tarven_log::platform::native {

namespace {

/// 2024-05-01T12:00:00.123456Z
void append_timestamp(spdlog::log_clock::time_point time, spdlog::memory_buf_t& dest) {
  using namespace std::chrono;
  const auto since_epoch = duration_cast<microseconds>(time.time_since_epoch());
  // Rounds down rather than towards zero, so the microseconds stay non-negative before 1970: -1 µs
  // becomes second -1 plus 999999.
  const auto whole_seconds = floor<seconds>(since_epoch);
  const std::time_t seconds_since_epoch = static_cast<std::time_t>(whole_seconds.count());
  std::tm utc{};
  // Fills the caller's own buffer, unlike `gmtime`, whose shared result other threads could
  // overwrite.
  gmtime_r(&seconds_since_epoch, &utc);
  fmt::format_to(std::back_inserter(dest), "{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:06}Z", utc.tm_year + 1900,
                 utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                 (since_epoch - whole_seconds).count());
}

}  // namespace

void ConsoleFormatter::format(const spdlog::details::log_msg& msg, spdlog::memory_buf_t& dest) {
  append_timestamp(msg.time, dest);
  dest.push_back(' ');
  // Colour sinks colour the bytes between these two offsets, here just the level padded to five
  // characters, as in " INFO".
  msg.color_range_start = dest.size();
  // A spdlog level without a counterpart is shown as ERROR.
  const std::string_view level = level_text(from_spdlog(msg.level).value_or(Level::Error));
  fmt::format_to(std::back_inserter(dest), "{:>5}", level);
  msg.color_range_end = dest.size();
  fmt::format_to(std::back_inserter(dest), " {}: {}\n", msg.logger_name, msg.payload);
}

std::unique_ptr<spdlog::formatter> ConsoleFormatter::clone() const {
  // The formatter keeps no state, so a new one serves as a copy.
  return std::make_unique<ConsoleFormatter>();
}

}  // namespace tarven_log::platform::native
