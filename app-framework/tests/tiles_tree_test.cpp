/*
 * Builds and edits tile trees and compares their text with the expected form. Tiles sit in a map
 * by id and containers list their children by id, so a tile can be in the map without being
 * reached from the root. The text shows only what the root reaches, which is why some tests also
 * check the map. Ids count up from 1 in the order of insertion, and the expected messages depend
 * on that.
 */
#include <string>

#include <gtest/gtest.h>

#include "support/tile_text.hpp"

namespace {

using namespace app_framework::tiles;
using tiles_testing::NamedTree;
using tiles_testing::pane_tile;
using tiles_testing::parse_tree;
using tiles_testing::tree_text;

TEST(TileTree, BuildsFromNestedContainers) {
  Tiles<std::string> tiles;
  const TileId a = tiles.insert_pane("a"), b = tiles.insert_pane("b"), c = tiles.insert_pane("c");
  // The panes took ids 1 to 3, so this container is 4, the next 5 and the root 6. Children come
  // first because a container is made from their ids.
  const TileId tabs = tiles.insert_tab_tile({a, b});
  const TileId right = tiles.insert_vertical_tile({c});
  const TileId root = tiles.insert_horizontal_tile({tabs, right});
  // The map is moved into the tree, so from here on it is reached only through tree.tiles.
  NamedTree tree("tree", std::move(tiles), root);

  EXPECT_EQ(tree_text(tree), "H[T[a, b], V[c]]");
  EXPECT_EQ(to_string(root), "TileId(6)");
  EXPECT_EQ(tree.tiles.parent_of(a), tabs);
  EXPECT_EQ(tree.tiles.parent_of(right), root);
  EXPECT_EQ(tree.tiles.parent_of(root), std::nullopt);
  // No tab was chosen, so the first child is the active one.
  EXPECT_EQ(tree.tiles.get_container(tabs)->as_tabs()->active, a);
  EXPECT_EQ(tree.tiles.get_container(root)->kind(), ContainerKind::Horizontal);
  EXPECT_TRUE(tree.tiles.is_under(c, root));
  EXPECT_FALSE(tree.tiles.is_under(root, c));

  const std::vector<std::string> names{"x", "y"};
  EXPECT_EQ(tree_text(NamedTree::new_tabs("t", names)), "T[x, y]");
  EXPECT_EQ(tree_text(NamedTree::new_horizontal("h", names)), "H[x, y]");
  EXPECT_EQ(tree_text(NamedTree::new_vertical("v", names)), "V[x, y]");
  EXPECT_EQ(tree_text(NamedTree::new_grid("g", names)), "G[x, y]");
  EXPECT_EQ(tree_text(parse_tree("V[T[a, *~b], H[c:2, d]]")), "V[T[a, *~b], H[c:2, d]]");
}

TEST(TileTree, TheParentIsTheFirstContainerInMapOrder) {
  Tiles<std::string> tiles;
  const TileId a = tiles.insert_pane("a"), b = tiles.insert_pane("b");
  const TileId first = tiles.insert_tab_tile({b});
  const TileId second = tiles.insert_tab_tile({a});
  // This does not take the pane out of second, so two containers list it from now on. That is why
  // its parent can change to second once first is removed below.
  ASSERT_TRUE(tiles.insert_child(first, 0, a));
  // `second` listed a before `first` did, but `first` comes first in the map.
  EXPECT_EQ(tiles.parent_of(a), first);
  EXPECT_EQ(tiles.parent_of(b), first);
  tiles.remove(first);
  EXPECT_EQ(tiles.parent_of(a), second);
}

TEST(TileTree, GarbageCollectionAfterARootChange) {
  auto tree = parse_tree("H[T[a, b], c]");
  const TileId old_root = *tree.root;
  const TileId d = tree.tiles.insert_pane("d");
  // The root is replaced by hand, which leaves the old tree in the map. Collection then drops what
  // the new root does not reach, and only d and its tab container stay.
  tree.root = tree.tiles.insert_tab_tile({d});
  tree.gc();
  EXPECT_EQ(tree_text(tree), "T[d]");
  EXPECT_EQ(tree.tiles.size(), 2u);
  EXPECT_FALSE(tree.tiles.contains(old_root));

  auto kept = parse_tree("H[T[a, b], c]");
  // The callback returns true for a pane to keep. Here b goes both from the map and from its
  // container's list, leaving a, c and two containers.
  kept.gc([](TileId, const std::string& pane) { return pane != "b"; });
  EXPECT_EQ(tree_text(kept), "H[T[a], c]");
  EXPECT_EQ(kept.tiles.size(), 4u);

  auto gone = parse_tree("H[a]");
  // The tree's root still names the removed tile. Collection resets it and, with no root to start
  // from, clears whatever is left in the map.
  gone.tiles.remove(*gone.root);
  gone.gc();
  EXPECT_EQ(gone.root, std::nullopt);
  EXPECT_TRUE(gone.tiles.empty());
}

TEST(TileTree, RemovingATileTakesEverythingUnderItAndItsListing) {
  auto tree = parse_tree("H[T[a, *V[b, c]], d]");
  const TileId split = *tree.tiles.parent_of(pane_tile(tree, "b"));
  // The three are the split, b and c. Four tiles remain: a, its tab container, d and the root.
  EXPECT_EQ(tree.tiles.remove_recursively(split).size(), 3u);
  EXPECT_EQ(tree_text(tree), "H[T[a], d]");
  EXPECT_EQ(tree.tiles.size(), 4u);
}

TEST(TileTree, MovingIntoATabContainerAtAnIndex) {
  struct Case {
    const char* before;
    const char* moved;
    std::optional<std::size_t> index;
    const char* after;
  };
  const Case cases[] = {
      {"H[T[a, b, c], T[d]]", "d", 1, "H[T[a, *d, b, c], T[]]"},
      {"H[T[a, b, c], T[d]]", "d", std::nullopt, "H[T[a, b, c, *d], T[]]"},
      {"H[T[a, b, c], T[d]]", "d", 9, "H[T[a, b, c, *d], T[]]"},
      // Within its own bar the index counts the other tabs.
      {"T[a, b, c]", "a", 2, "T[b, c, *a]"},
      {"T[a, b, c]", "c", 0, "T[c, a, b]"},
  };
  for (const Case& c : cases) {
    auto tree = parse_tree(c.before);
    const TileId tabs = *tree.tiles.parent_of(pane_tile(tree, "a"));
    // The moved tile becomes the active tab, and an index past the end, such as 9, acts like no
    // index. Moving a to 2 in its own container first leaves b and c, so it lands at the end. A
    // container emptied by the move stays as T[].
    ASSERT_TRUE(tree.move_tile_to_container(pane_tile(tree, c.moved), tabs, c.index)) << c.before;
    EXPECT_EQ(tree_text(tree), c.after) << c.before << " moving " << c.moved;
  }
}

TEST(TileTree, MovingBesideATile) {
  struct Case {
    const char* before;
    Side side;
    const char* after;
  };
  // c moves beside a's tab container.
  const Case cases[] = {
      {"H[T[a]:2, T[b, c]]", Side::Right, "H[T[a]:2, c:2, T[b]]"},
      {"H[T[a]:2, T[b, c]]", Side::Left, "H[c:2, T[a]:2, T[b]]"},
      {"H[T[a]:2, T[b, c]]", Side::Bottom, "H[V[T[a], c]:2, T[b]]"},
      {"V[T[a], T[b, c]]", Side::Top, "V[c, T[a], T[b]]"},
      {"T[T[a], *H[b, c]]", Side::Right, "T[H[T[a], c], *H[b]]"},
  };
  for (const Case& c : cases) {
    auto tree = parse_tree(c.before);
    const TileId neighbour = *tree.tiles.parent_of(pane_tile(tree, "a"));
    // Left and right need a horizontal parent, top and bottom a vertical one. If the neighbour's
    // parent already runs that way, the tile joins it with the neighbour's share, as c:2 does.
    // Otherwise a new split of the two takes the neighbour's place and share, as in V[T[a], c]:2,
    // and this also happens under a tab container.
    ASSERT_TRUE(tree.move_beside(pane_tile(tree, "c"), neighbour, c.side)) << c.before;
    EXPECT_EQ(tree_text(tree), c.after) << c.before;
  }
  // Beside the root: a new split becomes the root.
  auto tree = parse_tree("T[a, b]");
  // The neighbour is also the container that b leaves, so it ends up inside the new split with
  // only a in it.
  ASSERT_TRUE(tree.move_beside(pane_tile(tree, "b"), *tree.root, Side::Left));
  EXPECT_EQ(tree_text(tree), "H[b, T[a]]");
}

TEST(TileTree, RefusedEditsSayWhyAndChangeNothing) {
  auto tree = parse_tree("H[T[a, b], V[c]]");
  // Parsing gave a 1, b 2, their tabs 3, c 4, the vertical split 5 and the root 6; stray becomes
  // 7. The messages below spell out these ids.
  const TileId a = pane_tile(tree, "a"), c = pane_tile(tree, "c");
  const TileId tabs = *tree.tiles.parent_of(a), split = *tree.tiles.parent_of(c), root = *tree.root;
  // This pane is in the map but in no container, while the id 99 was never handed out, so the two
  // reach different refusals.
  const TileId stray = tree.tiles.insert_pane("stray");
  const TileId missing{99};
  struct Case {
    std::expected<void, TileEditError> result;
    std::string message;
  };
  // The edits run while the array is filled, in row order and on one shared tree. A refused edit
  // that still changed something would show in the final text check.
  const Case cases[] = {
      {tree.move_tile_to_container(tabs, tabs), "TileId(3) cannot move into TileId(3), which lies under it"},
      {tree.move_tile_to_container(root, split), "TileId(6) cannot move into TileId(5), which lies under it"},
      {tree.move_tile_to_container(a, c), "TileId(4) is not a container"},
      {tree.move_tile_to_container(missing, tabs), "TileId(99) is not in the tile map"},
      {tree.move_beside(a, stray, Side::Left), "TileId(7) is neither the root nor in a container"},
      {tree.move_beside(root, stray, Side::Left), "TileId(6) is the root and cannot move"},
      {tree.tiles.set_active_tab(split, c), "TileId(5) is not a tab container"},
      {tree.tiles.set_active_tab(tabs, c), "TileId(3) does not list TileId(4)"},
      {tree.tiles.insert_child(split, 0, root), "TileId(6) cannot move into TileId(5), which lies under it"},
      {tree.tiles.replace_child(tabs, c, stray), "TileId(3) does not list TileId(4)"},
      {tree.tiles.insert_child(missing, 0, a), "TileId(99) is not in the tile map"},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.result) << c.message;
    EXPECT_EQ(c.result.error().message(), c.message);
  }
  EXPECT_EQ(tree_text(tree), "H[T[a, b], V[c]]");
}

