/*
 * Runs the Log panel inside a test GUI app and checks what it holds after a frame. LogPanelApp
 * puts either a hand-made AppLogResource or the plugin's own into the world and draws the panel
 * from the GUI's panel callback, so the usual order is to push records into the queue, call update
 * and then read LogPanelState. Process logging is global state, so the tests that depend on
 * whether it is set up run in a child process and report back through its exit code.
 */
#include "velkora_editor/log/log_panel.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "velkora_editor_testing/gui_app.hpp"
#include "velkora_editor_testing/hover_item.hpp"
#include "velkora_editor_testing/log_fixtures.hpp"
#include "tarven_log/log.hpp"
#include "tarven_log/runtime/initialize.hpp"
#include "tarven_log_testing/child_test.hpp"
#include "tarven_utils/fault.hpp"
#include "velkora_editor/add_panel/add_panel_registry.hpp"
#include "velkora_editor/view/view_registry.hpp"

namespace velkora_editor::log {
namespace {

using tarven_log::Level;

/// A GUI app whose panel is the Log panel over `resource`.
struct LogPanelApp {
  /// With a resource, the panel over it; without one, over what CustomLogPlugin of
  /// `capacity` makes (nothing for 0).
  explicit LogPanelApp(std::optional<AppLogResource> resource, std::size_t capacity = 0)
      : gui([capacity](app_framework::app::App& app) {
          // A capacity of 0 must not reach the plugin here, because CustomLogPlugin faults on it.
          // Skipping it leaves the world without log resources, which is the state
          // DrawingWithoutItsResourcesFaultsNamingThem needs.
          if (capacity > 0) app.add_plugins(CustomLogPlugin(capacity));
        }) {
    // With a hand-made resource the fixture registers the view itself; on the plugin path neither
    // step is done here.
    if (resource) {
      gui.app.world().insert_resource(std::move(*resource));
      view::register_view<LogPanel>(gui.app);
    }
    *gui.panel = [this, id = view::ViewId::next()](app_framework::ecs::World& world) {
      // The callback captures `this`, so the fixture must stay where it was built. The id was
      // taken once at capture, so successive frames draw the same view and not a new one each
      // time.
      view::ViewDrawContext ctx{view::ViewIdentity(LogPanel::identity), id, gui.window, gui.window, world};
      // The panel object lasts for one draw, so whatever has to survive between frames lives in
      // the world as LogPanelState.
      LogPanel{}.draw_raw(ctx);
    };
  }

  LogPanelState& state() { return gui.app.world().resource<LogPanelState>(); }
  PanelQueue& queue() { return *gui.app.world().resource<AppLogResource>().queue; }

  // Follows `visible`, whose elements are indices into `entries`, so the result has the rows in
  // display order and leaves out entries that are stored but not listed.
  std::vector<std::string> shown() {
    std::vector<std::string> texts;
    const LogPanelState& panel = state();
    for (std::size_t i = 0; i < panel.visible.size(); ++i) texts.push_back(panel.entries[panel.visible[i]].display_text);
    return texts;
  }

