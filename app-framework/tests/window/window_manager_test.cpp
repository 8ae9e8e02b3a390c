/*
 * Runs an app's window under a real window manager and checks both directions of traffic between
 * them. Requests are made on the Window component, carried out while frames run, and confirmed
 * from the X properties and geometry as well as from the component. Changes made from outside with
 * command line tools have to show up in the app in turn. A system in the app copies what it sees
 * into a shared record that the tests read between frames. Since the manager is a separate
 * process, the effects are awaited by running frames until they appear.
 */
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app_framework/app/app.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/input/input_plugin.hpp"
#include "app_framework/input/mouse.hpp"
#include "app_framework/window/glfw/window_shell_plugin.hpp"
#include "app_framework/window/window_messages.hpp"
#include "app_framework/window/window_plugin.hpp"
#include "app_framework_testing/frames_until.hpp"
#include "app_framework_testing/x11_driver.hpp"

namespace {

using namespace app_framework;
using namespace app_framework::window;
using namespace std::chrono_literals;
using app_framework_testing::xdotool;

bool has(const std::vector<std::string>& names, const std::string& name) {
  return std::ranges::find(names, name) != names.end();
}

/// What the app saw: whether a left press asked for a drag, the left button's state, the moves.
struct Seen {
  // Set by the first press and not reset, so it tells that a request was made at some time, not
  // that one is pending.
  bool drag_requested = false;
  // Overwritten in every Update, so it holds the state of the latest frame.
  bool left_pressed = false;
  // Grows over the whole test; the last element is the newest move.
  std::vector<WindowMoved> moves;
};

/// A 640×480 window managed by openbox. A left press in it starts a drag-move, as a
/// press on a custom title bar would.
class ManagedWindow : public ::testing::Test {
protected:
  // The manager is started before the app opens its window, so the window is under management from
  // its first appearance. A failed assertion leaves this method early, but TearDown still runs.
  void SetUp() override {
    manager = app_framework_testing::start_window_manager();
    ASSERT_GT(manager, 0) << "openbox did not come up";
    WindowPlugin windows;
    windows.primary_window->title = "managed window test";
    windows.primary_window->resolution = WindowResolution::logical(640, 480);
    app.add_plugins(input::InputPlugin{}).add_plugins(windows).add_plugins(glfw::WindowShellPlugin{});
    // The system holds its own shared pointer to the record. The fixture's pointer is destroyed
    // before the app, since members go in reverse order, and the copy keeps the record alive for
    // the system.
    app.add_systems(app::Update,
                    app::system("drag_on_press", [seen = seen](app::Res<input::ButtonInput<input::MouseButton>> buttons,
                                                               app::MessageReader<WindowMoved> moves,
                                                               ecs::Query<ecs::Mut<Window>> windows) {
                      seen->left_pressed = buttons->pressed(input::MouseButton::Left);
                      for (const WindowMoved* m : moves.read()) seen->moves.push_back(*m);
                      // Only the frame of the press asks for a drag; testing for a held button
                      // would ask again in each frame.
                      if (!buttons->just_pressed(input::MouseButton::Left)) return;
                      windows.for_each([](ecs::Mut<Window> window) { window->start_drag_move(); });
                      seen->drag_requested = true;
                    }));
    // The X window exists only after a frame has run, and its id is dereferenced without a check
    // just below.
    ASSERT_EQ(glfw::run_window_frame(app), std::nullopt);
    primary = std::get<0>(ecs::query<ecs::Entity, ecs::With<PrimaryWindow>>(app.world()).single());
    xid = *glfw::x11_window(app.world(), primary);
    // WM_STATE 1 is the normal state, which the manager sets once it has taken the window on.
    ASSERT_TRUE(frames_until([&] { return app_framework_testing::wm_state(xid) == 1; })) << "openbox maps the window";
    ASSERT_EQ(xdotool({"windowfocus", "--sync", std::to_string(xid)}), 0);
  }
  // Runs before the members are destroyed, so the manager stops while the app still exists. The
  // test on the id skips this when the manager did not start.
  void TearDown() override {
    if (manager > 0) app_framework_testing::stop_process(manager);
  }

  bool frames_until(const std::function<bool()>& done) { return app_framework_testing::frames_until(app, done); }
  // For making requests; checks go through the read-only access below.
  Window& window() { return **app.world().get_mut<Window>(primary); }
  const Window& shown() { return *app.world().get<Window>(primary); }

