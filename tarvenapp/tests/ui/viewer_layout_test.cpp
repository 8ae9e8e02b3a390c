// The docked layouts: their trees and flags, and the fresh view ids each build takes.

#include "tarvenapp/ui/viewer_layout.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/layout_shape.hpp"

namespace tarvenapp::ui {
namespace {

namespace ws = velkora_editor::workspace;

using tarvenapp_test::layout_shape;
using tarvenapp_test::view_ids;

// Checks the docked layouts by writing their trees as text, with H and V for splits, Tabs for tab
// groups and title=identity for views. The text leaves out the view ids, which differ from build
// to build, so a separate test compares the ids by their distance from one another. The viewport
// heads the first column, above the first list of panels, and the second list forms a column of
// its own.
constexpr const char* kViewport = "Viewport=builtin::viewport";

struct Case {
  const char* name;
  // Held as a function so that the layout is built when its test runs; a layout stored here would
  // take its view ids while the parameters are being registered.
  std::function<ws::ViewerLayout()> build;
  std::string tree;
  std::uint8_t flag;
};

class LayoutTree : public testing::TestWithParam<Case> {};

TEST_P(LayoutTree, HasItsTreeAndFlag) {
  const ws::ViewerLayout layout = GetParam().build();
  EXPECT_EQ(layout_shape(layout), GetParam().tree);
  EXPECT_EQ(layout.options.bits, GetParam().flag);
}

// The case names become part of the test names, so they must be unique and hold just letters,
// digits and underscores. In the last two cases an empty list adds neither an empty tab group nor
// an empty column.
INSTANTIATE_TEST_SUITE_P(
    Layouts, LayoutTree,
    testing::Values(
        Case{"Interactive", interactive_viewer_layout,
             std::string("H[V[") + kViewport +
                 ", Tabs[Log=builtin::log, Files=tarven::files]], V[Tabs[Joint=tarven::joint, Selection=tarven::selection, "
                 "Scene Hierarchy=tarven::scene_tree, Dof=tarven::dof, Sensors=tarven::sensors, Contacts=tarven::contacts], "
                 "Tabs[Actuator=tarven::actuator, Scenes=tarven::scenes, Gizmos=tarven::gizmos, Simulation "
                 "Flags=tarven::simulation_flags, Statistics=tarven::statistics, Metrics=tarven::metrics]]]",
             1},
        Case{"Default", default_viewer_layout,
             std::string("H[V[") + kViewport +
                 ", Tabs[Log=builtin::log]], V[Tabs[Joint=tarven::joint, Sensors=tarven::sensors], "
                 "Actuator=tarven::actuator, Tabs[Dof=tarven::dof, Metrics=tarven::metrics]]]",
             1},
        Case{"EmptyFirstLeavesTheViewportAlone",
             [] { return build_viewer_layout({}, {view_leaf("Joint", "tarven::joint")}); },
             std::string("H[V[") + kViewport + "], V[Joint=tarven::joint]]", 0},
        Case{"EmptySecondLeavesOneColumn", [] { return build_viewer_layout({view_leaf("Log", "builtin::log")}, {}); },
             std::string("H[V[") + kViewport + ", Tabs[Log=builtin::log]]]", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InteractiveViewerLayout, ASecondBuildIsAnEqualTreeWithNewIdsTakenInListedOrderTheViewportLast) {
  const ws::ViewerLayout first = interactive_viewer_layout();
  const ws::ViewerLayout second = interactive_viewer_layout();
  EXPECT_EQ(layout_shape(second), layout_shape(first));
  const std::vector<std::uint64_t> before = view_ids(first);
  const std::vector<std::uint64_t> after = view_ids(second);
  ASSERT_EQ(after.size(), 15u);
  // Depth first the viewport comes first, yet it is declared after the fourteen panels.
  for (std::size_t i = 1; i < after.size(); ++i) EXPECT_EQ(after[i], after[1] + (i - 1)) << i;
  // If the first panel took id 20, the fourteenth has 33 and the viewport 34.
  EXPECT_EQ(after[0], after[1] + 14);
  // The viewport takes the last id of its build, so before[0] is the highest of the first build,
  // and exceeding it is enough to rule out any reuse.
  EXPECT_GT(after[1], before[0]) << "every id of the second build is new";
}

}  // namespace
}  // namespace tarvenapp::ui
