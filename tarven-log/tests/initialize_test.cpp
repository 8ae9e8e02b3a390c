// Each test case sets process logging up itself: run under ctest, every case has a
// process of its own.

#include "tarven_log/runtime/initialize.hpp"

#include <cstdlib>

#include <fmt/core.h>
#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include "recording_sink.hpp"
#include "tarven_log/log.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/plain_log.hpp"

namespace tarven_log::runtime {
namespace {

using tarven_log::testing::RecordingSink;

/// The controller of a successful `initialize(level)`; ends the test otherwise.
LogController& initialized(Level level) {
  auto outcome = initialize(level);
  if (!outcome) tarven_utils::fault(outcome.error().message());
  const auto* done = std::get_if<Initialized>(&outcome.value());
  if (done == nullptr) tarven_utils::fault("logging is owned by someone else");
  return done->controller;
}

std::vector<std::string> messages(const RecordingSink& sink) {
  std::vector<std::string> out;
  for (const auto& record : sink.records()) out.push_back(record.message);
  return out;
}

TEST(Initialize, SecondCallChangesOnlyTheBaseLevel) {
  unsetenv("TARVEN_LOG");
  EXPECT_EQ(controller(), nullptr);
  LogController& first = initialized(Level::Info);
  EXPECT_EQ(controller(), &first);
  auto sink = std::make_shared<RecordingSink>();
  const auto guard = first.register_sink(sink);
  TARVEN_LOG_DEBUG("tarven::test", "hidden");
  TARVEN_LOG_INFO("tarven::test", "shown");

  LogController& second = initialized(Level::Debug);
  EXPECT_EQ(&second, &first);
  EXPECT_EQ(second.base_level(), Level::Debug);
  TARVEN_LOG_DEBUG("tarven::test", "now shown");
  EXPECT_EQ(messages(*sink), (std::vector<std::string>{"shown", "now shown"}));
}

TEST(Initialize, BareLevelInTheEnvironmentOverridesTheBaseLevel) {
  setenv("TARVEN_LOG", "warn", 1);
  LogController& log = initialized(Level::Trace);
  auto sink = std::make_shared<RecordingSink>();
  const auto guard = log.register_sink(sink);
  TARVEN_LOG_INFO("tarven::test", "one");
  ASSERT_TRUE(log.set_base_level(Level::Trace).has_value());
  TARVEN_LOG_INFO("tarven::test", "two");
  initialized(Level::Debug);
  TARVEN_LOG_INFO("tarven::test", "three");
  TARVEN_LOG_WARN("tarven::test", "four");
  EXPECT_EQ(messages(*sink), (std::vector<std::string>{"four"}));
}

TEST(Initialize, FailedSetUpIsReportedOnEveryCall) {
  unsetenv("TARVEN_LOG");
  for (const Level level : {static_cast<Level>(9), Level::Info}) {
    const auto outcome = initialize(level);
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error().message(), "invalid base log level: invalid filter directive");
  }
  EXPECT_EQ(controller(), nullptr);
}

TEST(Initialize, RefusedBaseLevelKeepsTheCurrentOne) {
  unsetenv("TARVEN_LOG");
  LogController& log = initialized(Level::Warn);
  const auto outcome = initialize(static_cast<Level>(9));
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error().message(), "invalid base log level: invalid filter directive");
  EXPECT_EQ(log.base_level(), Level::Warn);
  EXPECT_EQ(controller(), &log);
}

TEST(Initialize, MacroEventsReachSinksWithTheirCallSite) {
  unsetenv("TARVEN_LOG");
  auto sink = std::make_shared<RecordingSink>();
  const auto guard = initialized(Level::Info).register_sink(sink);
  const int line = __LINE__ + 1;
  TARVEN_LOG_WARN_WITH("tarvensim::loader", ("path", "a.xml", "n", 2), "skipped {} meshes", 2);

  const auto records = sink->records();
  ASSERT_EQ(records.size(), 1u);
  const auto& record = records[0];
  EXPECT_EQ(record.level, Level::Warn);
  EXPECT_EQ(record.target, "tarvensim::loader");
  EXPECT_EQ(record.name, fmt::format("event {}:{}", __FILE__, line));
  EXPECT_EQ(record.message, "skipped 2 meshes");
  EXPECT_EQ(record.fields, "path = \"a.xml\" n = 2");
  EXPECT_EQ(record.module_path, "tarvensim::loader");
  EXPECT_EQ(record.file, __FILE__);
  EXPECT_EQ(record.line, static_cast<std::uint32_t>(line));
}

TEST(Initialize, PlainSpdlogRecordsReachSinksWithTheLoggerNameAsTarget) {
  unsetenv("TARVEN_LOG");
  auto sink = std::make_shared<RecordingSink>();
  const auto guard = initialized(Level::Info).register_sink(sink);
  const auto& bridge_sinks = spdlog::default_logger()->sinks();
  spdlog::logger plain("plain::target", bridge_sinks.begin(), bridge_sinks.end());
  plain.set_level(spdlog::level::trace);
  plain.log(spdlog::source_loc{"plain.cpp", 7, "f"}, spdlog::level::warn, "value {}", 3);
  plain.debug("filtered out by the base level");
  spdlog::critical("default {}", 1);
  tarven_utils::plain_log::log(spdlog::level::info, "plain::helper", [] { return std::string("via helper"); });

  const auto records = sink->records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].target, "plain::target");
  EXPECT_EQ(records[0].level, Level::Warn);
  EXPECT_EQ(records[0].message, "value 3");
  EXPECT_EQ(records[0].fields, "");
  EXPECT_EQ(records[0].file, "plain.cpp");
  EXPECT_EQ(records[0].line, 7u);
  EXPECT_EQ(records[1].target, "");
  EXPECT_EQ(records[1].level, Level::Error);
  EXPECT_EQ(records[1].message, "default 1");
  EXPECT_EQ(records[1].file, std::nullopt);
  EXPECT_EQ(records[2].target, "plain::helper");
  EXPECT_EQ(records[2].message, "via helper");
}

/// Logs an event of its own while it receives "outer".
class LoggingSink : public RecordingSink {
public:
  void on_record(const sink::LogRecord& record) override {
    RecordingSink::on_record(record);
    if (record.message == "outer") TARVEN_LOG_INFO("inner::target", "inner");
  }
};

TEST(Initialize, EventFromInsideASinkReachesOnlyTheConsole) {
  unsetenv("TARVEN_LOG");
  auto sink = std::make_shared<LoggingSink>();
  const auto guard = initialized(Level::Info).register_sink(sink);
  ::testing::internal::CaptureStderr();
  TARVEN_LOG_INFO("outer::target", "outer");
  const std::string console = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(messages(*sink), (std::vector<std::string>{"outer"}));
  const auto inner = console.find("inner::target: inner\n");
  const auto outer = console.find("outer::target: outer\n");
  ASSERT_NE(inner, std::string::npos) << console;
  ASSERT_NE(outer, std::string::npos) << console;
  EXPECT_LT(inner, outer);  // sinks run before the console writes their event
}

TEST(LogController, ReportsAReloadFailureOnceTheSubscriberIsGone) {
  auto slot = std::make_shared<filter::ReloadableFilter>(filter::Filter());
  LogController log({}, slot, sink::SinkRouter(), Level::Info);
  ASSERT_TRUE(log.set_base_level(Level::Debug).has_value());
  slot.reset();
  const auto failed = log.set_base_level(Level::Trace);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message(), "failed to reload process log filter: the subscriber no longer exists");
  EXPECT_EQ(log.base_level(), Level::Debug);
}

}  // namespace
}  // namespace tarven_log::runtime
