/*
 * Runs a RenderApp against scripted services: the function passed to start plays the service on
 * its own thread, while the test acts as the client. Frames, launches and Exit travel through the
 * request channel; events and the export buffer list come back through channels of their own. The
 * request channel holds two frames the service has not taken, and many tests rest on that limit,
 * on who holds which channel end and on when it is dropped. Waits for the service are bounded
 * where a stuck one could hang the test, and small side channels tell the test how far the service
 * has got.
 */
#include "tarven_render/client/render_app.hpp"

#include <chrono>
#include <cstdio>
#include <future>

#include <gtest/gtest.h>

#include "support/models.hpp"
#include "support/recorded_commands.hpp"
#include "support/scripted_service.hpp"
#include "support/service_script.hpp"
#include "tarven_log_testing/log_capture.hpp"
#include "tarven_render/gizmos/gizmos_commands.hpp"
#include "tarven_render/input/input.hpp"
#include "tarven_render/load_model/export_buffers.hpp"
#include "tarven_render/load_model/texture_name_handles.hpp"
#include "tarven_render/render/display_group_state.hpp"
#include "tarven_render/transform/pending_sync_data.hpp"
#include "tarven_utils/fault.hpp"

namespace tarven_render::client {
namespace {

using namespace std::chrono_literals;
using app_framework::input::KeyCode;
using tarven_utils::channel::Clock;
using Frames = std::vector<std::vector<std::string>>;
using options::AppOptions;
using testing::serve;
using test::serve_until_exit;

// Long enough that a send that should be blocked would have returned by then.
constexpr auto kSettle = 200ms;

// An inline model with one geom, just enough for a launch. `repeat` is passed on unchanged, and
// the batch test gives two different counts to tell its launches apart.
load_model::RenderLaunchSettings one_sphere(std::size_t repeat = 1) {
  return {std::nullopt,
          test::model_from_mjcf(R"(<mujoco><worldbody><geom type="sphere" size="0.1"/></worldbody></mujoco>)"), repeat,
          {}};
}

AppOptions headless() {
  AppOptions options;
  options.headless = true;
  return options;
}

/// A client whose service serves every request and reports each frame's commands.
struct ServedClient {
  // The service's lambda holds a copy of the sender, so reports can arrive for as long as the
  // service runs. The receiver is stored before the service starts.
  explicit ServedClient(AppOptions options = headless()) {
    auto [frames_sender, frames_receiver] = tarven_utils::channel::unbounded<std::vector<std::string>>();
    frames.emplace(std::move(frames_receiver));
    app = RenderApp::start(std::move(options),
                           [frames_sender](ServiceChannels channels, AppOptions) { serve(channels, frames_sender); });
  }
  std::vector<std::string> next_frame() const {
    // EXPECT is used because ASSERT cannot return from a function with a result. The placeholder
    // frame then makes the caller's comparison fail readably instead of reading an empty value.
    auto frame = frames->recv_timeout(test::kServiceLimit);
    EXPECT_TRUE(frame) << "the service reported no frame";
    return frame ? *frame : std::vector<std::string>{"no frame"};
  }

  // Declared before `app` and so destroyed after it: the service can still report frames while the
  // client is closing.
  std::optional<tarven_utils::channel::Receiver<std::vector<std::string>>> frames;
  std::unique_ptr<RenderApp> app;
};

/// A service that serves nothing until the test sends on (or drops) `open`.
struct FrozenClient {
  // The gate is a channel. The service blocks on recv before it touches any request, so whatever
  // the client sends stays where it is until thaw.
  FrozenClient() {
    auto [open_sender, gate] = tarven_utils::channel::unbounded<int>();
    auto [frames_sender, frames_receiver] = tarven_utils::channel::unbounded<std::vector<std::string>>();
    open.emplace(std::move(open_sender));
    frames.emplace(std::move(frames_receiver));
    app = RenderApp::start(
        headless(),
        [gate, frames_sender](ServiceChannels channels, AppOptions) {
          (void)gate.recv();
          // Reached when a value arrives and also when the sender is dropped, which is why the
          // result of recv is ignored.
          serve(channels, frames_sender);
        });
  }
  // Dropping the only sender ends the service's recv with an error, and that opens the gate for
  // good.
  void thaw() { open.reset(); }