  int manager = -1;
  app::App app;
  ecs::Entity primary;
  unsigned long xid = 0;
  std::shared_ptr<Seen> seen = std::make_shared<Seen>();
};

// The steps build on each other: each restore undoes the step before it, so their order matters.
TEST_F(ManagedWindow, MaximiseAndMinimiseRequestsReachTheWindowManagerAndAreServedOnce) {
  struct Step {
    const char* what;
    std::function<void(Window&)> request;
    std::function<bool()> done;
  };
  // Both directions are needed, since X keeps them as separate states and a window can be
  // maximised in just one.
  auto maximised = [&] {
    const auto state = app_framework_testing::net_wm_state(xid);
    return has(state, "_NET_WM_STATE_MAXIMIZED_VERT") && has(state, "_NET_WM_STATE_MAXIMIZED_HORZ");
  };
  // The window's size as the shell reports it equals what X shows.
  auto size_in_step = [&](unsigned width, unsigned height) {
    const app_framework_testing::ScreenBox box = app_framework_testing::screen_box(xid);
    return box.width == width && box.height == height && shown().resolution.physical_width == width &&
           shown().resolution.physical_height == height;
  };
  const Step steps[] = {
      {"maximise", [](Window& w) { w.set_maximized(true); },
       [&] {
         // The maximised size depends on the screen, so it is only required to exceed 640×480 both
         // ways. Passing the box's own size on then checks that the component agrees with X.
         const app_framework_testing::ScreenBox box = app_framework_testing::screen_box(xid);
         return maximised() && box.width > 640 && box.height > 480 && size_in_step(box.width, box.height);
       }},
      {"restore from maximised", [](Window& w) { w.set_maximized(false); },
       [&] { return !maximised() && size_in_step(640, 480); }},
      {"minimise", [](Window& w) { w.set_minimized(true); },
       [&] {
         // WM_STATE 3 is the iconic state, X's term for a minimised window.
         return app_framework_testing::wm_state(xid) == 3 && has(app_framework_testing::net_wm_state(xid), "_NET_WM_STATE_HIDDEN");
       }},
      {"restore from minimised", [](Window& w) { w.set_minimized(false); },
       [&] {
         return app_framework_testing::wm_state(xid) == 1 && !has(app_framework_testing::net_wm_state(xid), "_NET_WM_STATE_HIDDEN");
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.request(window());
    ASSERT_TRUE(frames_until(step.done));
    EXPECT_FALSE(shown().maximize_request || shown().minimize_request) << "a request is cleared once served";
  }
}

// The state is changed from outside the app, so the answer cannot come from a request that the app
// made itself.
TEST_F(ManagedWindow, IsMaximizedFollowsTheWindowManagersStateAndIsNoneWithoutASystemWindow) {
  EXPECT_EQ(glfw::is_maximized(app.world(), primary), false);
  for (const bool on : {true, false}) {
    const std::string change = on ? "add" : "remove";
    // The option -i makes wmctrl read the window as a numeric id instead of a title. The command
    // only sends a message, so its success does not mean that the state has changed yet.
    ASSERT_EQ(app_framework_testing::wait_for(app_framework_testing::start_shell(
                  "wmctrl -i -r " + std::to_string(xid) + " -b " + change + ",maximized_vert,maximized_horz")),
              0);
    ASSERT_TRUE(frames_until([&] { return glfw::is_maximized(app.world(), primary) == on; })) << "maximised " << on;
  }
  // A freshly spawned entity has no system window, which is a different answer from a window that
  // is not maximised.
  EXPECT_EQ(glfw::is_maximized(app.world(), app.world().spawn()), std::nullopt);
}

TEST_F(ManagedWindow, ADragMoveLetsTheWindowManagerMoveTheWindowWithThePointer) {
  const app_framework_testing::ScreenBox start = app_framework_testing::screen_box(xid);
  // The pointer has to be over the window, or the press would not reach the app.
  ASSERT_EQ(xdotool({"mousemove", "--window", std::to_string(xid), "--sync", "100", "50"}), 0);
  ASSERT_EQ(xdotool({"mousedown", "1"}), 0);
  ASSERT_TRUE(frames_until([&] { return seen->drag_requested; }));
  // The manager takes the pointer once it has read the request; each motion after that
  // puts the window at its start plus the pointer's way since the press.
  for (int step = 0; step < 10; ++step) {
    // Ten steps of (10, 6) add up to (100, 60), the offset expected below. The frames in between
    // let the app handle events while the drag goes on.
    ASSERT_EQ(xdotool({"mousemove_relative", "--sync", "10", "6"}), 0);
    for (int frame = 0; frame < 3; ++frame) ASSERT_EQ(glfw::run_window_frame(app), std::nullopt);
  }
  ASSERT_EQ(xdotool({"mouseup", "1"}), 0);
  const Position moved{start.x + 100, start.y + 60};
  // The position is optional, and an empty one compares unequal, so the wait goes on until a
  // position has been reported. The fallbacks serve only the failure message.
  ASSERT_TRUE(frames_until([&] { return shown().position == moved; }))
      << "at " << shown().position.value_or(Position{}).x << ", " << shown().position.value_or(Position{}).y
      << " from " << start.x << ", " << start.y;
  const app_framework_testing::ScreenBox end = app_framework_testing::screen_box(xid);
  EXPECT_EQ(end.x, moved.x);
  EXPECT_EQ(end.y, moved.y);
  ASSERT_FALSE(seen->moves.empty());
  // The last message has to carry the final position; the earlier ones may hold any stop on the
  // way.
  EXPECT_EQ(seen->moves.back().position, moved);
  EXPECT_EQ(seen->moves.back().window, primary);
  EXPECT_FALSE(seen->left_pressed) << "the manager took the button's release; the app sees it released";
  EXPECT_FALSE(shown().drag_move_request);
}

}  // namespace
