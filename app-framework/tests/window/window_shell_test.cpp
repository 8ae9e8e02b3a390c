/*
 * Drives the window shell with real X input and checks what the app sees frame by frame. In the
 * fixture a system appends one record per Update, so the tests can wait for a state, look back
 * over past frames and count frames by the number of records. Later tests run whole apps on
 * threads of their own to check which thread may own GLFW and when it is released. The last test
 * takes the display away and runs an app without windows. GLFW's state belongs to the process, so
 * the thread tests depend on earlier apps having been dropped.
 */
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app_framework/app/app.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/input/input_plugin.hpp"
#include "app_framework/input/keyboard.hpp"
#include "app_framework/input/mouse.hpp"
#include "app_framework/window/glfw/window_shell_plugin.hpp"
#include "app_framework/window/update_mode.hpp"
#include "app_framework/window/window_messages.hpp"
#include "app_framework/window/window_plugin.hpp"
#include "app_framework_testing/frames_until.hpp"
#include "app_framework_testing/hang_limit.hpp"
#include "app_framework_testing/x11_driver.hpp"
#include "tarven_utils/fault.hpp"

namespace {

using namespace app_framework;
using namespace app_framework::window;
using namespace std::chrono_literals;
using input::ButtonInput;
using input::KeyCode;
using input::MouseButton;
using app_framework_testing::xdotool;

/// What Update saw in one frame.
struct FrameRecord {
  // For the A key: the first flag holds as long as the key is down, the other two mark the single
  // frame in which it changes.
  bool key_pressed = false, key_just_pressed = false, key_just_released = false;
  bool left_pressed = false, left_just_pressed = false, left_just_released = false;
  // Stays empty when there is no primary window, as well as when the window has no cursor
  // position.
  std::optional<CursorPosition> cursor;
  // Messages read in this frame only, in the order they came; most frames leave both lists empty.
  std::vector<input::MouseWheel> wheels;
  std::vector<WindowResized> resizes;
};

/// An app with a 640×480 primary window on the test display, focused.
class WindowShell : public ::testing::Test {
protected:
  void SetUp() override {
    WindowPlugin windows;
    windows.primary_window->title = "window shell test";
    windows.primary_window->resolution = WindowResolution::logical(640, 480);
    app.add_plugins(input::InputPlugin{}).add_plugins(windows).add_plugins(glfw::WindowShellPlugin{});
    // The system shares ownership of the list, so the records stay valid for it however the
    // fixture's members are destroyed.
    app.add_systems(app::Update,
                    app::system("record", [records = records](app::Res<ButtonInput<KeyCode>> keys,
                                                            app::Res<ButtonInput<MouseButton>> buttons,
                                                            app::MessageReader<input::MouseWheel> wheels,
                                                            app::MessageReader<WindowResized> resizes,
                                                            ecs::Query<Window, ecs::With<PrimaryWindow>> window) {
                      // The values are given by position, so they have to follow the field order
                      // of FrameRecord. Several neighbours are of type bool, and a swap would
                      // compile without complaint.
                      FrameRecord r{keys->pressed(KeyCode::KeyA), keys->just_pressed(KeyCode::KeyA),
                                    keys->just_released(KeyCode::KeyA), buttons->pressed(MouseButton::Left),
                                    buttons->just_pressed(MouseButton::Left),
                                    buttons->just_released(MouseButton::Left), std::nullopt, {}, {}};
                      for (const auto& [w] : window.items()) r.cursor = w.cursor_position;
                      for (const input::MouseWheel* m : wheels.read()) r.wheels.push_back(*m);
                      for (const WindowResized* m : resizes.read()) r.resizes.push_back(*m);
                      records->push_back(std::move(r));
                    }));
    // Opens the system window, whose id is needed next, and leaves the first record, without which
    // last() would have nothing to return.
    ASSERT_EQ(glfw::run_window_frame(app), std::nullopt);
    primary = std::get<0>(ecs::query<ecs::Entity, ecs::With<PrimaryWindow>>(app.world()).single());
    const std::optional<unsigned long> id = glfw::x11_window(app.world(), primary);
    ASSERT_TRUE(id);
    xid = std::to_string(*id);
    // X sends key events to the focused window, so the keyboard tests need this. The wait after it
    // lets the app learn of the focus too.
    ASSERT_EQ(xdotool({"windowfocus", "--sync", xid}), 0);
    ASSERT_TRUE(frames_until([&] { return app.world().get<Window>(primary)->focused; }));
  }

