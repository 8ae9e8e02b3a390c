// `TarvenApp::run` with its window under Xvfb: the window's title, size and icon, the
// process name, F11, and a run off the main thread, each a list of scripted steps.

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app_framework/ecs/query.hpp"
#include "app_framework/window/glfw/window_shell_plugin.hpp"
#include "app_framework/window/window.hpp"
#include "app_framework_testing/x11_driver.hpp"
#include "support/step_runner.hpp"
#include "tarven_log_testing/log_capture.hpp"
#include "tarvenapp/app/tarven_app.hpp"

namespace tarvenapp::app {
namespace {

namespace af = app_framework;
namespace xt = app_framework_testing;
using tarvenapp_test::always;
using tarvenapp_test::Step;
using tarvenapp_test::StepRunner;

// Compares the size alone, exactly and without regard to position. The steps below use it as the
// condition they wait for, so a size that never matches shows up as a timed-out step.
bool box_is(unsigned long window, unsigned width, unsigned height) {
  const xt::ScreenBox box = xt::screen_box(window);
  return box.width == width && box.height == height;
}

/// What `sh -c command` printed.
std::string shell_output(const std::string& command) {
  // The file name is fixed, so each call overwrites the last one's output and two calls must not
  // overlap. Without XDG_RUNTIME_DIR the file goes to /tmp.
  const std::string file = std::string(std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "/tmp") +
                           "/tarvenapp_window_test.out";
  // The shell has to exit before the file is read, or the text could be empty or cut short. The
  // redirection is appended to the command, so in a pipeline or a list it would cover just the
  // last part.
  xt::wait_for(xt::start_shell(command + " > " + file + " 2>&1"));
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), {}};
}

