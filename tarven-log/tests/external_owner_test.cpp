// Hosts that own logging before `initialize`. Each test case needs a process of its
// own, as ctest runs them.

#include <sstream>

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include "tarven_log/log.hpp"
#include "tarven_log/runtime/initialize.hpp"
#include "tarven_log/subscriber.hpp"

namespace tarven_log::runtime {
namespace {

// The two levels differ so that the second call shows the stored outcome is returned again,
// whatever level is asked for. A failed ASSERT here leaves only this helper, not the calling test.
void expect_external_every_time(ExternalOwner owner) {
  for (const Level level : {Level::Info, Level::Trace}) {
    const auto outcome = initialize(level);
    ASSERT_TRUE(outcome.has_value()) << outcome.error().message();
    const auto* external = std::get_if<External>(&outcome.value());
    ASSERT_NE(external, nullptr);
    EXPECT_EQ(debug(external->owner), debug(owner));
  }
  // With an outside owner there is no controller, so neither the base level nor sinks can be
  // changed through one.
  EXPECT_EQ(controller(), nullptr);
}

/// A host's own subscriber: keeps "target|message" of every event at INFO or above.
class HostSubscriber : public Subscriber {
public:
  // Levels rise with severity, so Debug and Trace are turned away.
  bool enabled(const Metadata& metadata) const override { return metadata.level >= Level::Info; }
  void event(const Event& event) override {
    seen.push_back(std::string(event.metadata().target) + "|" + format_fields(event));
  }
  std::vector<std::string> seen;
};

TEST(ExternalSubscriber, IsReportedEveryTimeAndGetsTheBridgedRecords) {
  auto host = std::make_shared<HostSubscriber>();
  // Has to come before the first initialize, which would otherwise install its own stack as the
  // default.
  ASSERT_TRUE(set_global_default(host).has_value());
  expect_external_every_time(ExternalOwner::Subscriber);
  // A second default is refused even after initialize, and the host's stays in place, as the
  // events below show.
  EXPECT_EQ(set_global_default(std::make_shared<HostSubscriber>()).error().message(),
            "a process-wide default subscriber has already been set");

  TARVEN_LOG_INFO_WITH("tarven::test", ("a", 1), "facade {}", 1);
  TARVEN_LOG_DEBUG("tarven::test", "below the host's level");
  // initialize installs the bridge before it finds the host's subscriber, so the default logger's
  // sinks are the bridge's by now. A plain spdlog logger built on them sends its records the same
  // way, with its name as the target.
  const auto& bridge_sinks = spdlog::default_logger()->sinks();
  spdlog::logger("plain::target", bridge_sinks.begin(), bridge_sinks.end()).warn("plain {}", 2);
  // Comparing the whole list also shows that the DEBUG event was dropped and that nothing arrived
  // twice.
  EXPECT_EQ(host->seen, (std::vector<std::string>{"tarven::test|facade 1 a=1", "plain::target|plain 2"}));
}

struct HostLogger {
  const char* name;
  bool replaced;  // false: the host set no default logger at all

  friend void PrintTo(const HostLogger& host, std::ostream* os) { *os << host.name; }
};

class ExternalLogger : public ::testing::TestWithParam<HostLogger> {};

// When the host owns the logger, facade events go out through spdlog's default logger, if there is
// one.
TEST_P(ExternalLogger, IsReportedEveryTimeAndGetsTheFacadeEvents) {
  std::ostringstream out;
  if (GetParam().replaced) {
    // A new spdlog logger starts at info, which is what drops the DEBUG event below.
    auto host = std::make_shared<spdlog::logger>("host", std::make_shared<spdlog::sinks::ostream_sink_mt>(out));
    host->set_pattern("%n|%l|%v");
    spdlog::set_default_logger(host);
  } else {
    // Having no default logger also counts as the host's choice: initialize reports Logger, and
    // the facade calls must do nothing instead of using the null pointer.
    spdlog::set_default_logger(nullptr);
  }
  expect_external_every_time(ExternalOwner::Logger);

  TARVEN_LOG_WARN_WITH("tarven::test", ("a", 2), "hi {}", 1);
  TARVEN_LOG_DEBUG("tarven::test", "below the host's level");
  // The name column shows the event's target, not "host", and "warning" is spdlog's own name for
  // the level.
  EXPECT_EQ(out.str(), GetParam().replaced ? "tarven::test|warning|hi 1 a=2\n" : "");
}

// The generator names the cases Replaced and None, so each can be picked by name for a process of
// its own.
INSTANTIATE_TEST_SUITE_P(Hosts, ExternalLogger,
                         ::testing::Values(HostLogger{"Replaced", true}, HostLogger{"None", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarven_log::runtime