  bool frames_until(const std::function<bool()>& done) { return app_framework_testing::frames_until(app, done); }
  // An assertion that fails here leaves only this helper; the calling test goes on, although it is
  // marked as failed.
  void run_frames(int count) {
    for (int i = 0; i < count; ++i) ASSERT_EQ(glfw::run_window_frame(app), std::nullopt);
  }
  // Needs at least one record, which SetUp provides. The reference may dangle after the next
  // frame, because appending can move the list's storage, so call this again after running frames.
  const FrameRecord& last() const { return records->back(); }

  app::App app;
  ecs::Entity primary;
  std::string xid;
  std::shared_ptr<std::vector<FrameRecord>> records = std::make_shared<std::vector<FrameRecord>>();
};

TEST_F(WindowShell, AKeyIsJustPressedInOneFrameHeldUntilKeyUpThenJustReleased) {
  // Leaves out the frames that SetUp ran.
  const std::size_t start = records->size();
  ASSERT_EQ(xdotool({"keydown", "a"}), 0);
  ASSERT_TRUE(frames_until([&] { return last().key_pressed; }));
  run_frames(5);
  ASSERT_EQ(xdotool({"keyup", "a"}), 0);
  ASSERT_TRUE(frames_until([&] { return !last().key_pressed; }));
  run_frames(3);
  int just_pressed = 0, just_released = 0;
  std::optional<std::size_t> first_pressed, first_free;
  // Counts the transitions over all frames since the start, so a second press or release reported
  // in any of them would show up, and notes the first frame with the key down and the first one
  // after it with the key up.
  for (std::size_t i = start; i < records->size(); ++i) {
    const FrameRecord& r = (*records)[i];
    just_pressed += r.key_just_pressed;
    just_released += r.key_just_released;
    if (r.key_pressed && !first_pressed) first_pressed = i;
    if (first_pressed && !r.key_pressed && !first_free) first_free = i;
  }
  ASSERT_TRUE(first_pressed && first_free);
  EXPECT_EQ(just_pressed, 1);
  EXPECT_EQ(just_released, 1);
  EXPECT_TRUE((*records)[*first_pressed].key_just_pressed);
  EXPECT_TRUE((*records)[*first_free].key_just_released);
  // If the key is first down in frame n, five more frames run before key-up, up to n + 5, so the
  // first free frame is n + 6 at the earliest.
  EXPECT_GE(*first_free - *first_pressed, 6u) << "held through the frames before key-up";
}

TEST_F(WindowShell, AClickGivesTheCursorPositionInLogicalPixelsAndTheLeftButtonTransitions) {
  ASSERT_EQ(xdotool({"mousemove", "--window", xid, "--sync", "100", "50"}), 0);
  // The pointer's arrival is awaited before the click, so that the press happens at a known
  // position.
  ASSERT_TRUE(frames_until([&] { return last().cursor == CursorPosition{100, 50}; }));
  ASSERT_EQ(xdotool({"mousedown", "1"}), 0);
  ASSERT_TRUE(frames_until([&] { return last().left_pressed; }));
  // Reads the same record that ended the wait: the press has to be marked in the frame that first
  // shows the button down.
  EXPECT_TRUE(last().left_just_pressed);
  // One more frame with the button still held tells the lasting state from the transition.
  run_frames(1);
  EXPECT_TRUE(last().left_pressed);
  EXPECT_FALSE(last().left_just_pressed);
  ASSERT_EQ(xdotool({"mouseup", "1"}), 0);
  ASSERT_TRUE(frames_until([&] { return !last().left_pressed; }));
  EXPECT_TRUE(last().left_just_released);
  EXPECT_EQ(last().cursor, (CursorPosition{100, 50}));
}

TEST_F(WindowShell, WheelUpAndDownGiveLineMessagesOfPlusAndMinusOne) {
  // X delivers wheel events to the window under the pointer.
  ASSERT_EQ(xdotool({"mousemove", "--window", xid, "--sync", "200", "200"}), 0);
  std::vector<input::MouseWheel> seen;
  // The count is a total, since the list grows across calls: the second call waits for two
  // messages in all, not two more. The condition also has a side effect, adding the latest
  // record's messages each time it is evaluated, so it must be evaluated once per frame.
  auto collect = [&](std::size_t count) {
    return frames_until([&] {
      for (const input::MouseWheel& m : last().wheels) seen.push_back(m);
      return seen.size() >= count;
    });
  };
  // In X the wheel is a pair of buttons: a click of 4 is one notch up, a click of 5 one notch
  // down.
  ASSERT_EQ(xdotool({"click", "4"}), 0);
  ASSERT_TRUE(collect(1));
  ASSERT_EQ(xdotool({"click", "5"}), 0);
  ASSERT_TRUE(collect(2));
  // Extra frames give a repeated message the chance to appear in the records scanned next.
  run_frames(3);
  for (const FrameRecord& r : *records)
    EXPECT_LE(r.wheels.size(), 1u);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].unit, input::MouseScrollUnit::Line);
  EXPECT_EQ(seen[0].y, 1.0f);
  EXPECT_EQ(seen[1].unit, input::MouseScrollUnit::Line);
  EXPECT_EQ(seen[1].y, -1.0f);
  EXPECT_EQ(seen[0].x, 0.0f);
  EXPECT_EQ(seen[0].window, primary);
}