  velkora_editor_testing::GuiApp gui;
};

// Leaves the sink guard and the lease empty: nothing feeds this queue but the test's own pushes,
// and no simulation log is held open.
AppLogResource resource_of_capacity(std::size_t capacity) {
  return AppLogResource{std::make_shared<PanelQueue>(capacity), std::nullopt, std::nullopt};
}

// A full queue gives up its oldest record for a forced push. With 150 pushes into 100 slots,
// records 0 to 49 fall out and 50 to 149 remain.
TEST(LogPanel, TheFirstDrawShowsTheNewestRecordsTheQueueKept) {
  LogPanelApp panel(resource_of_capacity(100));
  for (int i = 0; i < 150; ++i) {
    panel.queue().force_push(tarven_log::sink::LogRecord::synthetic(Level::Info, "app", std::to_string(i)));
  }
  panel.gui.app.update();
  const auto shown = panel.shown();
  ASSERT_EQ(shown.size(), 100u);
  EXPECT_EQ(shown.front(), "50");
  EXPECT_EQ(shown.back(), "149");
}

// The second message is 51 characters, 25 + 1 + 25, with its single space as the one place to
// break between words.
TEST(LogPanel, RowsAreLaidOutOnceAndWrappedToThePane) {
  LogPanelApp panel(resource_of_capacity(10));
  panel.queue().force_push(tarven_log::sink::LogRecord::synthetic(Level::Warn, "app", "short"));
  panel.queue().force_push(
      tarven_log::sink::LogRecord::synthetic(Level::Info, "app", std::string(25, 'x') + " " + std::string(25, 'y')));
  panel.gui.app.update();
  const auto& entries = panel.state().entries;
  ASSERT_TRUE(entries[0].galleys.message.has_value());
  ASSERT_TRUE(entries[0].galleys.level.has_value());
  EXPECT_EQ(entries[0].galleys.message->galley->lines.size(), 1u);
  EXPECT_EQ(entries[0].level_text, "  WARN");
  // The long message breaks between its two words.
  ASSERT_EQ(entries[1].galleys.message->galley->lines.size(), 2u);
  // The x's take offsets 0 to 24 and the space 25, so the second line starts at 26.
  EXPECT_EQ(entries[1].galleys.message->galley->lines[1].first, 26u);
  // Comparing the galley's address across two updates shows that the layout was kept; equal
  // content alone would also pass if it were rebuilt each frame.
  const auto* first_layout = entries[1].galleys.message->galley.get();
  panel.gui.app.update();
  EXPECT_EQ(panel.state().entries[1].galleys.message->galley.get(), first_layout);
}

TEST(LogPanel, AClickOnClearEmptiesTheListAndLaterRecordsAppearAfresh) {
  LogPanelApp panel(resource_of_capacity(10));
  for (const char* message : {"first", "second"}) {
    panel.queue().force_push(tarven_log::sink::LogRecord::synthetic(Level::Info, "app", message));
  }
  // This frame has to come first: it moves the records into the panel's entries and creates the
  // log_frame window that is looked up below.
  panel.gui.app.update();
  ASSERT_EQ(panel.shown(), (std::vector<std::string>{"first", "second"}));
  const ImGuiWindow* frame = velkora_editor_testing::find_window(panel.gui, "Panel/log_frame", true);
  ASSERT_NE(frame, nullptr);
  // The button is addressed by its ImGui id, which is derived from the frame's id and the label,
  // so renaming the button or moving it to another window breaks this lookup.
  const std::optional<ImVec2> clear = velkora_editor_testing::hover_item(panel.gui, *frame, velkora_editor_testing::item_id(frame->ID, "Clear"));
  ASSERT_TRUE(clear);
  panel.gui.click(*clear);
  // Read with no update in between, so the click itself has to run the frames that deliver it.
  EXPECT_EQ(panel.state().entries.size(), 0u);
  EXPECT_TRUE(panel.shown().empty());
  panel.queue().force_push(tarven_log::sink::LogRecord::synthetic(Level::Info, "app", "third"));
  panel.gui.app.update();
  EXPECT_EQ(panel.shown(), std::vector<std::string>{"third"});
}

// No resource and the default capacity of 0 mean that neither branch of the fixture supplies
// AppLogResource. The fault surfaces from update because that is where the panel is drawn.
TEST(LogPanel, DrawingWithoutItsResourcesFaultsNamingThem) {
  LogPanelApp panel(std::nullopt);
  try {
    panel.gui.app.update();
    FAIL() << "no fault";
  } catch (const tarven_utils::Fault& fault) {
    EXPECT_EQ(fault.message(), "Resource does not exist: velkora_editor::log::AppLogResource");
  }
}

// Construction and adding both sit inside the try, so the test holds whichever of the two raises
// the fault.
TEST(CustomLogPlugin, ACapacityOfZeroFaults) {
  app_framework::app::App app;
  try {
    app.add_plugins(CustomLogPlugin(0));
    FAIL() << "no fault";
  } catch (const tarven_utils::Fault& fault) {
    EXPECT_EQ(fault.message(), "capacity must be non-zero");
  }
}

// Run by WithoutAControllerTheOnlyRowIsTheWarning in a process of its own, where no
// earlier test has set process logging up.
TEST(DISABLED_CustomLogPluginChild, WithoutAControllerTheOnlyRowIsTheWarning) {
  // With a controller in place the plugin could attach its live sink, and the warning row checked
  // below would have no cause.
  ASSERT_EQ(tarven_log::runtime::controller(), nullptr);
  LogPanelApp panel(std::nullopt, 100);
  panel.gui.app.update();
  const auto& state = panel.state();
  ASSERT_EQ(state.entries.size(), 1u);
  EXPECT_EQ(state.entries[0].record.message, "global subscriber is externally owned; live sink unavailable");
  EXPECT_EQ(state.entries[0].record.target, "velkora_editor::log");
  EXPECT_EQ(state.entries[0].record.level, Level::Warn);
  // Without a controller there is nothing to attach to, so both handles stay empty while the
  // resource itself still exists and the panel can draw.
  const auto& resource = panel.gui.app.world().resource<AppLogResource>();
  EXPECT_FALSE(resource.sink_guard.has_value());
  EXPECT_FALSE(resource.lease.has_value());
  // The panel is offered to the user even when live capture is unavailable.
  const auto& items = panel.gui.app.world().resource<add_panel::AddPanelRegistry>().items;
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].title, "Log");
}

