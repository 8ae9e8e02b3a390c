/*
 * Checks the exact text simulation_log_line makes from a record: seconds since the epoch with
 * three decimals, the level right-aligned to five characters, then target, message and any fields,
 * ended by a newline.
 */
#include "velkora_editor/log/simulation_log_line.hpp"

#include <gtest/gtest.h>

namespace velkora_editor::log {
namespace {

using tarven_log::Level;
using namespace std::chrono_literals;

// Target and message are fixed, so the expected lines differ just in time, level and fields.
tarven_log::sink::LogRecord record_at(std::chrono::system_clock::duration since_epoch, Level level,
                                      std::string fields = {}) {
  tarven_log::sink::LogRecord record;
  record.level = level;
  record.target = "velkora_editor::log";
  record.message = "msg";
  record.fields = std::move(fields);
  record.timestamp = std::chrono::system_clock::time_point(since_epoch);
  return record;
}

TEST(SimulationLogLine, WritesTimeLevelTargetMessageAndFields) {
  struct Case {
    std::chrono::system_clock::duration since_epoch;
    Level level;
    std::string fields;
    std::string line;
  };
  // 1'700'000'123'456 ms splits into 1700000123 s and 456 ms, and 61 s + 7 ms gives 61.007 with
  // the milliseconds padded to three digits. A time before the epoch, such as -1500 ms, becomes
  // 0.000. Empty fields add no trailing space.
  const std::vector<Case> cases = {
      {500ms, Level::Warn, "", "0.500  WARN velkora_editor::log: msg\n"},
      {500ms, Level::Info, "", "0.500  INFO velkora_editor::log: msg\n"},
      {1'700'000'123'456ms, Level::Error, "", "1700000123.456 ERROR velkora_editor::log: msg\n"},
      {61s + 7ms, Level::Debug, "a = 1 b = \"x\"", "61.007 DEBUG velkora_editor::log: msg a = 1 b = \"x\"\n"},
      {2s, Level::Trace, "", "2.000 TRACE velkora_editor::log: msg\n"},
      {-1500ms, Level::Warn, "", "0.000  WARN velkora_editor::log: msg\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(simulation_log_line(record_at(c.since_epoch, c.level, c.fields)), c.line);
  }
}

}  // namespace
}  // namespace velkora_editor::log
