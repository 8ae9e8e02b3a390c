// The settings' defaults, the engine group they make and the headless loop's pace.

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tarvenapp/app/app_settings.hpp"
#include "tarvenapp/app/engine_plugins.hpp"

namespace tarvenapp::app {
namespace {

using namespace std::chrono_literals;

// Pins the defaults field by field, so a changed default has to be changed here too.
TEST(AppSettings, DefaultsAreTheProductTitleInfoLoggingAndOnlyVsyncSelectionAndToolbarOn) {
  const AppSettings settings;
  // The scene is a variant, and a fresh one must hold the Empty alternative.
  EXPECT_TRUE(std::holds_alternative<Empty>(settings.setup_scene.scene));
  EXPECT_TRUE(settings.setup_scene.gui_camera);
  EXPECT_EQ(settings.log_level, tarven_log::Level::Info);
  EXPECT_EQ(settings.title, "Tarven Sim 0.10.0");
  EXPECT_FALSE(settings.fps.has_value());
  EXPECT_FALSE(settings.layout.has_value());
  EXPECT_TRUE(settings.editor_toolbar);
  EXPECT_TRUE(settings.selection);
  EXPECT_TRUE(settings.vsync);
  EXPECT_TRUE(settings.terminal_ctrl_c);
  // This one is a callable, not a flag: false means that no interrupt check was given.
  EXPECT_FALSE(settings.interrupted);
  // Gathers the switches that must start off. A failure here does not tell which one was on.
  for (const bool off : {settings.force_play, settings.play, settings.run_on_any_thread, settings.disable_native_drop,
                         settings.editor_debug, settings.hud, settings.phys_drag, settings.panic_analyzer,
                         settings.perfvis, settings.headless, settings.buffer_export, settings.batch_render})
    EXPECT_FALSE(off);
}

// The wait is the length of one frame: 30 fps gives 1 s / 30 = 33 333 333 ns. Zero fps is treated
// like no fps, which also avoids dividing by zero.
TEST(HeadlessWait, IsOneOverFpsOrTenMicroseconds) {
  struct Case {
    std::optional<std::uint32_t> fps;
    std::chrono::nanoseconds wait;
  };
  for (const Case& c : {Case{30, 33'333'333ns}, Case{1, 1s}, Case{60, 16'666'666ns}, Case{std::nullopt, 10us},
                        Case{0, 10us}}) {
    const std::chrono::nanoseconds wait = headless_wait(c.fps);
    // One nanosecond of slack accepts either rounding: 1 s / 60 is 16 666 666.67 ns, so both
    // ...666 and ...667 pass.
    EXPECT_LE(std::chrono::abs(wait - c.wait), 1ns) << (c.fps ? std::to_string(*c.fps) : "none");
  }
}

// Matches whole names, so a plug-in has to be given with its full namespace.
bool holds(const std::vector<std::string>& names, const std::string& name) {
  return std::ranges::find(names, name) != names.end();
}

TEST(EnginePlugins, WindowShellIdentityCtrlCAndTheInterruptCheckFollowTheSettings) {
  const std::string shell = "app_framework::window::glfw::WindowShellPlugin";
  const std::string identity = "tarvenapp::native_window::NativeWindowIntegrationPlugin";
  const std::string ctrl_c = "app_framework::app::TerminalCtrlCHandlerPlugin";
  const std::string interrupt = "app_framework::app::InterruptCheckPlugin";
  struct Case {
    const char* name;
    // The inputs, copied into the settings. The flags on the next line are the plug-ins expected
    // to be enabled.
    bool headless, any_thread, terminal_ctrl_c, interrupted;
    bool shell, identity, ctrl_c;
  };
  // Shell and identity go with having a window, so both headless rows expect neither. The Ctrl-C
  // handler needs terminal_ctrl_c on and run_on_any_thread off: the "any thread" row asks for it
  // and still expects none.
  for (const Case& c : {Case{"window", false, false, true, false, true, true, true},
                        Case{"any thread", false, true, true, false, true, true, false},
                        Case{"headless", true, false, true, false, false, false, true},
                        Case{"headless without terminal Ctrl-C", true, false, false, false, false, false, false},
                        Case{"interrupt check", false, false, false, true, true, true, false}}) {
    AppSettings settings;
    settings.headless = c.headless;
    settings.run_on_any_thread = c.any_thread;
    settings.terminal_ctrl_c = c.terminal_ctrl_c;
    // It always answers false, so what enables the check is that a callable is set, not what it
    // returns.
    if (c.interrupted) settings.interrupted = [] { return false; };
    const std::vector<std::string> names = engine_plugins(settings).enabled_names();
    EXPECT_EQ(holds(names, shell), c.shell) << c.name;
    EXPECT_EQ(holds(names, identity), c.identity) << c.name;
    EXPECT_EQ(holds(names, ctrl_c), c.ctrl_c) << c.name;
    // Needs no expected flag of its own: the check must be enabled exactly when a callable was
    // set.
    EXPECT_EQ(holds(names, interrupt), c.interrupted) << c.name;
    // These last two do not depend on the row: anti-aliasing stays out and PBR stays in, headless
    // or not.
    EXPECT_FALSE(holds(names, "app_framework::render::AntiAliasingPlugin")) << c.name;
    EXPECT_TRUE(holds(names, "app_framework::pbr::PbrPlugin")) << c.name;
    if (c.identity) {
      // Right before the shell, so that the process is named before the window opens.
      const auto at = std::ranges::find(names, identity);
      // Ends the test if the identity plug-in is the last name, since the next line would then
      // read past the end.
      ASSERT_NE(at + 1, names.end());
      EXPECT_EQ(*(at + 1), shell) << c.name;
    }
  }
}

}  // namespace
}  // namespace tarvenapp::app