TEST(TileTree, ContainerEdits) {
  auto tree = parse_tree("H[T[a, b], V[c]:2]");
  const TileId b = pane_tile(tree, "b"), c = pane_tile(tree, "c");
  const TileId tabs = *tree.tiles.parent_of(b), split = *tree.tiles.parent_of(c), root = *tree.root;
  const TileId d = tree.tiles.insert_pane("d"), e = tree.tiles.insert_pane("e");
  ASSERT_TRUE(tree.tiles.set_active_tab(tabs, b));
  ASSERT_TRUE(tree.tiles.insert_child(root, 1, d, 0.5f));
  // The new pane takes over both the place and the share of 2 of the split it replaces.
  ASSERT_TRUE(tree.tiles.replace_child(root, split, e));
  EXPECT_EQ(tree_text(tree), "H[T[a, *b], d:0.5, e:2]");
  // Hiding changes neither the place nor the share, so showing the tile again restores the same
  // text.
  tree.tiles.set_visible(d, false);
  EXPECT_FALSE(tree.tiles.is_visible(d));
  EXPECT_EQ(tree_text(tree), "H[T[a, *b], ~d:0.5, e:2]");
  tree.tiles.set_visible(d, true);
  EXPECT_EQ(tree_text(tree), "H[T[a, *b], d:0.5, e:2]");
}

}  // namespace
