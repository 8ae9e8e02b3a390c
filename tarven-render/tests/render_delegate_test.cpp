/*
 * Drives a RenderDelegate one frame at a time over a bare world while the test holds the client's
 * ends of the channels. A test queues requests or changes world resources, runs frames, and then
 * reads back the world, the drained events, the init message or the exit codes. Each frame takes
 * at most one request, so the number of frame calls decides what has happened by the time of a
 * check. Swapping a channel end for one from a fresh set drops the old end, which stands for a
 * client that has gone away.
 */
#include "tarven_render/service/render_delegate.hpp"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "app_framework/app/app_exit.hpp"
#include "app_framework/app/frame_time_diagnostics.hpp"
#include "app_framework/ecs/messages.hpp"
#include "app_framework/gizmos/config.hpp"
#include "app_framework/gizmos/gizmo_buffer.hpp"
#include "app_framework/input/button_input.hpp"
#include "app_framework/input/keyboard.hpp"
#include "app_framework/input/mouse.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/transform/transform.hpp"
#include "app_framework/window/window.hpp"
#include "gpu_ext/extension.hpp"
#include "render_toolkit/ui/profiler/profiler_config.hpp"
#include "support/export_data.hpp"
#include "support/probe_command.hpp"
#include "support/service_script.hpp"
#include "tarven_log_testing/log_capture.hpp"
#include "tarven_render/gizmos/gizmos_commands.hpp"
#include "tarven_render/input/input.hpp"
#include "tarven_render/service/service_events.hpp"
#include "tarven_utils/fault.hpp"
#include "velkora_editor/editor/editor.hpp"
#include "velkora_profiler/custom_metrics.hpp"

namespace tarven_render::test {
namespace {

namespace af = app_framework;
using service::RenderDelegate;

// Every frame forwards the diagnostics; the profiler reads its switch once per process.
[[maybe_unused]] const int kProfilerOn = setenv("VELKORA_PROFILER", "1", 1);

/// A delegate over a bare world holding what the shell and the delegate's set-up always
/// provide, driven frame by frame as the shell's update schedule would.
struct ServiceUnderTest {
  // The delegate is built last, in the body, because it takes over the service ends of the
  // channels, which the member initialiser has created by then. After that, the test keeps just
  // the client ends.
  explicit ServiceUnderTest(bool headless) {
    world.init_resource<af::ecs::Messages<af::app::AppExit>>();
    world.init_resource<af::app::DiagnosticsStore>();
    world.init_resource<af::input::ButtonInput<af::input::KeyCode>>();
    world.init_resource<af::input::ButtonInput<af::input::MouseButton>>();
    world.init_resource<gizmos::GizmosCommands>();
    world.init_resource<af::gizmos::Gizmos<af::gizmos::DefaultGizmoConfigGroup>>();
    delegate.emplace(std::move(channels.service), headless, false);
  }
  void frame() { delegate->on_update(world); }
  // Reads every exit message the world still holds without consuming any, so repeated calls see
  // the same codes. An empty result means that nothing has asked the application to end.
  std::vector<int> exit_codes() const {
    std::vector<int> codes;
    for (const af::app::AppExit* exit : world.get_resource<af::ecs::Messages<af::app::AppExit>>()->all())
      codes.push_back(exit->code);
    return codes;
  }
  /// The events sent so far, drained.
  std::vector<command::ServiceEventBox> sent_events() {
    // Draining frees slots in the event channel, so a test that wants the channel full must not
    // call this in between.
    std::vector<command::ServiceEventBox> events;
    while (auto event = channels.events.try_recv()) events.push_back(std::move(*event));
    return events;
  }
  /// A frame whose probe answers `label` once applied.
  tarven_utils::channel::OneshotReceiver<int> send_probe(int label) {
    // The closure carries its own copy of the label, and the answer comes back over a oneshot
    // channel. A value in the returned receiver therefore proves that this particular request was
    // applied to the world.
    auto [request, answer] = probe_frame<int>([label](af::ecs::World&) { return label; });
    EXPECT_TRUE(channels.requests.send(std::move(request)));
    return std::move(answer);
  }

