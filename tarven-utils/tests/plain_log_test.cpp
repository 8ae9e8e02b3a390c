/*
 * Checks that a lazily built log message reaches the default logger's sinks under its own target
 * name, and that its text is built only when it will be used. The message is passed as a function,
 * so counting the calls shows whether the work was done. CapturedDefaultLogger supplies the sink
 * and restores the earlier logger after each test.
 */
#include "tarven_utils/plain_log.hpp"

#include "plain_log_capture.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using tarven_utils::testing::CapturedDefaultLogger;
using tarven_utils::testing::CapturedRecord;
namespace plain_log = tarven_utils::plain_log;
namespace level = spdlog::level;

TEST(PlainLog, RecordReachesDefaultSinksUnderTargetName) {
  CapturedDefaultLogger capture(level::info);
  // The braces must come out unchanged: the text is a finished message, not a format string.
  plain_log::warn("some::module", [] { return std::string("kept {} as is"); });
  plain_log::log(level::info, "other", [] { return std::string("second"); });
  // The stored names are the targets given to the calls, not the "host" name of the capturing
  // logger.
  EXPECT_EQ(capture.records(), (std::vector<CapturedRecord>{{"some::module", level::warn, "kept {} as is"},
                                                            {"other", level::info, "second"}}));
}

struct FilterCase {
  const char* name;
  bool has_default_logger;
  level::level_enum logger_level;
  level::level_enum record_level;
  bool built;
  // Shows the case by its name in test output instead of as raw bytes.
  friend void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }
};

class PlainLogFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(PlainLogFilter, MessageIsBuiltOnlyWhenTheLevelIsEnabled) {
  const FilterCase& c = GetParam();
  CapturedDefaultLogger capture(c.logger_level);
  // Removes the logger that was just installed. The capture still owns its sink, so records()
  // works below, and its destructor still puts the earlier logger back.
  if (!c.has_default_logger) spdlog::set_default_logger(nullptr);
  int calls = 0;
  plain_log::log(c.record_level, "t", [&] {
    ++calls;
    return std::string("text");
  });
  // A message that is filtered out, or has no logger to go to, must cost no call at all.
  EXPECT_EQ(calls, c.built ? 1 : 0);
  EXPECT_EQ(capture.records().size(), c.built && c.has_default_logger ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlainLogFilter,
                         ::testing::Values(FilterCase{"Enabled", true, level::warn, level::warn, true},
                                           FilterCase{"BelowLevel", true, level::err, level::warn, false},
                                           FilterCase{"LoggerOff", true, level::off, level::critical, false},
                                           FilterCase{"NoDefaultLogger", false, level::trace, level::warn, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
