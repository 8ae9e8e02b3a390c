// The real render service, headless on lavapipe, driven through its channels by probe
// commands that report what the service world looked like when they were applied.

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app_framework/app/frame_count.hpp"
#include "app_framework/app/frame_time_diagnostics.hpp"
#include "gpu_ext/extension.hpp"
#include "support/export_data.hpp"
#include "support/probe_command.hpp"
#include "support/service_script.hpp"
#include "tarven_log_testing/log_capture.hpp"
#include "tarven_render/service/start_inner.hpp"

namespace tarven_render::test {
namespace {

namespace af = app_framework;
using namespace std::chrono_literals;
using platform::desktop::DesktopRunner;


/// Where and when the service applied a probe.
struct Seen {
  std::uint32_t frame = 0;
  std::thread::id thread;
};

// Runs inside the service when the probe command is applied, so the thread id is the service's and
// not the test's.
Seen seen(af::ecs::World& world) { return {world.resource<af::app::FrameCount>().value, std::this_thread::get_id()}; }

/// A headless service on its own thread, as `RenderApp::start` starts it.
struct HeadlessService {
  // The service end of the channels is moved to the runner; the test keeps the client ends in
  // `channels`.
  explicit HeadlessService(options::AppOptions options = headless_options())
      : runner(DesktopRunner::start(service::start_inner, std::move(channels.service), std::move(options))) {}

  // Queues a probe without waiting, so a test can send several before reading an answer. The
  // explicit move is needed because a structured binding is not moved implicitly on return.
  tarven_utils::channel::OneshotReceiver<Seen> send_probe() {
    auto [request, answer] = probe_frame<Seen>(seen);
    EXPECT_TRUE(channels.requests.send(std::move(request)));
    return std::move(answer);
  }