TEST_F(WindowShell, AResizeFromOutsideSendsAResizeMessageAndUpdatesTheWindow) {
  ASSERT_EQ(xdotool({"windowsize", "--sync", xid, "320", "240"}), 0);
  ASSERT_TRUE(frames_until([&] { return !last().resizes.empty(); }));
  // The message gives the logical size and the window below the physical one. Both are 320 wide
  // because the scale factor here is 1.
  EXPECT_EQ(last().resizes.back().width, 320.0f);
  EXPECT_EQ(last().resizes.back().height, 240.0f);
  const Window& window = *app.world().get<Window>(primary);
  EXPECT_EQ(window.resolution.physical_width, 320u);
  EXPECT_EQ(window.resolution.physical_height, 240u);
}

TEST_F(WindowShell, ChangesToTheWindowReachTheSystemWindow) {
  {
    // The block ends the mutable access before any frame runs.
    auto window = app.world().get_mut<Window>(primary);
    (*window)->title = "renamed";
    (*window)->resolution.set(300, 200);
  }
  // The change is applied at the start of the next frame, and the system may report
  // the new size back within that frame's events or a later one's.
  std::optional<WindowResized> resized;
  // The latest message is copied out as the frames go by, since a later frame's record no longer
  // holds it.
  ASSERT_TRUE(frames_until([&] {
    if (!last().resizes.empty()) resized = last().resizes.back();
    return resized.has_value();
  })) << "the system reports the new size back";
  EXPECT_EQ(resized->width, 300.0f);
  EXPECT_EQ(resized->height, 200.0f);
  // Asks X rather than the component, which would show the new title even if it had never been
  // passed on. The line break comes from xdotool's output.
  EXPECT_EQ(app_framework_testing::xdotool_output({"getwindowname", xid}), "renamed\n");
  const std::string geometry = app_framework_testing::xdotool_output({"getwindowgeometry", xid});
  EXPECT_NE(geometry.find("Geometry: 300x200"), std::string::npos) << geometry;
}

TEST_F(WindowShell, AWindowManagersCloseEndsTheRunWithSuccess) {
  app_framework_testing::send_delete_window(std::stoul(xid));
  std::optional<app::AppExit> exit;
  const auto give_up = std::chrono::steady_clock::now() + app_framework_testing::kHangLimit;
  while (!exit && std::chrono::steady_clock::now() < give_up) exit = glfw::run_window_frame(app);
  ASSERT_TRUE(exit);
  EXPECT_TRUE(exit->is_success());
  // Closing removes the Window component as well as the system window, so a query finds none.
  EXPECT_EQ(ecs::query<Window>(app.world()).count(), 0u);
  EXPECT_EQ(glfw::x11_window(app.world(), primary), std::nullopt) << "the system window is gone";
}