// GoogleTest passes over names starting with DISABLED_ in a normal run, so the child test runs
// when it is asked for by its full name. The two names must be changed together.
TEST(CustomLogPlugin, WithoutAControllerTheOnlyRowIsTheWarning) {
  const tarven_log_testing::ChildRun run =
      tarven_log_testing::run_child_test("DISABLED_CustomLogPluginChild.WithoutAControllerTheOnlyRowIsTheWarning");
  EXPECT_EQ(run.code, 0) << run.printed;
}

// Process logging is set up in a child: it takes the process's default logger over.
TEST(CustomLogPlugin, CapturesTheProcessLogIntoThePanelAndSimulationLog) {
  // The child's exit code tells which step failed: 1 for setting logging up, 2 for a missing sink
  // or lease, 3 for the row in the panel, 4 for the line in the file.
  const velkora_editor_testing::InScratchDir dir;
  const auto [code, err] = velkora_editor_testing::in_child([&] {
    if (!tarven_log::runtime::initialize(Level::Info).has_value() || tarven_log::runtime::controller() == nullptr) {
      return 1;
    }
    {
      LogPanelApp panel(std::nullopt, 100);
      const auto& resource = panel.gui.app.world().resource<AppLogResource>();
      if (!resource.sink_guard || !resource.lease) return 2;
      // The field is kept apart from the message and joined on as "joint = 3" in both the panel
      // row and the file line.
      TARVEN_LOG_WARN_WITH("app", ("joint", 3), "through the {}", "sinks");
      panel.gui.app.update();
      const auto shown = panel.shown();
      // Searches for the row because other records of the process may have reached the panel too.
      if (std::ranges::find(shown, "through the sinks joint = 3") == shown.end()) return 3;
    }
    // The app is gone with its lease: the file is complete.
    const auto lines = velkora_editor_testing::untimed_lines(dir.path() / "simulation.log");
    return std::ranges::find(lines, " WARN app: through the sinks joint = 3") == lines.end() ? 4 : 0;
  });
  EXPECT_EQ(code, 0) << err;
}

}  // namespace
}  // namespace velkora_editor::log
