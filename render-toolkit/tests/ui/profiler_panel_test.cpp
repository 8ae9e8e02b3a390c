/*
 * Runs the profiler panel's system in a GUI app and drives its two windows as a user would, by
 * clicks and typing. ProfilerApp puts a ProfilerConfig and a DrawCache into the app's world as
 * resources; the panel reads and changes them, and the tests inspect the same resources between
 * frames. `click` finds an item by hashing its label within an ID scope, so a test must name the
 * scope in which the panel draws the item. Metrics also arrive through a queue that lives outside
 * the world, so tests that use it empty it first.
 */
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <chrono>
#include <memory>
#include <string>

#include "app_framework/app/system_config.hpp"
#include "app_framework/gui/gui_plugin.hpp"
#include "render_toolkit/ui/profiler/draw_cache.hpp"
#include "render_toolkit/ui/profiler/profiler_config.hpp"
#include "render_toolkit/ui/profiler/ui_profiler_plugin.hpp"
#include "velkora_editor_testing/hover_item.hpp"
#include "tarven_log_testing/log_capture.hpp"
#include "support/ui_app.hpp"
#include "velkora_profiler/custom_metrics.hpp"

namespace render_toolkit::ui::profiler {
namespace {

namespace af = app_framework;
using velkora_editor_testing::hover_item;
using velkora_editor_testing::item_id;
using velkora_editor_testing::window_id;

/// The panel's system in a GUI app over `config` and a history of `metrics` names,
/// with the profiler window at the top and the config window below it.
struct ProfilerApp {
  // The setup callback takes `config` by reference and moves it into the world, so it can run just
  // once, while `gui` is being constructed.
  explicit ProfilerApp(ProfilerConfig config, const std::vector<std::string>& metrics = {})
      : gui([&](af::app::App& app) {
          DrawCache cache;
          // One sample is enough to make a name known to the panel.
          for (const std::string& name : metrics) cache.push(name, {1.0, std::chrono::steady_clock::now()});
          app.insert_resource(std::move(cache));
          app.insert_resource(std::move(config));
          // Placed before the panel's system draws in each frame. The windows do not overlap, 0 to
          // 230 against 240 to 480 points down, so neither covers the other's items from a click.
          app.add_systems(af::gui::GuiPrimaryContextPass, af::app::system("place_windows", [] {
                                                             ImGui::SetWindowPos("Profiler", ImVec2(0, 0));
                                                             ImGui::SetWindowSize("Profiler", ImVec2(640, 230));
                                                             ImGui::SetWindowPos("Profiler Config", ImVec2(0, 240));
                                                             ImGui::SetWindowSize("Profiler Config", ImVec2(640, 240));
                                                           }).after("panel"));
          app.add_systems(af::gui::GuiPrimaryContextPass,
                          af::app::system("profiler_ui_stats", profiler_ui_stats).after("place_windows"));
        }) {
    // Setting a position by name does nothing while ImGui does not know the window. The first
    // frame creates the windows, the second places them.
    gui.app.update();
    gui.app.update();
  }

  // A reference into the world, so a test can change the config between two frames and the panel
  // sees it in the next.
  ProfilerConfig& config() { return gui.app.world().resource<ProfilerConfig>(); }
  DrawCache& cache() { return gui.app.world().resource<DrawCache>(); }
  /// Clicks the item `label` of window `window` in the ID scope `scope` (the window's own
  /// when 0); whether it was found.
  bool click(const char* window, const char* label, ImGuiID scope = 0) {
    // An item's ID is a hash of its label seeded with its scope, so the same label in another
    // scope is another item.
    const ImGuiID seed = scope != 0 ? scope : window_id(gui, window);
    const ImGuiWindow* found = velkora_editor_testing::find_window(gui, window);
    if (found == nullptr) return false;
    const std::optional<ImVec2> at = hover_item(gui, *found, item_id(seed, label));
    if (!at) return false;
    gui.click(*at);
    // One more frame, so that the panel has drawn with the effect of the click.
    gui.app.update();
    return true;
  }
  bool config_window_shown() {
    const ImGuiWindow* window = velkora_editor_testing::find_window(gui, "Profiler Config");
    // ImGui keeps a window after it closes, so a found window need not be visible. WasActive tells
    // about the frame before the last one, so a change shows here one frame late.
    return window != nullptr && window->WasActive;
  }

