#include "tarven_log/sink/sink_router.hpp"

#include <gtest/gtest.h>

#include "recording_sink.hpp"
#include "tarven_utils/fault.hpp"

namespace tarven_log::sink {
namespace {

using tarven_log::testing::RecordingSink;

const Metadata METADATA{.name = "event", .target = "t", .level = Level::Info};

void deliver(SinkRouter& router, std::string message) {
  router.on_event(Event(METADATA, fields(std::move(message))));
}

/// Remembers the address of every record, to see that sinks share one.
class AddressSink : public LogSink {
public:
  void on_record(const LogRecord& record) override { seen.push_back(&record); }
  std::vector<const LogRecord*> seen;
};

TEST(SinkRouter, HandsOneSharedRecordToEverySink) {
  SinkRouter router;
  auto first = std::make_shared<AddressSink>();
  auto second = std::make_shared<AddressSink>();
  const SinkGuard first_guard = router.register_sink(first);
  const SinkGuard second_guard = router.register_sink(second);
  deliver(router, "hello");
  ASSERT_EQ(first->seen.size(), 1u);
  ASSERT_EQ(second->seen.size(), 1u);
  EXPECT_EQ(first->seen[0], second->seen[0]);
}

TEST(SinkGuard, UnregistersWhenDestroyedOrMovedOver) {
  SinkRouter router;
  auto sink = std::make_shared<RecordingSink>();
  auto other = std::make_shared<RecordingSink>();
  {
    SinkGuard guard = router.register_sink(sink);
    deliver(router, "one");
    SinkGuard moved = std::move(guard);  // the moved-from guard unregisters nothing
    deliver(router, "two");
    moved = router.register_sink(other);  // the old registration ends here
    deliver(router, "three");
  }
  deliver(router, "four");
  EXPECT_EQ(sink->records().size(), 2u);
  ASSERT_EQ(other->records().size(), 1u);
  EXPECT_EQ(other->records()[0].message, "three");
}

TEST(SinkGuard, DoesNothingOnceTheRegistryIsGone) {
  auto sink = std::make_shared<RecordingSink>();
  std::weak_ptr<RecordingSink> watched = sink;
  std::optional<SinkGuard> guard;
  {
    SinkRouter router;
    guard.emplace(router.register_sink(std::move(sink)));
  }
  EXPECT_TRUE(watched.expired());  // the registry released its sinks
  guard.reset();
}

/// Unregisters itself from inside its first call.
class OneShotSink : public LogSink {
public:
  void on_record(const LogRecord&) override {
    ++calls;
    guard.reset();
  }
  int calls = 0;
  std::optional<SinkGuard> guard;
};

TEST(SinkRouter, LetsASinkUnregisterFromInsideItsCall) {
  SinkRouter router;
  auto sink = std::make_shared<OneShotSink>();
  sink->guard.emplace(router.register_sink(sink));
  deliver(router, "one");
  deliver(router, "two");
  EXPECT_EQ(sink->calls, 1);
}

class FailingSink : public LogSink {
public:
  void on_record(const LogRecord&) override { tarven_utils::fault("sink broke"); }
};

class ThrowingIntSink : public LogSink {
public:
  void on_record(const LogRecord&) override { throw 7; }
};

TEST(SinkRouter, SwallowsSinkFailuresAndReportsTheFirstOnceForTheProcess) {
  SinkRouter router;
  SinkRouter other_router;
  auto recording = std::make_shared<RecordingSink>();
  const SinkGuard failing_guard = router.register_sink(std::make_shared<FailingSink>());
  const SinkGuard throwing_guard = other_router.register_sink(std::make_shared<ThrowingIntSink>());
  const SinkGuard recording_guard = router.register_sink(recording);

  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 3; ++i) deliver(router, "event");
  deliver(other_router, "event");
  const std::string err = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(err, "tarven-log suppressed a panic from a LogSink callback\n");
  EXPECT_EQ(recording->records().size(), 3u);
}

}  // namespace
}  // namespace tarven_log::sink
