// Clicks on scene tree rows: the selection they leave and the events they produce.

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "tarvenapp/ui/scene_tree/scene_tree_view_state.hpp"

namespace tarvenapp::ui::scene_tree {
namespace {

using Event = SceneTreeSelectionEvent;
// The link and the geometry share index 1 on purpose: code that compared indices without the kind
// would take them for the same node.
constexpr SceneTreeNode a = SceneTreeNode::link(1), b = SceneTreeNode::geom(1), c = SceneTreeNode::joint(4);

struct ClickCase {
  const char* name;
  std::vector<SceneTreeNode> selected_before;
  bool shift;
  SceneTreeNode clicked;
  std::vector<SceneTreeNode> selected_after;
  std::vector<Event> events;
};

// GoogleTest finds this overload by argument type and prints the case's name in place of the
// struct's bytes.
void PrintTo(const ClickCase& test, std::ostream* out) { *out << test.name; }

class ClickTest : public testing::TestWithParam<ClickCase> {};

TEST_P(ClickTest, LeavesTheSelectionAndEvents) {
  const ClickCase& test = GetParam();
  SceneTreeViewState state;
  // Inserting directly bypasses the click handler, so pending_events holds what the one click
  // below adds and nothing else.
  for (const SceneTreeNode node : test.selected_before) state.selection.insert(node);
  state.shift_held = test.shift;
  state.handle_selection_click(test.clicked);
  // The listed nodes are distinct, so an equal size plus each one being contained means the two
  // sets are equal.
  EXPECT_EQ(state.selection.size(), test.selected_after.size());
  for (const SceneTreeNode node : test.selected_after) EXPECT_TRUE(state.selection.contains(node)) << debug(node);
  EXPECT_EQ(state.pending_events, test.events);
}

// A plain click sends a select even for a node already selected: with both nodes selected,
// clicking the second gives a deselect of the first and then a select of the second. Shift toggles
// the clicked node and leaves the others alone.
INSTANTIATE_TEST_SUITE_P(
    Clicks, ClickTest,
    testing::Values(
        ClickCase{"PlainOnTheSoleSelectedNodeOnlySelectsIt", {a}, false, a, {a}, {Event::select(a)}},
        ClickCase{"PlainOnAnotherNodeDeselectsTheOldFirst", {a}, false, b, {b}, {Event::deselect(a), Event::select(b)}},
        ClickCase{"PlainAmongSeveralKeepsOnlyTheClicked", {a, b}, false, b, {b}, {Event::deselect(a), Event::select(b)}},
        ClickCase{"ShiftOnASelectedNodeDeselectsOnlyIt", {a, b}, true, a, {b}, {Event::deselect(a)}},
        ClickCase{"ShiftOnANewNodeAddsIt", {a}, true, c, {a, c}, {Event::select(c)}}),
    [](const testing::TestParamInfo<ClickCase>& info) { return info.param.name; });

TEST(SceneTreeNode, DebugFormIsKindAndIndex) {
  EXPECT_EQ(debug(SceneTreeNode::link(3)), "Link(3)");
  EXPECT_EQ(debug(SceneTreeNode::joint(0)), "Joint(0)");
  EXPECT_EQ(debug(SceneTreeNode::geom(12)), "Geom(12)");
}

TEST(SceneTreeViewState, ASelectionEmptiesWhenTheModelGenerationChanges) {
  SceneTreeViewState state;
  // The generation is set before the click, so the selection belongs to generation 1. Following 1
  // again keeps it, and 2 empties it.
  state.follow_model_generation(1);
  state.handle_selection_click(a);
  state.follow_model_generation(1);
  EXPECT_TRUE(state.selection.contains(a)) << "same model";
  state.follow_model_generation(2);
  EXPECT_TRUE(state.selection.empty()) << "another model";
}

}  // namespace
}  // namespace tarvenapp::ui::scene_tree
