/*
 * Simplifies small trees written as text and compares the text that comes out. Each row is parsed,
 * simplified with its own options and printed from the root. Single-option rows show what one step
 * does alone, and the last rows show how the steps work together.
 */
#include <gtest/gtest.h>

#include "support/tile_text.hpp"

namespace {

using app_framework::tiles::SimplificationOptions;
using tiles_testing::parse_tree;
using tiles_testing::tree_text;

// The flags are given by position. An option without a value here would keep its own default and
// could blur the single-option rows.
SimplificationOptions none() { return {false, false, false, false, false, false}; }
// Takes a pointer to a member, so a row names the one flag it turns on over the all-off base.
SimplificationOptions only(bool SimplificationOptions::* option) {
  SimplificationOptions options = none();
  options.*option = true;
  return options;
}

struct Case {
  const char* name;
  SimplificationOptions options;
  const char* before;
  const char* after;
};

TEST(TileSimplification, EachStepOnASmallTree) {
  using O = SimplificationOptions;
  // An only child takes over the place, share and active mark of its pruned container: H[T[a]:3,
  // b] becomes H[a:3, b]. A joined container divides its share among its children in proportion:
  // an inner share of 2 over 3 and 1 gives 1.5 and 0.5. Emptying works upwards, so V[H[V[]], a]
  // ends as V[a]. With all options on, a lone pane in a split keeps its tabs, which the defaults
  // prune.
  const Case cases[] = {
      {"nothing on", none(), "H[a, T[], V[b], T[c]]", "H[a, T[], V[b], T[c]]"},
      {"empty tabs", only(&O::prune_empty_tabs), "H[a, T[], V[], b]", "H[a, V[], b]"},
      {"empty tabs, the active one", only(&O::prune_empty_tabs), "T[a, *T[], b]", "T[a, b]"},
      {"empty tabs, the root", only(&O::prune_empty_tabs), "T[]", ""},
      {"empty containers", only(&O::prune_empty_containers), "T[a, H[], T[], G[]]", "T[a, T[]]"},
      {"empty containers, once emptied", only(&O::prune_empty_containers), "V[H[V[]], a]", "V[a]"},
      {"single-child tabs", only(&O::prune_single_child_tabs), "H[T[a], T[b, c], V[d]]", "H[a, T[b, c], V[d]]"},
      {"single-child tabs, keeping the share", only(&O::prune_single_child_tabs), "H[T[a]:3, b]", "H[a:3, b]"},
      {"single-child tabs, the root", only(&O::prune_single_child_tabs), "T[T[a, b]]", "T[a, b]"},
      {"single-child containers", only(&O::prune_single_child_containers), "T[a, *H[b], V[c, d], T[e]]",
       "T[a, *b, V[c, d], T[e]]"},
      {"single-child containers, the root", only(&O::prune_single_child_containers), "V[H[a]]", "a"},
      {"panes in tabs", only(&O::all_panes_must_have_tabs), "H[a, T[b], V[c, T[d, e]]]",
       "H[T[a], T[b], V[T[c], T[d, e]]]"},
      {"panes in tabs, a root pane", only(&O::all_panes_must_have_tabs), "a", "T[a]"},
      {"join nested linear", only(&O::join_nested_linear_containers), "H[a, H[b, c], d]", "H[a, b:0.5, c:0.5, d]"},
      {"join nested linear, with shares", only(&O::join_nested_linear_containers), "H[a:2, H[b:3, c]:2]",
       "H[a:2, b:1.5, c:0.5]"},
      {"join nested linear, deeper", only(&O::join_nested_linear_containers), "V[V[a, V[b, c]], d]",
       "V[a:0.5, b:0.25, c:0.25, d]"},
      {"join nested linear, not across directions", only(&O::join_nested_linear_containers), "H[a, V[b, c]]",
       "H[a, V[b, c]]"},
      {"all, single-child tabs keep a pane's tab", SimplificationOptions::all(), "H[T[a], T[], V[T[b]]]",
       "H[T[a], T[b]]"},
      {"all, tabs in tabs", SimplificationOptions::all(), "T[T[a], b]", "T[a, b]"},
      {"all, a split under a tab", SimplificationOptions::all(), "T[a, *H[b, H[c]]]", "T[a, *H[T[b], T[c]]]"},
      {"defaults", SimplificationOptions{}, "H[T[a], T[], V[T[b]]]", "H[a, b]"},
  };
  for (const Case& c : cases) {
    auto tree = parse_tree(c.before);
    tree.simplify(c.options);
    EXPECT_EQ(tree_text(tree), c.after) << c.name;
  }
}

TEST(TileSimplification, RemovedTilesLeaveTheMap) {
  auto tree = parse_tree("H[T[a], T[], V[T[b]]]");
  tree.simplify(SimplificationOptions::all());
  // a, b, their two tab containers and the split: the empty tabs and the vertical went.
  EXPECT_EQ(tree.tiles.size(), 5u);
}

}  // namespace
