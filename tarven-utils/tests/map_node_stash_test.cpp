// Refilling maps through a node stash gives the maps' own results and reuses nodes.

#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "tarven_utils/mem/map_node_stash.hpp"

namespace map_node_stash_test {

namespace {

using tarven_utils::mem::MapNodeStash;
using Map = std::map<int, std::string>;

TEST(MapNodeStash, RecycleEmptiesTheMapAndKeepsItsNodes) {
  MapNodeStash<int, std::string> stash;
  Map map{{1, "a"}, {2, "b"}, {3, "c"}};
  // Recycling empties the map but hands its three nodes to the stash, where spare() counts them.
  stash.recycle(map);
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(stash.spare(), 3u);
}

TEST(MapNodeStash, TryEmplaceKeepsAPresentValue) {
  MapNodeStash<int, std::string> stash;
  // Two spare nodes for three calls below: key 4 takes one, the repeated 4 takes none and key 1
  // takes the other, which leaves spare() at 0. The "old" values must not show through in the
  // refilled map.
  Map recycled{{1, "old"}, {2, "old"}};
  stash.recycle(recycled);
  Map ours;
  Map expected;
  for (const auto& [key, value] : {std::pair{4, "first"}, {4, "second"}, {1, "third"}}) {
    // The same call goes to a plain std::map, so both the inserted flag and the value left under
    // the key are compared step by step.
    const auto [at, inserted] = stash.try_emplace(ours, key, value);
    const auto [expected_at, expected_inserted] = expected.try_emplace(key, value);
    EXPECT_EQ(inserted, expected_inserted) << key;
    EXPECT_EQ(at->second, expected_at->second) << key;
  }
  EXPECT_EQ(ours, expected);
  EXPECT_EQ(stash.spare(), 0u);
}

// A refill takes the recycled nodes themselves (no allocation), whether its keys
// are the old ones or new; a key already present takes none.
TEST(MapNodeStash, RefillTakesTheRecycledNodes) {
  MapNodeStash<int, std::string> stash;
  Map map{{1, "a"}, {2, "b"}, {3, "c"}};
  // A map entry keeps its address for as long as its node lives, even while the node is outside a
  // map. The address of the mapped string therefore identifies the node.
  std::set<const std::string*> nodes;
  for (const auto& entry : map) nodes.insert(&entry.second);
  stash.recycle(map);
  // Four calls use up three nodes: 2, 9 and 1 are new, and the second 2 finds "x" present and
  // leaves it, so "z" is dropped.
  for (const auto& [key, value] : {std::pair{2, "x"}, {9, "y"}, {2, "z"}, {1, "w"}}) {
    stash.try_emplace(map, key, value);
  }
  EXPECT_EQ(map, (Map{{1, "w"}, {2, "x"}, {9, "y"}}));
  for (const auto& entry : map) EXPECT_TRUE(nodes.contains(&entry.second)) << entry.first;
  EXPECT_EQ(stash.spare(), 0u);
}

// The entries a predicate picks leave with their nodes kept; the others stay in place.
TEST(MapNodeStash, DropIfKeepsTheNodesOfTheDroppedEntries) {
  MapNodeStash<int, std::string> stash;
  Map map{{1, "keep"}, {2, "drop"}, {3, "keep"}, {4, "drop"}};
  // Both addresses are taken before the drop: one to show that a kept entry does not move, the
  // other to recognise a dropped node when it comes back under a new key.
  const std::string* staying = &map.at(3);
  const std::string* leaving = &map.at(4);
  stash.drop_if(map, [](const std::string& value) { return value == "drop"; });
  EXPECT_EQ(map, (Map{{1, "keep"}, {3, "keep"}}));
  EXPECT_EQ(&map.at(3), staying);
  EXPECT_EQ(stash.spare(), 2u);
  // Two nodes are spare, those of keys 2 and 4. The new entry is expected in the node that held 4,
  // the later of the two to be dropped.
  stash.try_emplace(map, 9, "new");
  EXPECT_EQ(&map.at(9), leaving);
}

TEST(MapNodeStash, ACopyHoldsNodesOfItsOwn) {
  MapNodeStash<int, std::string> stash;
  Map map{{1, "a"}, {2, "b"}};
  stash.recycle(map);
  MapNodeStash<int, std::string> copy(stash);
  MapNodeStash<int, std::string> assigned;
  // Assigning from a copy covers both ways of copying. Each of the three stashes must then own two
  // nodes, so emptying one leaves the others at 2.
  assigned = copy;
  EXPECT_EQ(copy.spare(), 2u);
  EXPECT_EQ(assigned.spare(), 2u);
  Map refilled;
  // The keys go in as 5 then 4, so a reused node must be placed by its new key and not by the
  // order of the calls.
  copy.try_emplace(refilled, 5, "p");
  copy.try_emplace(refilled, 4, "q");
  EXPECT_EQ(refilled, (Map{{4, "q"}, {5, "p"}}));
  EXPECT_EQ(copy.spare(), 0u);
  EXPECT_EQ(stash.spare(), 2u);
  EXPECT_EQ(assigned.spare(), 2u);
}

TEST(MapNodeStash, AnEmptyStashFallsBackToTheMap) {
  MapNodeStash<int, std::string> stash;
  Map ours;
  // With no node to reuse, the entry is still inserted, through the map's own allocation.
  stash.try_emplace(ours, 3, "c");
  stash.try_emplace(ours, 1, "a");
  EXPECT_EQ(ours, (Map{{1, "a"}, {3, "c"}}));
}

}  // namespace

}  // namespace map_node_stash_test
