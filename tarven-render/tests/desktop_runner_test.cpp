/*
 * Starts a DesktopRunner on scripted services and checks how its thread ends: by an Exit request,
 * by itself, by a fault, or by dropping the runner. A script runs on the runner's thread with the
 * service's end of the channels, while the test keeps the request sender and passes it to stop.
 * Promises hold a script at a chosen point, so the test decides when the service may go on, and
 * the trace tells which thread ran it and whether it returned. A held script must be released
 * before its runner is dropped, because the drop joins the thread.
 */
#include "tarven_render/platform/desktop/desktop_runner.hpp"

#include <chrono>
#include <cstdio>
#include <future>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "support/service_script.hpp"
#include "tarven_log_testing/log_capture.hpp"
#include "tarven_utils/fault.hpp"

namespace tarven_render::test {
namespace {

using namespace std::chrono_literals;
using platform::desktop::DesktopRunner;
using Clock = std::chrono::steady_clock;


bool holds_closed(const client::RenderError& error) {
  return std::holds_alternative<client::RenderError::Closed>(error.value);
}

// The search goes on one character past the last match, so overlapping matches count too: "aa" is
// found twice in "aaa".
std::size_t count(const std::string& text, const std::string& line) {
  std::size_t n = 0;
  for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
  return n;
}

/// A headless service that ran `script` on its thread and has ended.
struct EndedService {
  // Hands channels.service to the runner and then waits for the thread to end, so a test body
  // starts with a service that is already over.
  explicit EndedService(std::function<void(client::ServiceChannels&)> script)
      : runner(DesktopRunner::start(scripted_service(std::make_shared<ServiceTrace>(), std::move(script)),
                                    std::move(channels.service), headless_options())) {
    EXPECT_TRUE(ends_within(*runner, kServiceLimit));
  }
  // Must stay declared before runner: members are initialised in declaration order, and runner's
  // initialiser moves channels.service. Destruction runs the other way, so the runner goes while
  // the channels still exist.
  Channels channels = make_channels();
  std::unique_ptr<DesktopRunner> runner;
};

TEST(DesktopRunnerThreadMode, RunsTheServiceOnItsOwnThreadAndReturnsWithoutWaitingForIt) {
  auto trace = std::make_shared<ServiceTrace>();
  Channels channels = make_channels();
  std::promise<void> release;
  // share() turns the future into one that can be copied, so the closure that holds it can be
  // copied too.
  auto runner = DesktopRunner::start(scripted_service(trace,
                                                      [held = release.get_future().share()](client::ServiceChannels& c) {
                                                        held.wait();
                                                        serve_until_exit(c);
                                                      }),
                                     std::move(channels.service), headless_options());
  // Returned while the service is held: start waits for nothing the service does.
  EXPECT_NE(trace->ran_on.get_future().get(), std::this_thread::get_id());
  // The script is still blocked on held, so the runner must not report an end yet.
  EXPECT_FALSE(runner->is_finished());
  release.set_value();
  runner->stop(channels.requests);
  EXPECT_TRUE(runner->is_finished());
  EXPECT_TRUE(trace->returned);
}

TEST(DesktopRunnerThreadMode, WithoutADispatcherAWindowedServiceRunsOnItsOwnThreadToo) {
  auto trace = std::make_shared<ServiceTrace>();
  Channels channels = make_channels();
  auto runner = DesktopRunner::start(scripted_service(trace, serve_until_exit), std::move(channels.service),
                                     headless_options(false));
  EXPECT_NE(trace->ran_on.get_future().get(), std::this_thread::get_id());
  runner->stop(channels.requests);
  EXPECT_TRUE(runner->is_finished());
}

TEST(DesktopRunnerStop, AServiceThatHonoursExitIsJoinedAndTheStopLogged) {
  auto trace = std::make_shared<ServiceTrace>();
  Channels channels = make_channels();
  auto runner = DesktopRunner::start(scripted_service(trace, serve_until_exit), std::move(channels.service), headless_options());
  tarven_log_testing::LogCapture log;
  runner->stop(channels.requests);
  EXPECT_TRUE(runner->is_finished());
  EXPECT_NE(log.text().find("|info|Stopping render app..."), std::string::npos) << log.text();
  EXPECT_NE(log.text().find("|info|Render app stopped."), std::string::npos) << log.text();
}

TEST(DesktopRunnerStop, AnEndedServiceIsOnlyJoinedWithoutSendingExit) {
  EndedService ended([](client::ServiceChannels&) {});
  auto& runner = ended.runner;
  auto& channels = ended.channels;
  tarven_log_testing::LogCapture log;
  const auto asked = Clock::now();
  runner->stop(channels.requests);
  // The second call shows that stop may be repeated after the thread has been joined.
  runner->stop(channels.requests);
  std::printf("both stops returned in %.3f s\n", std::chrono::duration<double>(Clock::now() - asked).count());
  // Neither stop sent Exit nor waited for the service: that would have begun with the log.
  EXPECT_EQ(log.text().find("Stopping render app"), std::string::npos) << log.text();
  // The service's end of the channel went away with the ended service, and the sender notices.
  EXPECT_TRUE(channels.requests.is_disconnected());
}

/// The fault text of `stop`, or empty when it returned.
std::string stop_fault(DesktopRunner& runner, tarven_utils::channel::Sender<client::ClientRequest>& requests) {
  try {
    runner.stop(requests);
  } catch (const tarven_utils::Fault& fault) {
    return fault.message();
  }
  return {};
}

TEST(DesktopRunnerStop, AServiceThatNeverTakesExitFaultsNamingTheWaitAndKeepsItsThread) {
  auto trace = std::make_shared<ServiceTrace>();
  Channels channels = make_channels();
  std::promise<void> release;
  // The 1500 ms limit is the "1.5 s" in the fault text below; the script never reads its channel,
  // so the whole limit runs out.
  auto runner = DesktopRunner::start(
      scripted_service(trace, [held = release.get_future().share()](client::ServiceChannels&) { held.wait(); }),
      std::move(channels.service), headless_options(), 1500ms);
  // Two requests fill the channel: Exit finds no slot.
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(channels.requests.send(client::ClientRequest{client::ClientRequest::Exit{}}));
  tarven_log_testing::LogCapture log;
  EXPECT_EQ(stop_fault(*runner, channels.requests), "the render service took no exit request within 1.5 s");
  EXPECT_EQ(count(log.text(), "|error|Failed to stop render app"), 1u) << log.text();
  // A failed stop leaves the thread with the runner, so it can still be joined later.
  EXPECT_FALSE(runner->is_finished());
  EXPECT_EQ(channels.requests.len(), 2u) << "the Exit that found no slot was dropped";

  release.set_value();
  // A later stop finds the service ended (its queued requests never read) and joins it.
  runner->stop(channels.requests);
  EXPECT_TRUE(runner->is_finished());
  EXPECT_TRUE(trace->returned);
}

TEST(DesktopRunnerStop, AnInterruptGivesTheWaitUpAndKeepsTheThreadForALaterStop) {
  auto trace = std::make_shared<ServiceTrace>();
  Channels channels = make_channels();
  std::promise<void> release;
  auto runner = DesktopRunner::start(
      scripted_service(trace, [held = release.get_future().share()](client::ServiceChannels&) { held.wait(); }),
      std::move(channels.service), headless_options());
  int asked = 0;
  const auto asked_at = Clock::now();
  // Given up by the interrupt (false), not by the stop limit, which faults.
  EXPECT_FALSE(runner->stop(channels.requests, [&asked] { return ++asked == 2; }));
  EXPECT_EQ(asked, 2) << "the wait ends at the check that reports the interrupt";
  std::printf("the interrupted stop returned in %.3f s\n", std::chrono::duration<double>(Clock::now() - asked_at).count());
  EXPECT_FALSE(runner->is_finished());
  release.set_value();
  EXPECT_TRUE(runner->stop(channels.requests));
  EXPECT_TRUE(runner->is_finished());
  EXPECT_TRUE(trace->returned);
}

TEST(DesktopRunnerStop, AServiceThatTakesExitButDoesNotEndFaultsNamingTheWait) {
  auto trace = std::make_shared<ServiceTrace>();
  Channels channels = make_channels();
  std::promise<void> release;
  auto runner = DesktopRunner::start(scripted_service(trace,
                                                      [held = release.get_future().share()](client::ServiceChannels& c) {
                                                        // The script takes Exit and then blocks, which moves
                                                        // the wait from handing over the request to the end
                                                        // of the thread; the fault text differs accordingly.
                                                        serve_until_exit(c);
                                                        held.wait();
                                                      }),
                                     std::move(channels.service), headless_options(), 1500ms);
  tarven_log_testing::LogCapture log;
  EXPECT_EQ(stop_fault(*runner, channels.requests), "the render service did not end within 1.5 s of its exit request");
  EXPECT_EQ(count(log.text(), "|error|Failed to stop render app"), 1u) << log.text();
  EXPECT_FALSE(runner->is_finished());
  // Has to come before the reset: the drop joins the thread, which would otherwise wait on held
  // forever.
  release.set_value();
  // Dropping the runner joins the thread: the service has returned once it is gone.
  runner.reset();
  EXPECT_TRUE(trace->returned);
}

TEST(DesktopRunnerStop, AStopArrivingMidFrameWaitsForTheFrameAndJoinsTheThread) {
  // The service is in a frame that lasts past the notice when Exit comes.
  auto trace = std::make_shared<ServiceTrace>();
  Channels channels = make_channels();
  auto [started_sender, started] = tarven_utils::channel::unbounded<int>();
  auto runner = DesktopRunner::start(scripted_service(trace,
                                                      [started_sender](client::ServiceChannels& c) {
                                                        (void)started_sender.send(0);
                                                        std::this_thread::sleep_for(1200ms);
                                                        serve_until_exit(c);
                                                      }),
                                     std::move(channels.service), headless_options());
  // Waits until the script is running, so the stop comes during the sleep and not before the
  // service began.
  ASSERT_TRUE(started.recv_timeout(kServiceLimit));
  tarven_log_testing::LogCapture log;
  runner->stop(channels.requests);
  EXPECT_TRUE(runner->is_finished());
  EXPECT_TRUE(trace->returned);
  // The error line is a notice and not the outcome: the stop goes on waiting, the service takes
  // Exit after its 1.2 s sleep, and the success line follows.
  EXPECT_EQ(count(log.text(), "|error|Failed to stop render app"), 1u) << log.text();
  EXPECT_EQ(count(log.text(), "|info|Render app stopped."), 1u) << log.text();
}

TEST(DesktopRunnerFaults, AServiceFaultIsRethrownOnceByTheJoinThenClosed) {
  EndedService ended([](client::ServiceChannels&) { tarven_utils::fault("service broke"); });
  auto& runner = ended.runner;
  auto& channels = ended.channels;
  try {
    (void)runner->handle_request_disconnect();
    ADD_FAILURE() << "the fault was not rethrown";
  } catch (const tarven_utils::Fault& fault) {
    EXPECT_STREQ(fault.what(), "service broke");
  }
  // The first call handed the fault out, so the second has nothing left to rethrow and reports
  // Closed; the stop below does not throw either.
  EXPECT_TRUE(holds_closed(runner->handle_request_disconnect()));
  runner->stop(channels.requests);
  EXPECT_TRUE(runner->is_finished());
}

TEST(DesktopRunnerFaults, StopRethrowsTheFaultOfAnEndedService) {
  EndedService ended([](client::ServiceChannels&) { throw std::runtime_error("out of order"); });
  auto& runner = ended.runner;
  auto& channels = ended.channels;
  // The exception reaches the caller of stop from the service's thread; the first stop uses it up,
  // so the next returns normally.
  EXPECT_THROW(runner->stop(channels.requests), std::runtime_error);
  EXPECT_NO_THROW(runner->stop(channels.requests));
}

TEST(DesktopRunnerDrop, DroppingARunnerWaitsForARunningServiceAndLogsAFaultedOne) {
  {
    auto trace = std::make_shared<ServiceTrace>();
    Channels channels = make_channels();
    auto runner = DesktopRunner::start(scripted_service(trace,
                                                        [](client::ServiceChannels&) {
                                                          // The sleep keeps the thread busy while the runner
                                                          // is dropped; without a join, returned would still
                                                          // be false.
                                                          std::this_thread::sleep_for(200ms);
                                                        }),
                                       std::move(channels.service), headless_options());
    runner.reset();
    EXPECT_TRUE(trace->returned) << "the drop returned before the service's thread ended";
  }

  EndedService ended([](client::ServiceChannels&) { tarven_utils::fault("gone wrong"); });
  // Capturing starts after the service has ended, so the error line must come from the drop and
  // not from the service's thread.
  tarven_log_testing::LogCapture log;
  // A destructor cannot pass the fault on to a caller, so the log is where it shows.
  EXPECT_NO_THROW(ended.runner.reset());
  EXPECT_NE(log.text().find("|error|Render service ended with a fault: gone wrong"), std::string::npos) << log.text();
}

}  // namespace
}  // namespace tarven_render::test