// /proc/self/comm names the process's main thread even when another thread reads it. getline drops
// the trailing newline, so the result compares directly with a plain name.
std::string own_comm() {
  std::ifstream comm("/proc/self/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

// The window can be queried only while the app runs, so the step's action stores what it sees in
// these locals and the expectations follow after `run` returns.
TEST(TarvenAppWindow, OneWindowWithTheTitleSizeIconAndProcessName) {
  std::string title, search, icon, comm;
  std::size_t window_entities = 0;
  // Starts empty, which is unequal to any mode, so a value that was never read cannot pass for
  // Fifo.
  std::optional<af::window::PresentMode> present_mode;
  // The icon reaches the X window with the shell's first changes, after the first update.
  const auto icon_of = [](unsigned long window) {
    return shell_output("xprop -id " + std::to_string(window) + " _NET_WM_ICON");
  };
  StepRunner runner({{"the 1280 x 720 window with an icon",
                      [&](af::ecs::World&, unsigned long window) {
                        // The size is tested first, so no shell is started for xprop until the
                        // window has its final size. Waiting for "Icon (" accepts any icon size;
                        // the exact 64 x 64 is checked after the run.
                        return box_is(window, 1280, 720) && icon_of(window).find("Icon (") != std::string::npos;
                      },
                      [&](af::ecs::World& world, unsigned long window) {
                        title = xt::xdotool_output({"getwindowname", std::to_string(window)});
                        // The anchors and escaped dots make the pattern match this exact title.
                        // xdotool prints one window id per line, so counting newlines later counts
                        // the matching windows.
                        search = xt::xdotool_output({"search", "--name", "^Tarven Sim 0\\.10\\.0$"});
                        icon = icon_of(window);
                        comm = own_comm();
                        const auto windows = af::ecs::query<af::window::Window>(world).items();
                        window_entities = windows.size();
                        present_mode = std::get<0>(windows.front()).present_mode;
                      }}});
  TarvenApp(AppSettings{}, tarvenapp_test::scripted(runner.script())).run();
  // Stops here on a timeout, as the strings below would still be empty and their failures would
  // hide the cause.
  ASSERT_EQ(runner.timed_out, "");
  EXPECT_EQ(title, "Tarven Sim 0.10.0\n");
  EXPECT_EQ(std::count(search.begin(), search.end(), '\n'), 1) << search;
  EXPECT_EQ(window_entities, 1U);
  EXPECT_EQ(present_mode, af::window::PresentMode::Fifo);  // vsync
  EXPECT_EQ(comm, "TarvenSim");
  // xprop shows an icon property by its size.
  EXPECT_NE(icon.find("Icon (64 x 64)"), std::string::npos) << icon;
}

// The height tells the states apart, as both are 1280 wide: 720 in the window, 800 over the
// screen. Two full presses go 720, 800, 720; then a key held down goes to 800 and has to stay
// there.
TEST(TarvenAppWindow, F11CoversTheScreenAndBackAndAHeldKeyTogglesOnce) {
  // Builds a step's action for one xdotool verb: "key" presses and releases, "keydown" and "keyup"
  // do one half each. The key event goes to whichever window has the focus, so the focus is set,
  // and waited for with --sync, first.
  const auto key = [](const char* action) {
    return [action](af::ecs::World&, unsigned long window) {
      xt::xdotool({"windowfocus", "--sync", std::to_string(window)});
      xt::xdotool({action, "F11"});
    };
  };
  const auto covers = [](af::ecs::World&, unsigned long window) { return box_is(window, 1280, 800); };
  const auto windowed = [](af::ecs::World&, unsigned long window) { return box_is(window, 1280, 720); };
  // Shared by the last two steps: the first passes on its 31st call and releases the key, the
  // second counts on from 31 and passes at 41, ten calls after the release.
  int held_frames = 0;
  // Read at the very end, so a toggle caused by a key repeat or by the release would leave it
  // false.
  bool still_fullscreen = false;
  StepRunner runner({
      {"the window", windowed, key("key")},
      {"fullscreen", covers, key("key")},
      {"windowed again", windowed, key("keydown")},
      {"fullscreen while held", covers, [](af::ecs::World&, unsigned long) {}},
      {"the key held", [&](af::ecs::World&, unsigned long) { return ++held_frames > 30; }, key("keyup")},
      {"released",
       [&](af::ecs::World&, unsigned long) { return ++held_frames > 40; },
       [&](af::ecs::World&, unsigned long window) { still_fullscreen = box_is(window, 1280, 800); }},
  });
  // Playing, the window updates every frame, so the held key's frames are counted.
  AppSettings settings;
  settings.play = true;
  TarvenApp(std::move(settings), tarvenapp_test::scripted(runner.script())).run();
  EXPECT_EQ(runner.timed_out, "");
  EXPECT_TRUE(still_fullscreen);
}

TEST(TarvenAppWindow, OffTheMainThreadBothIdentityStepsLogAtDebugAndTheAppGoesOn) {
  // Compared with itself later instead of with a fixed name, because an earlier test in the same
  // process may already have renamed it.
  const std::string comm_before = own_comm();
  tarven_log_testing::LogCapture capture;
  // `runner` and `capture` outlive the thread that uses them by reference: the join comes before
  // either is read.
  StepRunner runner({{"the window", always, [](af::ecs::World&, unsigned long) {}}});
  std::thread([&] {
    AppSettings settings;
    settings.run_on_any_thread = true;
    TarvenApp(std::move(settings), tarvenapp_test::scripted(runner.script())).run();
  }).join();
  EXPECT_EQ(runner.timed_out, "");
  EXPECT_EQ(runner.next, 1U);
  const std::string logged = capture.text();
  // Each entry is a fragment of one record, target, level and message, searched for on its own, so
  // the order of the two does not matter.
  for (const char* line :
       {"tarvenapp::native_window|debug|failed to configure the TarvenSim macOS process name: macOS application "
        "identity must be configured on the main thread",
        "tarvenapp::native_window|debug|failed to configure the TarvenSim macOS application icon: macOS application "
        "identity must be configured on the main thread"})
    EXPECT_NE(logged.find(line), std::string::npos) << line << "\nin:\n" << logged;
  EXPECT_EQ(own_comm(), comm_before);
}

}  // namespace
}  // namespace tarvenapp::app