  af::ecs::World world;
  Channels channels = make_channels();
  std::optional<RenderDelegate> delegate;
};

template <class E>
std::size_t count_of(const std::vector<command::ServiceEventBox>& events) {
  // The dynamic_cast tests the run-time type behind each box and gives null for a mismatch, so
  // other kinds of event in the list are passed over.
  return std::ranges::count_if(events, [](const auto& e) { return dynamic_cast<const E*>(e.get()) != nullptr; });
}

template <class E>
const E* first_of(const std::vector<command::ServiceEventBox>& events) {
  // The pointer refers into the caller's list and is valid as long as that list is. It is null
  // when no event has the type, which callers test or rule out first by a count.
  for (const auto& e : events)
    if (const auto* found = dynamic_cast<const E*>(e.get())) return found;
  return nullptr;
}

TEST(ServiceFrames, TakesOneRequestPerFrameInSendOrder) {
  ServiceUnderTest svc(true);
  auto first = svc.send_probe(1);
  auto second = svc.send_probe(2);
  svc.frame();
  EXPECT_EQ(first.try_recv(), 1);
  // Empty shows that the second probe is still queued: it has not answered, and its reply sender
  // has not been dropped either.
  EXPECT_EQ(second.try_recv().error(), tarven_utils::channel::TryRecvError::Empty) << "one request per frame";
  svc.frame();
  EXPECT_EQ(second.try_recv(), 2);
  // A third frame on an empty queue, with the client still connected, must not be taken for a
  // request to exit.
  svc.frame();
  EXPECT_TRUE(svc.exit_codes().empty()) << "nothing waiting is no request";
}

TEST(ServiceFrames, AFrameIsAppliedBeforeItsGizmosAreDrawn) {
  ServiceUnderTest svc(true);
  auto gizmos = std::make_unique<gizmos::GizmosCommands>();
  gizmos->draw_line({0, 0, 0}, {1, 0, 0}, {1, 0, 0, 1});
  // The line travels inside a sync frame as an ordinary command, so it reaches the world's gizmo
  // commands when that frame is applied.
  command::SyncFrame frame;
  frame.commands.push_back(std::move(gizmos));
  ASSERT_TRUE(svc.channels.requests.send(client::ClientRequest{client::ClientRequest::Sync{std::move(frame)}}));
  // One call has to do both steps. If drawing came before applying, the segment list would still
  // be empty here and the line would show up a frame late.
  svc.frame();
  const auto segments = svc.world.resource<af::gizmos::Gizmos<af::gizmos::DefaultGizmoConfigGroup>>().segments();
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_EQ(segments[0].end, Eigen::Vector3f(1, 0, 0));
}

// The frame that takes Exit draws nothing: every camera is off until the shell ends.
TEST(ServiceFrames, ExitEndsTheApplicationWithCode130AfterAFrameWithEveryCameraOff) {
  for (const bool headless : {true, false}) {
    SCOPED_TRACE(headless ? "headless" : "windowed");
    ServiceUnderTest svc(headless);
    const af::ecs::Entity camera = svc.world.spawn(af::render::Camera{});
    // This first frame sets the baseline: the camera stays active without an Exit, so the change
    // seen below is due to the request alone.
    svc.frame();
    EXPECT_TRUE(svc.world.get<af::render::Camera>(camera)->is_active) << "a frame without Exit draws";
    ASSERT_TRUE(svc.channels.requests.send(client::ClientRequest{client::ClientRequest::Exit{}}));
    svc.frame();
    EXPECT_EQ(svc.exit_codes(), std::vector<int>{130});
    EXPECT_FALSE(svc.world.get<af::render::Camera>(camera)->is_active);
  }
}

// Frames one and two each take a queued probe, and frame three finds the queue both empty and
// closed, which gives exit code 130. Ending as soon as the sender was gone would lose the two
// answers.
TEST(ServiceFrames, AHeadlessServiceWhoseClientIsGoneTakesTheQueuedRequestsThenEnds) {
  ServiceUnderTest svc(true);
  auto first = svc.send_probe(1);
  auto second = svc.send_probe(2);
  svc.channels.requests = make_channels().requests;  // the client's sender is dropped
  svc.frame();
  svc.frame();
  EXPECT_EQ(first.try_recv(), 1);
  EXPECT_EQ(second.try_recv(), 2);
  EXPECT_TRUE(svc.exit_codes().empty()) << "the queued requests come first";
  svc.frame();
  EXPECT_EQ(svc.exit_codes(), std::vector<int>{130});
}

TEST(ServiceFrames, AWindowedServiceWhoseClientIsGoneKeepsRunning) {
  ServiceUnderTest svc(false);
  svc.channels.requests = make_channels().requests;
  // Nothing was queued, so the closed channel is met from the first frame on. The further frames
  // check that the service does not give up later either.
  for (int i = 0; i < 3; ++i) svc.frame();
  EXPECT_TRUE(svc.exit_codes().empty()) << "it ends when its window is closed";
}

TEST(ServiceFrames, TheExportBuffersGoOutOnceAsTheInitMessage) {
  ServiceUnderTest svc(true);
  svc.frame();
  // The service holds its init sender at this point, so the result is Empty and not a disconnect,
  // and the message can still come in a later frame.
  EXPECT_EQ(svc.channels.init.try_recv().error(), tarven_utils::channel::TryRecvError::Empty) << "no batch renderer, no message";
  svc.world.insert_resource(one_export_buffer());
  // The buffers are present in all three frames, yet one message must come out. The second
  // try_recv below fails if a later frame sends the list again.
  for (int i = 0; i < 3; ++i) svc.frame();
  auto message = svc.channels.init.try_recv();
  ASSERT_TRUE(message);
  ASSERT_EQ(message->buffers->size(), 1u);
  EXPECT_EQ((*message->buffers)[0].size, 48u);
  // Both sides must hold the same handle object. Comparing the shared pointers would tell a
  // duplicate apart even if it wrapped the same descriptor value.
  EXPECT_EQ((*message->buffers)[0].handle, svc.world.resource<gpu_ext::ExportData>().buffers[0].handle) << "shared";
  EXPECT_EQ(svc.channels.init.try_recv().error(), tarven_utils::channel::TryRecvError::Empty) << "once per service";
  // The service leaves this resource in its world once the list has gone out, and the next test
  // looks for it after a failed send too.
  EXPECT_TRUE(svc.world.contains_resource<service::ReadExportGpuBuffer>());
}

TEST(ServiceFrames, SendsToAGoneClientAreDroppedWithoutAFault) {
  ServiceUnderTest svc(false);
  svc.world.insert_resource(one_export_buffer());
  // Both receiving ends are replaced, so the old ones are gone before the frame runs and the sends
  // have nobody to reach.
  svc.channels.events = make_channels().events;
  svc.channels.init = make_channels().init;
  EXPECT_NO_THROW(svc.frame());
  EXPECT_TRUE(svc.world.contains_resource<service::ReadExportGpuBuffer>()) << "a dropped list is not sent again";
}

TEST(ServiceFrames, AHeadlessServiceSendsNoInputEvents) {
  ServiceUnderTest svc(true);
  // The key is pressed on purpose: with a change waiting in the world, an empty event list shows
  // that the headless mode suppresses it.
  svc.world.resource<af::input::ButtonInput<af::input::KeyCode>>().press(af::input::KeyCode::KeyA);
  svc.frame();
  EXPECT_TRUE(svc.sent_events().empty());
}

TEST(ServiceFrames, AWindowedServiceSendsTheInputOnlyWhenItChanged) {
  ServiceUnderTest svc(false);
  auto& keys = svc.world.resource<af::input::ButtonInput<af::input::KeyCode>>();
  auto& buttons = svc.world.resource<af::input::ButtonInput<af::input::MouseButton>>();
  keys.press(af::input::KeyCode::KeyA);
  buttons.press(af::input::MouseButton::Right);
  velkora_editor::editor::Editor editor;
  // Inspector changes are reported separately from keys and buttons, so the first frame has three
  // different records to send.
  editor.inspector_events.clicked = {7};
  editor.inspector_events.changed = {{9, true}};
  svc.world.insert_resource(std::move(editor));
  svc.frame();
  // The next frame changes nothing: the keys stay held, the inspector reports nothing.
  keys.clear();
  // Clearing drops the just-pressed marks but leaves the button held. A service that sent whenever
  // something was held, and not on a change, would send a second record and break the counts of 1.
  buttons.clear();
  svc.world.resource<velkora_editor::editor::Editor>().inspector_events.clear();
  svc.frame();
  const auto events = svc.sent_events();
  EXPECT_EQ(count_of<service::KeyboardInputUpdate>(events), 1u);
  EXPECT_EQ(count_of<service::MouseButtonInputUpdate>(events), 1u);
  EXPECT_EQ(count_of<service::InspectorUpdate>(events), 1u);
  // The right button is the one held, so a ray here would mean that any button triggers it.
  EXPECT_EQ(count_of<service::MouseRayUpdate>(events), 0u) << "no left click";
  EXPECT_TRUE(first_of<service::KeyboardInputUpdate>(events)->update.just_pressed(af::input::KeyCode::KeyA));
  EXPECT_TRUE(first_of<service::MouseButtonInputUpdate>(events)->update.pressed(af::input::MouseButton::Right));
  EXPECT_EQ(first_of<service::InspectorUpdate>(events)->events.clicked, (std::set<std::uint64_t>{7}));
  EXPECT_EQ(first_of<service::InspectorUpdate>(events)->events.changed, (std::map<std::uint64_t, bool>{{9, true}}));
}

TEST(ServiceFrames, WhileTheEventChannelIsFullEveryKeyPressWaitsMergedAndGoesOutOnce) {
  ServiceUnderTest svc(false);
  auto& keys = svc.world.resource<af::input::ButtonInput<af::input::KeyCode>>();
  // Taps of A, then of every letter in turn, one a frame, far more than the channel holds.
  const std::size_t frames = 3 * client::kEventSlots;
  for (std::size_t frame = 0; frame < frames; ++frame) {
    // Adding an offset to KeyA relies on the letter codes being consecutive. Frame 0 gives A,
    // frame 25 gives Z and frame 26 gives A again.
    const auto key = static_cast<af::input::KeyCode>(static_cast<int>(af::input::KeyCode::KeyA) + frame % 26);
    keys.press(key);
    // Press and release fall in the same frame, so the key is no longer held when the service
    // looks. The tap survives just in the just-pressed and just-released sets, which merging must
    // keep.
    keys.release(key);
    svc.frame();
    // The marks are cleared after each frame, as a new frame would begin. Without this, the
    // keyboard state itself would gather the letters and the merging would go untested.
    keys.clear();
  }
  EXPECT_EQ(svc.channels.events.len(), client::kEventSlots) << "the channel is bounded";
  // The client drains at a sync; the next frame sends what was held back, merged.
  tarven_render::input::Input input;
  // The cast to a reference throws if an event is of another type, so this loop also checks that
  // the channel held nothing but keyboard updates.
  for (auto& event : svc.sent_events()) input.record_keyboard(dynamic_cast<service::KeyboardInputUpdate&>(*event).update);
  // No key changes before this frame, so whatever it sends can come from the held-back record
  // alone. The drain above has to come first to make room.
  svc.frame();
  const auto late = svc.sent_events();
  ASSERT_EQ(late.size(), 1u) << "one merged record";
  EXPECT_EQ(dynamic_cast<const service::KeyboardInputUpdate&>(*late[0]).update.get_just_pressed().size(), 26u);
  input.record_keyboard(dynamic_cast<const service::KeyboardInputUpdate&>(*late[0]).update);
  EXPECT_EQ(input.keyboard.get_just_pressed().size(), 26u) << "every letter's press arrived";
  EXPECT_EQ(input.keyboard.get_just_released().size(), 26u);
  // Each tap ended in a release, so after both deliveries no key may be left looking held on the
  // client.
  EXPECT_TRUE(input.keyboard.get_pressed().empty());
  svc.frame();
  EXPECT_TRUE(svc.sent_events().empty()) << "nothing changed since";
}

TEST(ServiceFrames, AWindowedServiceWithoutItsInputResourcesFaults) {
  ServiceUnderTest svc(false);
  // The constructor provides this resource, so it is taken out again before the first frame. A
  // windowed service reads it each frame and must fail loudly when it is missing.
  svc.world.remove_resource<af::input::ButtonInput<af::input::KeyCode>>();
  EXPECT_THROW(svc.frame(), tarven_utils::Fault);
}

/// A 200 × 100 primary window and `cameras` 3-D cameras at the origin looking down −Z
/// (vertical field of view π/2), each drawing into it.
void add_window_and_cameras(af::ecs::World& world, std::optional<af::window::CursorPosition> cursor, int cameras) {
  const af::ecs::Entity window = world.spawn();
  af::window::Window w;
  // 200 by 100 gives the aspect of 2 that expected_direction uses, so the two have to change
  // together.
  w.resolution = af::window::WindowResolution::logical(200, 100);
  w.cursor_position = cursor;
  world.insert(window, std::move(w));
  world.insert(window, af::window::PrimaryWindow{});
  for (int i = 0; i < cameras; ++i) {
    const af::ecs::Entity camera = world.spawn();
    af::render::Camera c;
    c.target = af::render::WindowTarget{window};
    world.insert(camera, std::move(c));
    world.insert(camera, af::render::Projection{af::render::PerspectiveProjection{std::numbers::pi_v<float> / 2}});
    world.insert(camera, af::render::Camera3d{});
    // The default transform is the identity, which puts the camera at the origin facing down −Z.
    // World and camera directions then agree, and the expected ray needs no rotation.
    world.insert(camera, af::transform::GlobalTransform{});
  }
}

/// The ray direction through a window point (logical pixels) of the cameras above:
/// (x_ndc · aspect · tan(fov/2), y_ndc · tan(fov/2), −1), normalised.
Eigen::Vector3f expected_direction(float x, float y) {
  const float aspect = 2.0f, tan_half = 1.0f;
  // Window y grows downwards and NDC y upwards, hence the flipped sign. The point (150, 25) gives
  // 0.5 and 0.5, so the direction is (1, 0.5, −1) divided by its length 1.5, about (0.67, 0.33,
  // −0.67).
  const float x_ndc = x / 100.0f - 1.0f, y_ndc = 1.0f - y / 50.0f;
  return Eigen::Vector3f(x_ndc * aspect * tan_half, y_ndc * tan_half, -1.0f).normalized();
}

TEST(ServiceFrames, ALeftClickSendsTheRayThroughTheCursorOrTheTopLeftCorner) {
  struct Case {
    const char* name;
    std::optional<af::window::CursorPosition> cursor;
    int cameras;
    // Empty means that no ray may be sent. That is expected unless there is exactly one 3-D
    // camera, as two leave the choice open and none gives nothing to cast from.
    std::optional<Eigen::Vector3f> direction;
  };
  const Case cases[] = {
      {"cursor at the centre", af::window::CursorPosition{100, 50}, 1, expected_direction(100, 50)},
      {"cursor at a quarter", af::window::CursorPosition{150, 25}, 1, expected_direction(150, 25)},
      {"cursor outside the window", std::nullopt, 1, expected_direction(0, 0)},
      {"two 3-D cameras", af::window::CursorPosition{100, 50}, 2, std::nullopt},
      {"no 3-D camera", af::window::CursorPosition{100, 50}, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServiceUnderTest svc(false);
    add_window_and_cameras(svc.world, c.cursor, c.cameras);
    svc.world.resource<af::input::ButtonInput<af::input::MouseButton>>().press(af::input::MouseButton::Left);
    svc.frame();
    const auto events = svc.sent_events();
    const auto* ray = first_of<service::MouseRayUpdate>(events);
    // Compares presence first, so a missing ray and an unwanted one both stop here, before the
    // pointer is used.
    ASSERT_EQ(ray != nullptr, c.direction.has_value());
    if (!ray) continue;
    EXPECT_LT((ray->ray.direction - *c.direction).norm(), 1e-4f) << ray->ray.direction.transpose();
    // The camera sits at z = 0 and looks down −Z, so an origin on the near plane has z = −0.1 and
    // the sum is close to zero.
    EXPECT_LT(std::abs(ray->ray.origin.z() + 0.1f), 1e-4f) << "from the near plane";
  }
}

TEST(ServiceFrames, TheNewestValueOfEveryMeasuredDiagnosticGoesToTheProfiler) {
  ServiceUnderTest svc(true);
  auto& store = svc.world.resource<af::app::DiagnosticsStore>();
  store.at("fps").add_measurement(30);
  // Two different values tell the newest from the others: the average would be 45 and the oldest
  // 30, while 60 has to arrive.
  store.at("fps").add_measurement(60);
  store.at("frame_time");  // never measured
  auto& metrics = velkora_profiler::custom_metrics::enable::get_metrics_cache();
  // The cache is reached through a free function and not through this service, so entries pushed
  // by earlier frames are popped first. Otherwise they would appear in the list compared below.
  while (metrics.pop()) {
  }
  svc.frame();
  std::vector<std::pair<std::string, double>> pushed;
  while (auto metric = metrics.pop()) pushed.emplace_back(metric->name, metric->value);
  // Comparing the whole list also shows that the diagnostic without a measurement was left out,
  // and not sent as zero.
  EXPECT_EQ(pushed, (std::vector<std::pair<std::string, double>>{{"fps", 60.0}}));
}

TEST(ServiceFrames, AWindowedSetupInsertsTheThreeProfilerGroupsAndAHeadlessOneNone) {
  for (const bool headless : {true, false}) {
    SCOPED_TRACE(headless ? "headless" : "windowed");
    ServiceUnderTest svc(headless);
    // The constructor does not run setup, so the test has to call it before the profiler
    // configuration can exist.
    svc.delegate->setup(svc.world);
    const auto* config = svc.world.get_resource<render_toolkit::ui::profiler::ProfilerConfig>();
    // The config must be present exactly when the service is windowed. The headless round ends
    // here, since there are no groups to compare.
    ASSERT_EQ(config != nullptr, !headless);
    if (!config) continue;
    ASSERT_EQ(config->groups.size(), 3u);
    const std::tuple<const char*, const char*, std::uint32_t> expected[] = {
        {"Perf1", "fps", 2}, {"Perf2", "frame_time", 0}, {"Perf3", "render_req/frame", 0}};
    // The comparison goes by index, so the order of the groups is fixed too, along with the single
    // metric each one shows.
    for (std::size_t i = 0; i < 3; ++i) {
      const auto& group = config->groups[i];
      EXPECT_EQ(group.name, std::get<0>(expected[i]));
      EXPECT_EQ(group.metrics, (std::set<std::string, std::less<>>{std::get<1>(expected[i])}));
      EXPECT_EQ(group.decimals, std::get<2>(expected[i]));
      EXPECT_FALSE(group.e_notation);
      EXPECT_FALSE(group.collapsed);
    }
  }
}

TEST(ServiceFrames, APanicIsLoggedWithItsCause) {
  ServiceUnderTest svc(true);
  // The capture has to exist before on_panic is called, or the line would be logged without being
  // recorded.
  tarven_log_testing::LogCapture log;
  svc.delegate->on_panic(svc.world, "assertion failed: timestep > 0");
  EXPECT_NE(log.text().find("tarven_render::service|error|Render thread panicked: assertion failed: timestep > 0\n"),
            std::string::npos)
      << log.text();
}

}  // namespace
}  // namespace tarven_render::test