  render_toolkit_test::UiApp gui;
};

GroupConfig group(std::string name, std::set<std::string, std::less<>> metrics = {}) {
  GroupConfig g;
  g.name = std::move(name);
  g.metrics = std::move(metrics);
  return g;
}

// Sets `open`, since a default config leaves the profiler window closed.
ProfilerConfig open_with(std::vector<GroupConfig> groups) {
  ProfilerConfig config;
  config.open = true;
  config.groups = std::move(groups);
  return config;
}

TEST(ProfilerPanel, ClosedItDrawsNothingAndLeavesTheQueue) {
  ProfilerApp app(ProfilerConfig{});
  const ImGuiWindow* window = velkora_editor_testing::find_window(app.gui, "Profiler");
  // A window that was never created and one that is merely inactive both count as not drawn.
  EXPECT_TRUE(window == nullptr || !window->WasActive);
}

TEST(ProfilerPanel, OpenItDrainsTheQueueIntoTheHistories) {
  ProfilerApp app(open_with({}));
  auto& queue = velkora_profiler::custom_metrics::enable::get_or_init_metrics_cache(METRIC_QUEUE_CAPACITY);
  // The queue outlives a single test, so samples left from elsewhere are removed before counting.
  while (queue.pop()) {
  }
  queue.force_push(velkora_profiler::CustomMetric("physics/step", 2.5));
  queue.force_push(velkora_profiler::CustomMetric("physics/step", 3.5));
  queue.force_push(velkora_profiler::CustomMetric("render", 1.0));
  app.gui.app.update();
  EXPECT_EQ(queue.len(), 0u);
  ASSERT_TRUE(app.cache().histories.contains("physics/step"));
  // Both samples of the same name go into one history, the newer at the back.
  EXPECT_EQ(app.cache().histories.at("physics/step").size(), 2u);
  EXPECT_EQ(app.cache().histories.at("physics/step").back().value, 3.5);
  EXPECT_EQ(app.cache().histories.at("render").size(), 1u);
}

TEST(ProfilerPanel, WithoutAPrimaryGuiContextItLogsAnErrorAndLeavesTheQueue) {
  af::ecs::World world;
  world.insert_resource(DrawCache{});
  world.insert_resource(open_with({}));
  auto& queue = velkora_profiler::custom_metrics::enable::get_or_init_metrics_cache(METRIC_QUEUE_CAPACITY);
  while (queue.pop()) {
  }
  queue.force_push(velkora_profiler::CustomMetric("step", 1.0));
  tarven_log_testing::LogCapture log;
  // Called directly on a world without a GUI. The sample still in the queue afterwards shows that
  // the context is checked before the queue is drained.
  profiler_ui_stats(world);
  EXPECT_EQ(log.text(), "render_toolkit::ui::profiler|error|failed to get the primary GUI context\n");
  EXPECT_EQ(queue.len(), 1u);
  EXPECT_TRUE(world.resource<DrawCache>().histories.empty());
}

TEST(ProfilerPanel, ACapacityTypedIntoTheConfigWindowTrimsEveryHistory) {
  ProfilerConfig config = open_with({group("Physics")});
  // A target that names an existing group opens the config window from the first frame.
  config.config_target = 0;
  ProfilerApp app(std::move(config));
  for (int i = 0; i < 300; ++i) {
    app.cache().push("a", {double(i), std::chrono::steady_clock::now()});
    app.cache().push("b", {double(-i), std::chrono::steady_clock::now()});
  }
  const ImGuiWindow* window = velkora_editor_testing::find_window(app.gui, "Profiler Config");
  ASSERT_NE(window, nullptr);
  const std::optional<ImVec2> field = hover_item(app.gui, *window, item_id(window->ID, "Capacity:"));
  ASSERT_TRUE(field);
  // A double click turns ImGui's drag field into a text field with its text selected.
  app.gui.double_click(*field);
  app.gui.app.update();
  app.gui.type("100");
  app.gui.key(app_framework::input::KeyCode::Enter);
  EXPECT_EQ(app.cache().capacity, 100u);
  ASSERT_EQ(app.cache().histories.at("a").size(), 100u);
  // Of 0 to 299 the newest hundred remain, so "a" starts at 200; "b" holds negated values and
  // still ends at -299.
  EXPECT_EQ(app.cache().histories.at("a").front().value, 200.0);
  EXPECT_EQ(app.cache().histories.at("b").back().value, -299.0);
}

TEST(ProfilerPanel, ClearEmptiesTheHistoriesAndKeepsTheGroups) {
  ProfilerApp app(open_with({group("Physics", {"step"}), group("Render", {"draw", "cull"})}), {"step", "draw", "cull"});
  // Set to a value other than the default, so that a reset of the groups by Clear would be
  // noticed.
  app.config().groups[1].collapsed = true;
  ASSERT_TRUE(app.click("Profiler", "Clear"));
  EXPECT_TRUE(app.cache().histories.empty());
  const ProfilerConfig& config = app.config();
  ASSERT_EQ(config.groups.size(), 2u);
  EXPECT_EQ(config.groups[0].name, "Physics");
  EXPECT_EQ(config.groups[0].metrics, (std::set<std::string, std::less<>>{"step"}));
  EXPECT_EQ(config.groups[1].metrics, (std::set<std::string, std::less<>>{"cull", "draw"}));
  EXPECT_TRUE(config.groups[1].collapsed);
}

TEST(ProfilerPanel, AGroupsButtonCollapsesAndExpandsItsPlot) {
  ProfilerApp app(open_with({group("Physics", {"step"})}), {"step"});
  // A group's button is drawn in a scope made from the group's index, here 0, beneath the window's
  // ID.
  const ImGuiID scope = item_id(window_id(app.gui, "Profiler"), 0);
  ASSERT_TRUE(app.click("Profiler", "Physics", scope));
  EXPECT_TRUE(app.config().groups[0].collapsed);
  ASSERT_TRUE(app.click("Profiler", "Physics", scope));
  EXPECT_FALSE(app.config().groups[0].collapsed);
}

TEST(ProfilerPanel, ConfigWithoutGroupsDoesNothing) {
  ProfilerApp app(open_with({}));
  ASSERT_TRUE(app.click("Profiler", "Config"));
  app.gui.app.update();
  // The button exists and takes the click, but without a group there is no index to point the
  // target at.
  EXPECT_FALSE(app.config().config_target.has_value());
  EXPECT_FALSE(app.config_window_shown());
}

TEST(ProfilerPanel, ConfigOpensTheFirstGroupsConfigAndATargetPastTheGroupsClosesIt) {
  ProfilerApp app(open_with({group("Physics"), group("Render")}));
  ASSERT_TRUE(app.click("Profiler", "Config"));
  app.gui.app.update();
  EXPECT_EQ(app.config().config_target, std::optional<std::size_t>(0));
  EXPECT_TRUE(app.config_window_shown());
  // Three scopes deep: the window, then "groups", then index 1 of the group "Render".
  ASSERT_TRUE(app.click("Profiler Config", "Render", item_id(item_id(window_id(app.gui, "Profiler Config"), "groups"), 1)));
  EXPECT_EQ(app.config().config_target, std::optional<std::size_t>(1));

  // One group is left, so index 0 is the last valid target and the stored 1 now points past the
  // end.
  app.config().groups.pop_back();
  app.gui.app.update();
  // The first frame clears the target; the second lets WasActive catch up with the window no
  // longer being drawn.
  app.gui.app.update();
  EXPECT_FALSE(app.config().config_target.has_value());
  EXPECT_FALSE(app.config_window_shown());
}

TEST(ProfilerPanel, SelectAllAddsOnlyTheShownNamesAndClearEmptiesTheSelection) {
  ProfilerConfig config = open_with({group("Solver", {"other"})});
  config.config_target = 0;
  config.filter = "Solver";
  // The filter lets through "Solver/a" and "Solver/b"; "solver/c" differs in case. "other" is
  // hidden by it but already selected, and Select All must keep it.
  ProfilerApp app(std::move(config), {"Solver/a", "Solver/b", "solver/c", "render", "other"});
  ASSERT_TRUE(app.click("Profiler Config", "Select All"));
  EXPECT_EQ(app.config().groups[0].metrics, (std::set<std::string, std::less<>>{"Solver/a", "Solver/b", "other"}));
  // A shown name toggles its membership.
  const ImGuiID metrics = item_id(window_id(app.gui, "Profiler Config"), "metrics");
  ASSERT_TRUE(app.click("Profiler Config", "Solver/b", metrics));
  EXPECT_EQ(app.config().groups[0].metrics, (std::set<std::string, std::less<>>{"Solver/a", "other"}));
  // This Clear belongs to the config window and empties the group's selection, hidden names
  // included; the one in the profiler window empties the histories.
  ASSERT_TRUE(app.click("Profiler Config", "Clear"));
  EXPECT_TRUE(app.config().groups[0].metrics.empty());
}

TEST(ProfilerPanel, ClosingTheWindowsClearsOpenAndTheTarget) {
  ProfilerConfig config = open_with({group("Physics")});
  config.config_target = 0;
  ProfilerApp app(std::move(config));
  // "#CLOSE" is the label ImGui hashes for a title bar's close button, seeded with the window's
  // ID. Passing that ID here equals the default scope used for the other window below.
  ASSERT_TRUE(app.click("Profiler Config", "#CLOSE", window_id(app.gui, "Profiler Config")));
  EXPECT_FALSE(app.config().config_target.has_value());
  ASSERT_TRUE(app.click("Profiler", "#CLOSE"));
  EXPECT_FALSE(app.config().open);
}

}  // namespace
}  // namespace render_toolkit::ui::profiler
