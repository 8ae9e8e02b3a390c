/*
 * Checks that the profiler plug-in obeys its environment switch and respects resources the app
 * already holds. Each switch test runs a shared helper in a child process and reads its exit code,
 * where 0 means that the panel's presence, the metric queue and the draw cache all agreed with the
 * switch. The last test builds its app in the test process and draws no frame.
 */
#include "render_toolkit/ui/profiler/ui_profiler_plugin.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "app_framework/gui/gui_plugin.hpp"
#include "render_toolkit/ui/profiler/draw_cache.hpp"
#include "render_toolkit/ui/profiler/profiler_config.hpp"
#include "velkora_editor_testing/log_fixtures.hpp"
#include "support/ui_app.hpp"
#include "velkora_profiler/custom_metrics.hpp"

namespace render_toolkit::ui::profiler {
namespace {

namespace af = app_framework;

/// In a child whose profiler switch is `switch_text`: a GUI app with the plug-in and
/// the panel open, three samples queued and one frame drawn. The child's exit code:
/// 0 when what the switch promises held, else the number of the check that failed.
int profile_three_samples(const char* switch_text, bool switched_on) {
  // The variable belongs to the whole process, hence the child, and it is set before the app is
  // built with the plug-in.
  setenv("VELKORA_PROFILER", switch_text, 1);
  render_toolkit_test::UiApp gui([](af::app::App& app) { app.add_plugins(UiProfilerPlugin{}); });
  auto& queue = velkora_profiler::custom_metrics::enable::get_metrics_cache();
  if (queue.capacity() != METRIC_QUEUE_CAPACITY) return 1;
  gui.app.world().resource<ProfilerConfig>().open = true;
  // All three samples share the name "step", so a drained queue gives one history of length 3.
  for (int i = 0; i < 3; ++i) queue.force_push(velkora_profiler::CustomMetric("step", i));
  gui.app.update();
  const auto order = gui.app.schedule(af::gui::GuiPrimaryContextPass).order(gui.app.world());
  const bool installed = std::ranges::find(order, "profiler_ui_stats") != order.end();
  if (installed != switched_on) return 2;
  const DrawCache& cache = gui.app.world().resource<DrawCache>();
  if (switched_on) return queue.len() == 0 && cache.histories.at("step").size() == 3 ? 0 : 3;
  return queue.len() == 3 && cache.histories.empty() ? 0 : 4;
}

TEST(UiProfilerPlugin, WithTheSwitchOffThePanelIsNotInstalledAndTheQueueStays) {
  const auto [code, err] = velkora_editor_testing::in_child([] { return profile_three_samples("off", false); });
  EXPECT_EQ(code, 0) << err;
}

TEST(UiProfilerPlugin, WithTheSwitchOnThePanelDrainsTheQueue) {
  const auto [code, err] = velkora_editor_testing::in_child([] { return profile_three_samples("1", true); });
  EXPECT_EQ(code, 0) << err;
}

TEST(UiProfilerPlugin, AddsTheGuiBridgeWhenAbsentAndKeepsResourcesTheAppHas) {
  af::app::App app;
  ProfilerConfig config;
  // The one named group marks this config: a plug-in that replaced it with a default would lose
  // the group.
  config.groups.emplace_back().name = "Physics";
  app.insert_resource(config);
  app.add_plugins(UiProfilerPlugin{});
  EXPECT_TRUE(app.is_plugin_added<af::gui::GuiPlugin>());
  EXPECT_EQ(app.world().resource<ProfilerConfig>().groups.size(), 1u);
  EXPECT_EQ(app.world().resource<DrawCache>().capacity, DEFAULT_HISTORY_CAPACITY);
}

}  // namespace
}  // namespace render_toolkit::ui::profiler