TEST_F(WindowShell, ReactiveModeSleepsUntilAKeyWakesItForAFrameThatSeesTheKey) {
  // Lets events left over from opening and focusing the window pass first; one of them could wake
  // the loop before the key does.
  run_frames(5);
  // A wait limit far beyond the hang limit: a frame that came before the hang limit was
  // woken by the key, whatever the machine's load.
  const auto wait_limit = 2 * app_framework_testing::kHangLimit;
  // Both modes get the same limit, so it does not matter which of them is in force.
  app.world().insert_resource(WindowLoopSettings{UpdateMode::reactive(wait_limit), UpdateMode::reactive(wait_limit)});
  const std::size_t before = records->size();
  const auto start = std::chrono::steady_clock::now();
  // The key has to come from another process, because this thread is about to sleep inside the
  // frame call. The clock was started before the shell, so its half second lies within the
  // measured time.
  const int typist = app_framework_testing::start_shell("sleep 0.5; xdotool keydown a");
  ASSERT_EQ(glfw::run_window_frame(app), std::nullopt);
  const auto slept = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(app_framework_testing::wait_for(typist), 0);
  ASSERT_EQ(records->size(), before + 1) << "one frame ran";
  EXPECT_TRUE(last().key_just_pressed) << "the frame the key woke sees it";
  // The key comes after 500 ms; the bound leaves 100 ms of slack.
  EXPECT_GE(slept, 400ms) << "the loop slept until the key came";
  EXPECT_LT(slept, app_framework_testing::kHangLimit) << "the key, not the wait limit, woke it";
  // The X server keeps a key down after the test has ended, so it is released here for the tests
  // that follow.
  xdotool({"keyup", "a"});
}

// No loop settings are inserted, so this runs in the default mode: each of the 50 calls has to
// return with a frame run although no input arrives.
TEST_F(WindowShell, ContinuousModeRunsFramesWithoutEvents) {
  const std::size_t before = records->size();
  run_frames(50);
  EXPECT_EQ(records->size(), before + 50);
}

/// A window app made, run and dropped on a thread of its own, as a program that keeps
/// its main thread for other work does.
struct ThreadRun {
  // Written by the app's thread and polled by the caller, hence atomic. It keeps the last id after
  // the window has closed, so a value other than 0 means that a window was open at some time.
  std::atomic<unsigned long> xid{0};
  // Plain members, this one and the fault text, are written on the app's thread and may be read
  // only after the join.
  std::optional<app::AppExit> exit;
  std::string fault;
  // Ends the caller's wait early when the app stops without ever opening a window.
  std::atomic<bool> finished{false};

