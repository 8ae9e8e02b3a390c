#include "tarven_log/sink/log_record.hpp"

#include <gtest/gtest.h>

namespace tarven_log::sink {
namespace {

const Metadata METADATA{
    .name = "event sim.cpp:12",
    .target = "tarvensim::sim",
    .level = Level::Warn,
    .module_path = "tarvensim::sim",
    .file = "sim.cpp",
    .line = 12,
};

TEST(LogRecordFromEvent, SplitsTheMessageFromTheOtherFields) {
  const auto before = std::chrono::system_clock::now();
  const LogRecord record = LogRecord::from_event(Event(METADATA, fields("stepped 3 worlds", "a", 1, "b", "x")));
  EXPECT_EQ(record.message, "stepped 3 worlds");
  EXPECT_EQ(record.fields, "a = 1 b = \"x\"");
  EXPECT_EQ(record.level, Level::Warn);
  EXPECT_EQ(record.target, "tarvensim::sim");
  EXPECT_EQ(record.name, "event sim.cpp:12");
  EXPECT_EQ(record.module_path, "tarvensim::sim");
  EXPECT_EQ(record.file, "sim.cpp");
  EXPECT_EQ(record.line, 12u);
  EXPECT_GE(record.timestamp, before);
}

TEST(LogRecordFromEvent, TakesEveryValueInItsDebugForm) {
  const LogRecord record = LogRecord::from_event(
      Event(METADATA, fields("", "f", 1.0f, "n", -3, "ok", true, "text", "q\"\n", "maybe", std::optional<int>())));
  EXPECT_EQ(record.message, "");
  EXPECT_EQ(record.fields, "f = 1.0 n = -3 ok = true text = \"q\\\"\\n\" maybe = None");
}

TEST(LogRecordFromEvent, HasAnEmptyMessageWithoutAMessageField) {
  const LogRecord record = LogRecord::from_event(Event(METADATA, {field("a", 1)}));
  EXPECT_EQ(record.message, "");
  EXPECT_EQ(record.fields, "a = 1");
}

TEST(LogRecordSynthetic, CarriesOnlyLevelTargetAndMessage) {
  const LogRecord record = LogRecord::synthetic(Level::Info, "velkora_editor::log", "scene saved");
  EXPECT_EQ(record.level, Level::Info);
  EXPECT_EQ(record.target, "velkora_editor::log");
  EXPECT_EQ(record.name, "tarven.synthetic");
  EXPECT_EQ(record.message, "scene saved");
  EXPECT_EQ(record.fields, "");
  EXPECT_EQ(record.module_path, std::nullopt);
  EXPECT_EQ(record.file, std::nullopt);
  EXPECT_EQ(record.line, std::nullopt);
}

}  // namespace
}  // namespace tarven_log::sink