  // Members are destroyed in reverse order, so `app` goes while this sender still holds the gate
  // shut. A test has to call thaw before its client ends, because closing waits for the service's
  // thread.
  std::optional<tarven_utils::channel::Sender<int>> open;
  std::optional<tarven_utils::channel::Receiver<std::vector<std::string>>> frames;
  std::unique_ptr<RenderApp> app;
};

/// Client state of the tests: what client commands did to it, in call order.
struct ClientLog {
  std::vector<std::string> labels;
};

/// A queued command that notes itself on the client first.
class Marked final : public command::ClientCommand, public command::SyncCommand, public testing::Labelled {
public:
  explicit Marked(std::string label) : label_(std::move(label)) {}
  const std::string& label() const override { return label_; }
  // Runs on the client when the command is queued, so the label is copied; the service's side
  // still needs it.
  void apply_to_client(framework::state::ClientStateRegistry& states) const override {
    states.require_mut<ClientLog>().labels.push_back(label_);
  }
  // Runs on the service when the frame is served. It is the command's last use, so the label may
  // be moved out and recorded for the frame's report.
  void apply(app_framework::ecs::World& world) && override {
    testing::Recorded(std::move(label_)).apply(world);
  }

private:
  std::string label_;
};

/// An event that presses a key.
class PressKey final : public command::ServiceEvent {
public:
  explicit PressKey(KeyCode key) : key_(key) {}
  // Applied on the client when a sync or try_recv drains the event channel, so the key is pressed
  // on the test's thread and not on the service's.
  void apply(framework::state::ClientStateRegistry& states, event_buffer::EventBuffer&) && override {
    states.require_mut<input::Input>().keyboard.press(key_);
  }

private:
  KeyCode key_;
};

// Polls every 10 ms and gives up at the service limit, so a service that never ends fails the test
// instead of hanging it.
bool wait_until_finished(platform::PlatformRunner& runner) {
  const auto give_up = Clock::now() + test::kServiceLimit;
  while (!runner.is_finished()) {
    if (Clock::now() > give_up) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

}  // namespace
}  // namespace tarven_render::client

// The macro is used at global scope with the full type name, so the namespaces are closed before
// it and opened again after. It stands ahead of the first test that registers ClientLog as a
// state.
TARVEN_TYPE_NAME(tarven_render::client::ClientLog, "tarven_render::tests::ClientLog");

namespace tarven_render::client {
namespace {

TEST(RenderAppStart, ReturnsWithoutWaitingForTheServiceWhoseFirstFramesWaitInTheChannel) {
  // The service is held before it takes anything: start and two syncs return all the
  // same, and the service serves both frames once let go.
  FrozenClient frozen;
  RenderApp& app = *frozen.app;
  ASSERT_TRUE(app.sync_inner());
  ASSERT_TRUE(app.sync_inner());
  // No report proves the service was still held when both syncs returned. Empty, and not
  // Disconnected, shows it was alive.
  EXPECT_EQ(frozen.frames->try_recv().error(), tarven_utils::channel::TryRecvError::Empty);
  frozen.thaw();
  for (int frame = 0; frame < 2; ++frame) EXPECT_TRUE(frozen.frames->recv_timeout(test::kServiceLimit));
}

TEST(RenderAppStart, RegistersTheBuiltinStatesWithTheirStartValues) {
  AppOptions options = headless();
  options.left_panel_vis = true;
  ServedClient served(options);
  auto& states = served.app->states();
  const auto& tracked = states.require<command::Tracked<AppOptions>>();
  EXPECT_TRUE(tracked.value().left_panel_vis);
  // Start values do not count as a change, otherwise the first frame would carry an options
  // command nobody asked for.
  EXPECT_FALSE(tracked.changed());
  EXPECT_EQ(states.require<command::CommandQueue>().len(), 0u);
  EXPECT_FALSE(states.require<load_model::ExportBuffers>().buffers.has_value());
  // Bit n stands for group n: 1 + 2 + 4 = 7.
  EXPECT_EQ(states.require<render::DisplayGroupState>().mask, 7u) << "groups 0, 1 and 2 shown";
  EXPECT_FALSE(states.require_mut<transform::PendingSyncData>().take());
  EXPECT_TRUE(states.require<load_model::TextureNameHandles>().handles.empty());
  EXPECT_TRUE(states.require<gizmos::GizmosCommands>().draws.empty());

  // The client's Input is the first one; a second is refused by name.
  states.require_mut<input::Input>().keyboard.press(KeyCode::KeyA);
  // The key pressed above marks the registered Input. If the second one had replaced it, KeyA
  // would no longer read as pressed at the end.
  auto refused = states.register_state(input::Input{});
  ASSERT_FALSE(refused);
  EXPECT_EQ(std::get<framework::state::StateRegistryError::DuplicateStateType>(refused.error().value).type_name,
            "tarven_render::input::Input");
  EXPECT_TRUE(states.require<input::Input>().keyboard.pressed(KeyCode::KeyA));
}

TEST(RenderAppSync, AFrameCarriesTheOptionsChangeThenTheQueuedCommandsInCallOrder) {
  ServedClient served;
  RenderApp& app = *served.app;
  // Has to come before queue_cmd, because Marked looks up ClientLog at the moment it is queued.
  ASSERT_TRUE(app.states().register_state(ClientLog{}));
  // modify() marks the options as changed, which is what puts "options" into the next frame.
  app.states().require_mut<command::Tracked<AppOptions>>().modify().left_panel_vis = true;
  for (const char* label : {"a", "b", "c"}) app.queue_cmd(std::make_unique<Marked>(label));
  app.states().require_mut<gizmos::GizmosCommands>().set_joint_size(0.5f);
  // Each command reached the client states when it was queued.
  EXPECT_EQ(app.states().require<ClientLog>().labels, (std::vector<std::string>{"a", "b", "c"}));

  ASSERT_TRUE(app.sync_inner());
  // Lidar clouds are hidden, so every frame without data clears them; every frame
  // carries the gizmo draw list, empty or not.
  EXPECT_EQ(served.next_frame(),
            (std::vector<std::string>{"options", "gizmo setting", "gizmos", "lidar clear", "a", "b", "c"}));
  // Nothing was changed since, so the options, the gizmo setting and the queued commands are gone:
  // each was sent once.
  ASSERT_TRUE(app.sync_inner());
  EXPECT_EQ(served.next_frame(), (std::vector<std::string>{"gizmos", "lidar clear"}));
  app.queue_cmd(std::make_unique<Marked>("d"));
  ASSERT_TRUE(app.sync_inner());
  EXPECT_EQ(served.next_frame(), (std::vector<std::string>{"gizmos", "lidar clear", "d"}));
}

TEST(RenderAppSync, TwoSyncsReturnAndTheThirdWaitsUntilTheServiceTakesOne) {
  FrozenClient frozen;
  RenderApp& app = *frozen.app;
  ASSERT_TRUE(app.sync_inner());
  ASSERT_TRUE(app.sync_inner());
  // Runs on another thread because the call is expected to block. It reports back only whether the
  // sync succeeded.
  auto third = std::async(std::launch::async, [&] { return app.sync_inner().has_value(); });
  // A timeout means the sync has not returned: both slots are taken and the service is held at its
  // gate.
  EXPECT_EQ(third.wait_for(kSettle), std::future_status::timeout);
  frozen.thaw();
  // The waiting sync succeeds once a slot is free, so its frame is delayed and not lost. The loop
  // below counts all three.
  EXPECT_TRUE(third.get());
  for (int frame = 0; frame < 3; ++frame) EXPECT_TRUE(frozen.frames->recv_timeout(test::kServiceLimit));
}

TEST(RenderAppInterrupt, AWaitForAFreeSlotAsksBetweenSlicesAndEndsWhenTold) {
  FrozenClient frozen;
  RenderApp& app = *frozen.app;
  ASSERT_TRUE(app.sync_inner());
  ASSERT_TRUE(app.sync_inner());
  int asked = 0;
  // Says stop at the third question, so the sync goes on waiting after the first two. The lambda
  // refers to the local `asked`, which is destroyed before `frozen`, so the check is removed again
  // further down.
  app.set_interrupt_check([&] { return ++asked == 3; });
  EXPECT_EQ(app.sync_inner(), std::unexpected(RenderError{RenderError::Interrupted{}}));
  EXPECT_EQ(asked, 3) << "once after each slice that found both slots taken";
  // Nothing of the interrupted frame was queued: the service takes the two earlier ones.
  app.set_interrupt_check({});
  frozen.thaw();
  // These are the two frames sent before the interrupted one. The sync after them shows that an
  // interruption does not close the client.
  for (int frame = 0; frame < 2; ++frame) EXPECT_TRUE(frozen.frames->recv_timeout(test::kServiceLimit));
  EXPECT_TRUE(app.sync_inner());
  EXPECT_TRUE(frozen.frames->recv_timeout(test::kServiceLimit));
  app.close();
  EXPECT_TRUE(app.runner().is_finished());
}

TEST(RenderAppInterrupt, ALaunchWaitingForItsReplyEndsWhenToldAndAnotherMayFollow) {
  // Takes over the unanswered launches. Destroying them would drop their reply senders, and the
  // launch would then end for that reason and not through the interrupt check.
  auto [held_sender, held] = tarven_utils::channel::unbounded<ClientRequest>();
  auto app = RenderApp::start(
      headless(),
      [held_sender](ServiceChannels channels, AppOptions) {
        // Launches are kept unanswered, their reply senders alive.
        while (auto request = channels.requests.recv()) {
          // Exit has to end the loop, or the close at the end of the test would wait for a thread
          // that goes on receiving.
          if (std::holds_alternative<ClientRequest::Exit>(request->value)) return;
          (void)held_sender.send(std::move(*request));
        }
      });
  bool interrupt = true;
  // Answers yes every time, so each launch ends at its first question.
  app->set_interrupt_check([&] { return interrupt; });
  EXPECT_EQ(app->launch(one_sphere()), std::unexpected(RenderError{RenderError::Interrupted{}}));
  EXPECT_EQ(app->launch(one_sphere()), std::unexpected(RenderError{RenderError::Interrupted{}}))
      << "the interrupted launch no longer waits";
  // The launch had already reached the service when it was interrupted; giving up stops the wait
  // and does not recall the request.
  EXPECT_TRUE(held.recv_timeout(test::kServiceLimit));
  // The interrupt check refers to a local that is destroyed before `app`, so the client is closed
  // while that local still exists.
  app->close();
}

TEST(RenderAppSync, EachSyncClearsTheInputPeriodThenAppliesTheEventsSentSince) {
  // The service presses Q for the first frame and W for the second, each when the test
  // lets it, so that the test knows which events a sync's drain finds.
  auto [go, gate] = tarven_utils::channel::unbounded<int>();
  // Sent after the event itself, so once the test receives it the key press is known to lie in the
  // event channel.
  auto [pressed_sender, pressed] = tarven_utils::channel::unbounded<int>();
  auto app = RenderApp::start(
      headless(),
      [gate, pressed_sender](ServiceChannels channels, AppOptions) {
        for (KeyCode key : {KeyCode::KeyQ, KeyCode::KeyW}) {
          // Takes one frame per key. The service then waits at the gate, so the event cannot reach
          // the sync that sent this frame.
          auto request = channels.requests.recv();
          if (!request || !gate.recv()) return;
          (void)channels.events.send(std::make_unique<PressKey>(key));
          (void)pressed_sender.send(0);
        }
        // After both keys the service goes on taking the remaining requests, so the client can
        // close normally.
        serve_until_exit(channels);
      });
  const auto& input = app->states().require<input::Input>();

  ASSERT_TRUE(app->sync_inner());
  EXPECT_TRUE(input.keyboard.get_pressed().empty());
  ASSERT_TRUE(go.send(0));
  ASSERT_TRUE(pressed.recv_timeout(test::kServiceLimit));

  // Drains Q, whose event was sent after the first sync had returned. Its own frame is the second
  // request, the one the service answers with W.
  ASSERT_TRUE(app->sync_inner());
  EXPECT_EQ(input.keyboard.get_just_pressed(), (std::set<KeyCode>{KeyCode::KeyQ}));
  ASSERT_TRUE(go.send(0));
  ASSERT_TRUE(pressed.recv_timeout(test::kServiceLimit));

  ASSERT_TRUE(app->sync_inner());
  // Q is no longer just pressed, since the period was cleared before W was applied. It is still
  // held down, as no release was sent, so the next check finds both keys. Clearing after applying
  // would have lost W here.
  EXPECT_EQ(input.keyboard.get_just_pressed(), (std::set<KeyCode>{KeyCode::KeyW}));
  EXPECT_EQ(input.keyboard.get_pressed(), (std::set<KeyCode>{KeyCode::KeyQ, KeyCode::KeyW}));

  // Begins a new input period like a sync does. No event is waiting, so nothing is just pressed
  // afterwards.
  app->try_recv();
  EXPECT_TRUE(input.keyboard.get_just_pressed().empty());
}

TEST(RenderAppSync, AServiceFaultIsThrownByTheNextSyncThenEverySyncIsClosed) {
  auto app = RenderApp::start(
      headless(),
      [](ServiceChannels channels, AppOptions) {
        (void)channels.requests.recv();
        // Thrown on the service's thread after it has taken one request. It has to be carried over
        // to the client, which meets it at its next sync.
        tarven_utils::fault("scripted service fault");
      });
  ASSERT_TRUE(app->sync_inner());
  // The thread must have ended first, or the next sync could still find a live service and
  // succeed.
  ASSERT_TRUE(wait_until_finished(app->runner()));
  try {
    (void)app->sync_inner();
    ADD_FAILURE() << "the service's fault was not thrown";
  } catch (const tarven_utils::Fault& fault) {
    EXPECT_EQ(fault.message(), "scripted service fault");
  }
  // The fault is handed over once. Later syncs give Closed as an ordinary error, and repeating the
  // call shows that this state lasts.
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_EQ(app->sync_inner(), std::unexpected(RenderError{RenderError::Closed{}}));
  }
}

TEST(RenderAppExportBuffers, WithBatchExportOffNothingIsAwaitedOrTaken) {
  auto app = RenderApp::start(
      headless(),
      [](ServiceChannels channels, AppOptions) {
        (void)channels.init.send(InitMessage{std::vector{gpu_ext::ExportBuffer{}}});
        (void)channels.requests.recv();
      });
  // The time is printed for the reader and not checked, so a slow machine cannot fail the test.
  // The state check below does the proving.
  const auto begin = Clock::now();
  EXPECT_TRUE(app->load_export_buffers());
  std::printf("answered in %.3f s\n", std::chrono::duration<double>(Clock::now() - begin).count());
  // The service's list was there to take: a call that waited for it would have kept it.
  EXPECT_FALSE(app->states().require<load_model::ExportBuffers>().buffers.has_value());
  EXPECT_EQ(app->read_export_buffers(0), std::unexpected(std::string("Could not read export buffer with index :0")));
}

TEST(RenderAppExportBuffers, KeepsTheServicesListAndHandsOutCopiesSharingTheHandles) {
  // The two handles are told apart by pointer: shared_ptr compares addresses, so equality later
  // means the very same handle object.
  auto first = std::make_shared<gpu_ext::BufferHandle>(-1);
  auto second = std::make_shared<gpu_ext::BufferHandle>(-1);
  AppOptions options = headless();
  options.batch_export = true;
  auto app = RenderApp::start(
      options,
      [first, second](ServiceChannels channels, AppOptions) {
        // One 2 × 2 image with 4 channels, 16 values in all. Both buffers share the shape, so the
        // test tells them apart by size, 16 and 32, and by handle.
        const gpu_ext::DataShape shape = gpu_ext::Nhwc{1, 2, 2, 4};
        (void)channels.init.send(
            InitMessage{std::vector{gpu_ext::ExportBuffer{first, 16, shape, gpu_ext::Platform::Linux},
                                    gpu_ext::ExportBuffer{second, 32, shape, gpu_ext::Platform::Linux}}});
        (void)channels.requests.recv();
      });
  ASSERT_TRUE(app->load_export_buffers());
  auto copy = app->read_export_buffers(1);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->handle, second);
  EXPECT_EQ(copy->size, 32u);
  // Two buffers give the indices 0 and 1, so 2 is the first one refused.
  EXPECT_EQ(app->read_export_buffers(2), std::unexpected(std::string("Could not read export buffer with index :2")));