  // Returns after the app has been destroyed, not just finished: the app is local to the thread's
  // function, and the join waits for that function to end. Callers can therefore check GLFW's
  // state straight afterwards.
  void run(bool any_thread) {
    std::thread runner([&] {
      app::App app;
      WindowPlugin windows;
      windows.primary_window->title = "threaded window";
      windows.primary_window->resolution = WindowResolution::logical(320, 240);
      glfw::WindowShellPlugin shell;
      shell.run_on_any_thread = any_thread;
      app.add_plugins(windows).add_plugins(shell);
      // The id can only be looked up in the app's own world, so a system passes it out in each
      // Update.
      app.add_systems(app::Update, app::system("publish_window", [this](ecs::World& world) {
                        for (ecs::Entity e : ecs::query<ecs::Entity, ecs::With<PrimaryWindow>>(world).entities())
                          if (const std::optional<unsigned long> id = glfw::x11_window(world, e)) xid = *id;
                      }));
      // An exception that left the thread's function would terminate the whole process, so the
      // fault is kept as text for the caller to compare.
      try {
        exit = app.run();
      } catch (const tarven_utils::Fault& f) {
        fault = f.what();
      }
      finished = true;
    });
    // Without the permission no window is expected, so there is none to wait for or close.
    if (any_thread) {
      // Close the window once it is up, as a window manager would.
      const auto give_up = std::chrono::steady_clock::now() + app_framework_testing::kHangLimit;
      while (xid == 0 && !finished && std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(10ms);
      // Still 0 when the app failed or the time ran out. The title is checked with EXPECT, because
      // returning early would skip both the close and the join, and destroying a thread that is
      // still joinable terminates the program.
      if (xid != 0) {
        EXPECT_EQ(app_framework_testing::xdotool_output({"getwindowname", std::to_string(xid)}), "threaded window\n");
        app_framework_testing::send_delete_window(xid);
      }
    }
    runner.join();
  }
};

TEST(WindowShellThreads, WithRunOnAnyThreadAWindowAppRunsOnAnotherThread) {
  ThreadRun run;
  run.run(true);
  ASSERT_NE(run.xid, 0u) << "the window opened";
  EXPECT_EQ(run.fault, "");
  ASSERT_TRUE(run.exit);
  EXPECT_TRUE(run.exit->is_success());
  // Holds only because the run has joined its thread and the app with it.
  EXPECT_FALSE(glfw::glfw_initialised()) << "the dropped app, its window closed, released GLFW";
}

TEST(WindowShellThreads, WithoutItAWindowOnAnotherThreadIsRefusedBeforeGlfwStarts) {
  ThreadRun run;
  run.run(false);
  // The fault is thrown out of the app's run, so no exit is stored and the id keeps its initial 0.
  EXPECT_EQ(run.fault,
            "The window shell opens windows on the main thread only; set WindowShellPlugin::run_on_any_thread to "
            "open them on another");
  EXPECT_EQ(run.xid, 0u);
  EXPECT_FALSE(glfw::glfw_initialised());
}

/// An app with a default primary window, one frame run so that the window is open.
std::unique_ptr<app::App> open_window_app() {
  auto app = std::make_unique<app::App>();
  app->add_plugins(WindowPlugin{}).add_plugins(glfw::WindowShellPlugin{});
  EXPECT_EQ(glfw::run_window_frame(*app), std::nullopt);
  return app;
}

TEST(WindowShellThreads, GlfwStaysWithTheThreadThatStartedItWhileAWindowIsOpen) {
  const std::unique_ptr<app::App> holder = open_window_app();
  ASSERT_TRUE(glfw::glfw_initialised());
  ThreadRun run;
  // The permission is given, yet the run is refused: it allows a thread other than the main one,
  // but not a second thread while the first still has a window open.
  run.run(true);
  EXPECT_EQ(run.fault,
            "GLFW is in use on another thread: the windows of a process belong to the thread that opened the first");
  EXPECT_EQ(run.xid, 0u);
}

TEST(WindowShellThreads, AnAppDroppedWhileAnotherHoldsAWindowKeepsGlfw) {
  const std::unique_ptr<app::App> holder = open_window_app();
  {
    // The block drops this app while the other one is still alive. It opened no window, so its end
    // must not shut GLFW down for the holder.
    app::App headless;
    headless.add_plugins(WindowPlugin::without_windows(ExitCondition::DontExit)).add_plugins(glfw::WindowShellPlugin{});
    ASSERT_EQ(glfw::run_window_frame(headless), std::nullopt);
  }
  EXPECT_TRUE(glfw::glfw_initialised());
  ASSERT_EQ(glfw::run_window_frame(*holder), std::nullopt) << "the other app's window still works";
}

TEST(WindowShellThreads, OnceItsAppIsDroppedTheNextWindowsOpenOnOtherThreads) {
  // Opens a window on the main thread and drops it at once, so the threads below start with GLFW
  // free.
  open_window_app().reset();
  EXPECT_FALSE(glfw::glfw_initialised());
  // Two window apps, one after the other, each on a thread of its own: a render service
  // started a second time.
  for (int round = 0; round < 2; ++round) {
    // A fresh record for each round: an id left from the first would end the second round's wait
    // before its window was open.
    ThreadRun run;
    run.run(true);
    EXPECT_NE(run.xid, 0u) << "round " << round << ": the window opened";
    EXPECT_EQ(run.fault, "") << "round " << round;
    ASSERT_TRUE(run.exit) << "round " << round;
    EXPECT_TRUE(run.exit->is_success()) << "round " << round;
  }
}

TEST(HeadlessWindowShell, AnAppWithoutWindowsNeverOpensTheDisplay) {
  // Removes the variable for the whole process from here on. An attempt to open the X display
  // named by it would now fail.
  unsetenv("DISPLAY");
  app::App app;
  app.add_plugins(WindowPlugin::without_windows(ExitCondition::DontExit)).add_plugins(glfw::WindowShellPlugin{});
  int updates = 0;
  app.add_systems(app::Update, app::system("count", [&](app::MessageWriter<app::AppExit> exit) {
                    // The third update asks for the exit, so the count of 3 shows that the loop
                    // goes on without a window and stops in the frame of the request.
                    if (++updates == 3) exit.write(app::AppExit::success());
                  }));
  EXPECT_TRUE(app.run().is_success());
  EXPECT_EQ(updates, 3);
  EXPECT_FALSE(glfw::glfw_initialised());
}

}  // namespace
