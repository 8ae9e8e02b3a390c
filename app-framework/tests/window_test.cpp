/*
 * Checks window sizing, the loop settings and the window plugin's handling of close requests. The
 * plugin tests build an app, add the plugin, write a close request into the world's message
 * resource and call update(), because the effects are read only after that update. Results are
 * then read from the window count, the WindowClosed messages and should_exit().
 */
#include <optional>

#include <gtest/gtest.h>

#include "app_framework/app/app.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/window/update_mode.hpp"
#include "app_framework/window/window_messages.hpp"
#include "app_framework/window/window_plugin.hpp"

namespace {

using namespace app_framework;
using namespace app_framework::window;

// Call this while the primary window still exists: WindowExit looks it up before the update that
// closes it.
ecs::Entity primary(app::App& app) {
  return std::get<0>(ecs::query<ecs::Entity, ecs::With<PrimaryWindow>>(app.world()).single());
}

TEST(Window, LogicalSizeIsPhysicalOverScaleFactorAndTheOverrideWins) {
  WindowResolution r;
  r.physical_width = 1280;
  r.physical_height = 960;
  r.base_scale_factor = 2;
  EXPECT_EQ(r.width(), 640);
  EXPECT_EQ(r.height(), 480);
  // The override replaces the base factor and is not multiplied with it: 1280 / 1 = 1280.
  r.scale_factor_override = 1;
  EXPECT_EQ(r.width(), 1280);
  // set() takes a logical size, so the factor in force decides the pixels: 300 × 1 = 300 here, 300
  // × 2 = 600 once the override is gone.
  r.set(300, 200);
  EXPECT_EQ(r.physical_width, 300u);
  r.scale_factor_override.reset();
  r.set(300, 200);
  EXPECT_EQ(r.physical_width, 600u);
  EXPECT_EQ(r.physical_height, 400u);
}

TEST(WindowLoopSettings, UnfocusedGamesWakeAtTheLatestEverySixtiethOfASecond) {
  const app_framework::window::UpdateMode unfocused = app_framework::window::WindowLoopSettings::game().unfocused_mode;
  EXPECT_FALSE(unfocused.continuous);
  // A sixtieth of a second is 16,666,666.67 ns, cut to whole nanoseconds.
  EXPECT_EQ(unfocused.wait, std::chrono::nanoseconds(16'666'666));
}

TEST(WindowPlugin, SpawnsThePrimaryWindowOrNone) {
  app::App with;
  with.add_plugins(WindowPlugin{});
  EXPECT_EQ(ecs::query<Window>(with.world()).count(), 1u);
  EXPECT_EQ(std::get<0>(ecs::query<Window, ecs::With<PrimaryWindow>>(with.world()).single()).title, "App");

  app::App without;
  without.add_plugins(WindowPlugin::without_windows(ExitCondition::DontExit));
  without.update();
  EXPECT_EQ(ecs::query<Window>(without.world()).count(), 0u);
  EXPECT_EQ(without.should_exit(), std::nullopt);
}

struct ExitCase {
  ExitCondition condition;
  bool close_primary_exits;
  bool close_other_exits;
};

class WindowExit : public ::testing::TestWithParam<ExitCase> {};

TEST_P(WindowExit, ClosingWindowsEndsTheRunAsTheConditionSays) {
  app::App app;
  WindowPlugin plugin;
  plugin.exit_condition = GetParam().condition;
  app.add_plugins(plugin);
  // Spawned without PrimaryWindow, so its closing counts towards OnAllClosed but not
  // OnPrimaryClosed.
  const ecs::Entity second = app.world().spawn(Window{});
  app.update();
  ASSERT_EQ(app.should_exit(), std::nullopt);

  app.world().resource<ecs::Messages<WindowCloseRequested>>().write({primary(app)});
  app.update();
  EXPECT_EQ(ecs::query<Window>(app.world()).count(), 1u);
  EXPECT_EQ(app.world().resource<ecs::Messages<WindowClosed>>().all().size(), 1u);
  EXPECT_EQ(app.should_exit().has_value(), GetParam().close_primary_exits);

  app.world().resource<ecs::Messages<WindowCloseRequested>>().write({second});
  app.update();
  EXPECT_EQ(ecs::query<Window>(app.world()).count(), 0u);
  // An exit asked for by the first close must still stand after the second, hence the "or".
  EXPECT_EQ(app.should_exit().has_value(), GetParam().close_primary_exits || GetParam().close_other_exits);
  // Under DontExit there is no exit value to dereference.
  if (app.should_exit()) {
    EXPECT_TRUE(app.should_exit()->is_success());
  }
}

INSTANTIATE_TEST_SUITE_P(Conditions, WindowExit,
                         ::testing::Values(ExitCase{ExitCondition::OnAllClosed, false, true},
                                           ExitCase{ExitCondition::OnPrimaryClosed, true, false},
                                           ExitCase{ExitCondition::DontExit, false, false}));

TEST(WindowPlugin, WithoutCloseWhenRequestedTheWindowStays) {
  app::App app;
  WindowPlugin plugin;
  plugin.close_when_requested = false;
  app.add_plugins(plugin);
  app.world().resource<ecs::Messages<WindowCloseRequested>>().write({primary(app)});
  app.update();
  EXPECT_EQ(ecs::query<Window>(app.world()).count(), 1u);
  EXPECT_EQ(app.should_exit(), std::nullopt);
}

}  // namespace