  // No second list comes: the wait gives up after two seconds and the first list stays.
  const auto begin = Clock::now();
  // The service is still waiting in requests.recv with its channel ends alive, so this call runs
  // into the time limit and not into a closed channel.
  EXPECT_EQ(app->load_export_buffers(), std::unexpected(RenderError{RenderError::Other{"Could not get export buffer."}}));
  EXPECT_GE(Clock::now() - begin, 2s);
  // Checked with ASSERT because the next line dereferences the result. A failed second load must
  // leave the stored list untouched.
  ASSERT_TRUE(app->read_export_buffers(0));
  EXPECT_EQ(app->read_export_buffers(0)->handle, first);
}

TEST(RenderAppExportBuffers, ARefusedBatchBuildIsTheErrorWithItsOwnText) {
  AppOptions options = headless();
  options.batch_export = true;
  auto app = RenderApp::start(
      options,
      [](ServiceChannels channels, AppOptions) {
        (void)channels.init.send(InitMessage{std::unexpected(std::string("no batch today"))});
        (void)channels.requests.recv();
      });
  // The service's text is passed on unchanged, unlike the wait limit, which has a message of its
  // own.
  EXPECT_EQ(app->load_export_buffers(), std::unexpected(RenderError{RenderError::Other{"no batch today"}}));
  EXPECT_FALSE(app->states().require<load_model::ExportBuffers>().buffers.has_value());
}

TEST(RenderAppLaunch, ABatchExportAppRefusesItsSecondLaunchBeforeSendingIt) {
  // One entry for each launch that reaches the service; the values do not matter, only their
  // number.
  auto [launches_sender, launches] = tarven_utils::channel::unbounded<int>();
  AppOptions options = headless();
  options.batch_export = true;
  auto app = RenderApp::start(
      options,
      [launches_sender](ServiceChannels channels, AppOptions) {
        while (auto request = channels.requests.recv()) {
          if (std::holds_alternative<ClientRequest::Exit>(request->value)) return;
          auto* load = std::get_if<ClientRequest::LoadModel>(&request->value);
          // Frames arrive on the same channel and are passed over here, so the sync after the
          // refused launch does not count as a launch.
          if (!load) continue;
          (void)launches_sender.send(1);
          (void)std::move(load->command->reply).send(load_model::LoadModelResponse{});
        }
      });
  // An empty response is enough for the launch to succeed, and that uses up the one launch a batch
  // export app has.
  ASSERT_TRUE(app->launch(one_sphere(4)));
  EXPECT_EQ(app->launch(one_sphere(5)),
            std::unexpected(RenderError{RenderError::Other{"a batch render app can be launched only once"}}));
  EXPECT_TRUE(app->sync_inner()) << "the service goes on";
  // Closing waits for the service's thread, so no launch can still be on its way when they are
  // counted.
  app->close();
  EXPECT_EQ(launches.len(), 1u) << "the second launch was not sent";
}

TEST(RenderAppClose, TwiceReturnsAtOnceAndLaterSyncsAreClosed) {
  ServedClient served;
  RenderApp& app = *served.app;
  app.close();
  EXPECT_TRUE(app.runner().is_finished());
  // Started after the first close, so that the stop line of that one is not in the captured text.
  tarven_log_testing::LogCapture log;
  const auto begin = Clock::now();
  EXPECT_TRUE(app.close());
  std::printf("the second close returned in %.3f s\n", std::chrono::duration<double>(Clock::now() - begin).count());
  // No stop began: one would send Exit and wait, beginning with this line.
  EXPECT_EQ(log.text().find("Stopping render app"), std::string::npos) << log.text();
  // A deliberate close gives the same Closed result as a service that ended by itself.
  EXPECT_EQ(app.sync_inner(), std::unexpected(RenderError{RenderError::Closed{}}));
}

TEST(RenderAppClose, DroppingAClientWhoseServiceFaultedLogsTheFaultInsteadOfThrowing) {
  auto app = RenderApp::start(
      headless(), [](ServiceChannels, AppOptions) { tarven_utils::fault("scripted service fault"); });
  // The fault must already be waiting when the client is dropped; otherwise the test could pass
  // through an ordinary stop.
  ASSERT_TRUE(wait_until_finished(app->runner()));
  tarven_log_testing::LogCapture log;
  // Destructors are noexcept unless declared otherwise, so a fault escaping from one would
  // normally terminate the process. Logging is the way left to make it known.
  EXPECT_NO_THROW(app.reset());
  EXPECT_NE(log.text().find("|error|Render service ended with a fault: scripted service fault\n"), std::string::npos)
      << log.text();
}

TEST(RenderAppClose, ASlowStopIsLoggedAfterASecondAndWaitedForUntilTheThreadEnds) {
  // The service is in a frame that lasts 1.5 s when Exit comes, with a second frame
  // queued behind it.
  auto [started_sender, started] = tarven_utils::channel::unbounded<int>();
  // Only serve() reports frames. The first request is taken by hand in the lambda, so the one
  // report expected here belongs to the second frame.
  auto [frames_sender, frames] = tarven_utils::channel::unbounded<std::vector<std::string>>();
  auto app = RenderApp::start(headless(), [started_sender, frames_sender](ServiceChannels channels, AppOptions) {
    (void)channels.requests.recv();
    (void)started_sender.send(0);
    // Lasts beyond the one-second mark at which a slow stop is logged, and lets the service go on
    // by itself soon after.
    std::this_thread::sleep_for(1500ms);
    serve(channels, frames_sender);
  });
  ASSERT_TRUE(app->sync_inner());
  // Confirms that the service has taken the first frame, so the next sync really queues behind it.
  ASSERT_TRUE(started.recv_timeout(test::kServiceLimit));
  ASSERT_TRUE(app->sync_inner());
  tarven_log_testing::LogCapture log;
  app->close();
  EXPECT_TRUE(app->runner().is_finished()) << "close returned before the service's thread ended";
  // try_recv is enough without a wait, since close has returned and the service's thread is over.
  // Requests are served in order, so Exit could not overtake the frame.
  EXPECT_TRUE(frames.try_recv()) << "the queued frame was served before Exit";
  const std::string text = log.text();
  const std::string slow = "|error|Failed to stop render app\n";
  ASSERT_NE(text.find(slow), std::string::npos) << text;
  // The first and the last position agree only when the line occurs a single time.
  EXPECT_EQ(text.find(slow), text.rfind(slow)) << "logged once: " << text;
  EXPECT_NE(text.find("|info|Render app stopped."), std::string::npos) << text;
}

}  // namespace
}  // namespace tarven_render::client
