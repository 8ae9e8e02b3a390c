// The viewer program as a user starts it, a process of its own under Xvfb with openbox:
// its window destroyed from outside ends it with success, a counted run without --play
// goes through its frames without waiting for input, and a counted run on the manual
// clock takes the same steps to the same state every time.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app_framework_testing/x11_driver.hpp"

namespace {

namespace xt = app_framework_testing;

std::filesystem::path humanoid() {
  const char* testdata = std::getenv("TARVEN_TESTDATA");
  return std::filesystem::absolute(std::filesystem::path(testdata ? testdata : "../testdata") / ".." / "examples" /
                                   "humanoid.xml");
}

std::filesystem::path output(const std::string& name) {
  const char* out = std::getenv("TARVEN_TEST_OUTPUT");
  const std::filesystem::path folder = std::filesystem::path(out ? out : "/tmp") / "tarvenapp";
  std::filesystem::create_directories(folder);
  return folder / name;
}

std::string text_of(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

/// Starts `tarven-view arguments` with its output in `log`; the process id. A hang ends
/// after two minutes with `timeout`'s status 124.
int start_view(const std::string& arguments, const std::filesystem::path& log) {
  return xt::start_shell("exec timeout 120 " + std::string(TARVEN_VIEW_PROGRAM) + " " + arguments + " > " +
                         log.string() + " 2>&1");
}

/// Waits (a minute at most) until `log` holds `line`.
bool logged(const std::filesystem::path& log, const std::string& line) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (std::chrono::steady_clock::now() < give_up) {
    if (text_of(log).find(line) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

/// The ids of the visible windows whose name matches `pattern`, one per line, once there
/// is one: the window manager maps a window a while after the viewer creates it (a
/// minute at most, then none).
std::string visible_windows(const std::string& pattern) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  std::string windows;
  while ((windows = xt::xdotool_output({"search", "--onlyvisible", "--name", pattern})).empty() &&
         std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return windows;
}

struct WindowManager {
  WindowManager() : process(xt::start_window_manager()) {}
  ~WindowManager() {
    if (process > 0) xt::stop_process(process);
  }
  int process;
};

TEST(ViewProcess, TheWindowDestroyedFromOutsideEndsTheViewerWithSuccessAndALogLine) {
  const WindowManager manager;
  ASSERT_GT(manager.process, 0) << "openbox did not come up";
  const std::filesystem::path log = output("view_window_destroyed.log");
  const int view = start_view(humanoid().string() + " --play", log);
  ASSERT_TRUE(logged(log, "scene spawned")) << text_of(log);
  // The viewer's window, among those of the display named by its title.
  const std::string windows = visible_windows("^Tarven Sim");
  ASSERT_FALSE(windows.empty()) << text_of(log);
  const std::string window = windows.substr(0, windows.find('\n'));
  ASSERT_EQ(xt::xdotool({"windowclose", window}), 0);
  EXPECT_EQ(xt::wait_for(view), 0) << text_of(log);
  const std::string text = text_of(log);
  EXPECT_NE(text.find("is lost (the window was destroyed or its display went away): closing the window"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("terminate"), std::string::npos) << text;
}

TEST(ViewProcess, ACountedRunWithoutPlayEndsAfterItsFrames) {
  const std::filesystem::path log = output("view_counted_stopped.log");
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(xt::wait_for(start_view(humanoid().string() + " --frames 60", log)), 0) << text_of(log);
  // Waiting for input, the 60 frames took five minutes; the figure is for the log only.
  std::cout << "60 frames without --play took "
            << std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() << " s\n";
}

/// The rest of the first line of `text` after `start`, or none.
std::string line_after(const std::string& text, const std::string& start) {
  const std::size_t at = text.find(start);
  if (at == std::string::npos) return {};
  const std::size_t from = at + start.size();
  return text.substr(from, text.find('\n', from) - from);
}

// 30 frames of 16 666 700 ns hand the humanoid's 5 ms steps 500 001 000 ns: 100 steps,
// however long lavapipe takes over each frame, and the same joint positions bit for bit.
TEST(ViewProcess, ACountedRunOnTheManualClockTakesItsExactStepsToTheSameStateEveryTime) {
  std::vector<std::string> summaries;
  for (const char* run : {"first", "second"}) {
    const std::filesystem::path log = output(std::string("view_counted_fixed_dt_") + run + ".log");
    ASSERT_EQ(xt::wait_for(start_view(humanoid().string() + " --play --frames 30 --fixed-dt 0.0166667", log)), 0)
        << text_of(log);
    summaries.push_back(line_after(text_of(log), "after 30 frames: "));
  }
  EXPECT_THAT(summaries[0], testing::MatchesRegex("world 0: 100 steps, dof_pos hash [0-9a-f]{16}"));
  EXPECT_EQ(summaries[1], summaries[0]);
}

}  // namespace
