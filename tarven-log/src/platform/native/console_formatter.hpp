#pragma once

#include <memory>

#include <spdlog/formatter.h>

namespace tarven_log::platform::native {

/// One console line per record:
///   <UTC time, RFC 3339 with microseconds> <level right-aligned in 5> <target>: <text>
/// The record's logger name carries the event's target and its payload the event's
/// field text; the level is the colour range of the line.
class ConsoleFormatter final : public spdlog::formatter {
public:
  void format(const spdlog::details::log_msg& msg, spdlog::memory_buf_t& dest) override;
  std::unique_ptr<spdlog::formatter> clone() const override;
};

}  // namespace tarven_log::platform::native