  // Must stay declared before runner: members are initialised in declaration order, and the
  // runner's initialiser moves channels.service out. On destruction the order is reversed, so the
  // runner goes while the client's channel ends still exist.
  Channels channels = make_channels();
  std::unique_ptr<DesktopRunner> runner;
};

TEST(HeadlessService, TakesOneRequestPerFrameInSendOrderOnItsOwnThread) {
  HeadlessService service;
  std::vector<tarven_utils::channel::OneshotReceiver<Seen>> answers;
  // All four are sent before the first answer is read, so several can be waiting at once; strictly
  // rising frame numbers then show that a frame takes only one.
  for (int i = 0; i < 4; ++i) answers.push_back(service.send_probe());
  std::vector<Seen> seen_at;
  for (auto& answer : answers) {
    auto got = answer.recv_timeout(kServiceLimit);
    ASSERT_TRUE(got);
    seen_at.push_back(*got);
  }
  for (std::size_t i = 0; i < seen_at.size(); ++i) {
    EXPECT_NE(seen_at[i].thread, std::this_thread::get_id());
    if (i > 0) {
      EXPECT_GT(seen_at[i].frame, seen_at[i - 1].frame) << "request " << i << " in a later frame";
    }
  }
  EXPECT_EQ(service.channels.events.try_recv().error(), tarven_utils::channel::TryRecvError::Empty) << "no input events headless";
  service.runner->stop(service.channels.requests);
  EXPECT_TRUE(service.runner->is_finished());
}

/// A command that fails through the world's error handler, as a command whose effect
/// cannot be had reports.
struct FailingCommand final : command::SyncCommand {
  void apply(af::ecs::World& world) && override { world.report_error("failing_probe", "nothing to do it on"); }
};

TEST(HeadlessService, AFailedCommandIsLoggedUnderItsNameAndTheFrameGoesOn) {
  // Declared before the service, so it is in place when the service starts and outlives it.
  tarven_log_testing::LogCapture log;
  HeadlessService service;
  auto [request, answer] = probe_frame<Seen>(seen);
  auto& frame = std::get<client::ClientRequest::Sync>(request.value).frame;
  // The failing command goes ahead of the probe, so the probe's answer shows that the rest of the
  // frame still ran.
  frame.commands.insert(frame.commands.begin(), std::make_unique<FailingCommand>());
  ASSERT_TRUE(service.channels.requests.send(std::move(request)));
  EXPECT_TRUE(answer.recv_timeout(kServiceLimit)) << "the command after the failed one applied";
  service.runner->stop(service.channels.requests);
  EXPECT_NE(log.text().find("|error|failing_probe failed: nothing to do it on"), std::string::npos) << log.text();
}

TEST(HeadlessService, ProbePlacedExportDataGoesOutOnceAsTheInitMessage) {
  HeadlessService service;
  auto [request, placed] = probe_frame<bool>([](af::ecs::World& world) {
    // The export data has to be in the service's world, so it goes in through a probe that the
    // service applies itself.
    world.insert_resource(one_export_buffer());
    return true;
  });
  ASSERT_TRUE(service.channels.requests.send(std::move(request)));
  ASSERT_TRUE(placed.recv_timeout(kServiceLimit));
  auto message = service.channels.init.recv_timeout(kServiceLimit);
  ASSERT_TRUE(message);
  ASSERT_EQ(message->buffers->size(), 1u);
  EXPECT_EQ((*message->buffers)[0].size, 48u);
  // Later frames have the same data and send nothing more.
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(service.send_probe().recv_timeout(kServiceLimit));
  // Two answered probes mean that two more frames have taken requests, which gives a repeated
  // message the chance to appear.
  EXPECT_EQ(service.channels.init.try_recv().error(), tarven_utils::channel::TryRecvError::Empty);
  service.runner->stop(service.channels.requests);
}

TEST(HeadlessService, SendsToAGoneClientAreDroppedAndTheServiceGoesOn) {
  HeadlessService service;
  // Assigning ends from new channels destroys the client's receivers, so the service's later sends
  // have nobody to reach. The request sender stays, which keeps the probes working.
  service.channels.events = make_channels().events;
  service.channels.init = make_channels().init;
  auto [request, placed] = probe_frame<bool>([](af::ecs::World& world) {
    world.insert_resource(one_export_buffer());
    return true;
  });
  ASSERT_TRUE(service.channels.requests.send(std::move(request)));
  ASSERT_TRUE(placed.recv_timeout(kServiceLimit));
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(service.send_probe().recv_timeout(kServiceLimit));
  EXPECT_FALSE(service.runner->is_finished());
  service.runner->stop(service.channels.requests);
  EXPECT_TRUE(service.runner->is_finished());
}

TEST(HeadlessService, ExitEndsTheService) {
  HeadlessService service;
  ASSERT_TRUE(service.send_probe().recv_timeout(kServiceLimit)) << "the service is up";
  ASSERT_TRUE(service.channels.requests.send(client::ClientRequest{client::ClientRequest::Exit{}}));
  EXPECT_TRUE(ends_within(*service.runner, kServiceLimit));
  // Stopping must also work after the service has ended on its own, when nothing takes requests
  // any more.
  EXPECT_NO_THROW(service.runner->stop(service.channels.requests));
}

// The shell brings frame-time diagnostics of its own: the service adds nothing twice.
TEST(HeadlessService, WithRenderDiagnosticsItRunsAndMeasuresItsFrames) {
  options::AppOptions options = headless_options();
  options.render_diagnostics = true;
  HeadlessService service(options);
  // A missing store, a missing diagnostic and one without a value yet all count as not measured,
  // so the probe can run in the first frames without failing.
  const auto measured = [](af::ecs::World& world) {
    const auto* store = world.get_resource<af::app::DiagnosticsStore>();
    const auto* frame_time = store ? store->get(af::app::kFrameTime) : nullptr;
    return frame_time && frame_time->value().has_value();
  };
  bool seen_measured = false;
  for (int frame = 0; frame < 10 && !seen_measured; ++frame) {
    auto [request, answer] = probe_frame<bool>(measured);
    ASSERT_TRUE(service.channels.requests.send(std::move(request)));
    auto got = answer.recv_timeout(kServiceLimit);
    ASSERT_TRUE(got);
    seen_measured = *got;
  }
  EXPECT_TRUE(seen_measured) << "frame times are recorded once the clock runs";
  service.runner->stop(service.channels.requests);
  EXPECT_TRUE(service.runner->is_finished());
}

TEST(HeadlessService, WhenItsClientIsGoneItAnswersTheQueuedRequestsInOrderThenEnds) {
  HeadlessService service;
  // Both probes must be queued before the sender is dropped. Their answers come over one-shot
  // channels held by the test, so they can still arrive after the request channel has closed.
  auto first = service.send_probe();
  auto second = service.send_probe();
  service.channels.requests = make_channels().requests;  // the client's request sender is dropped
  auto first_seen = first.recv_timeout(kServiceLimit);
  auto second_seen = second.recv_timeout(kServiceLimit);
  ASSERT_TRUE(first_seen);
  ASSERT_TRUE(second_seen);
  EXPECT_LT(first_seen->frame, second_seen->frame);
  // No Exit was sent and stop was not called: the closed request channel alone ends the service.
  EXPECT_TRUE(ends_within(*service.runner, kServiceLimit)) << "a headless service has no window to close";
}

}  // namespace
}  // namespace tarven_render::test
