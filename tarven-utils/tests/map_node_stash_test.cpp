// Refilling maps through a node stash gives the maps' own results and reuses nodes.

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "tarven_utils/mem/map_node_stash.hpp"

namespace {

using tarven_utils::mem::MapNodeStash;
using Map = std::map<int, std::string>;

TEST(MapNodeStash, RecycleEmptiesTheMapAndKeepsItsNodes) {
  MapNodeStash<int, std::string> stash;
  Map map{{1, "a"}, {2, "b"}, {3, "c"}};
  stash.recycle(map);
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(stash.spare(), 3u);
}

TEST(MapNodeStash, InsertOrAssignMatchesTheMapsOwn) {
  MapNodeStash<int, std::string> stash;
  Map recycled{{7, "x"}, {8, "y"}};
  stash.recycle(recycled);
  Map ours;
  Map expected;
  for (const auto& [key, value] : {std::pair{5, "p"}, {2, "q"}, {5, "r"}, {9, "s"}}) {
    const auto [at, inserted] = stash.insert_or_assign(ours, key, value);
    const auto [expected_at, expected_inserted] = expected.insert_or_assign(key, value);
    EXPECT_EQ(inserted, expected_inserted) << key;
    EXPECT_EQ(at->second, expected_at->second) << key;
  }
  EXPECT_EQ(ours, expected);
  // Two spare nodes served the first two keys; the repeated key handed none out for good.
  EXPECT_EQ(stash.spare(), 0u);
}

TEST(MapNodeStash, TryEmplaceKeepsAPresentValue) {
  MapNodeStash<int, std::string> stash;
  Map recycled{{1, "old"}, {2, "old"}};
  stash.recycle(recycled);
  Map ours;
  Map expected;
  for (const auto& [key, value] : {std::pair{4, "first"}, {4, "second"}, {1, "third"}}) {
    const auto [at, inserted] = stash.try_emplace(ours, key, value);
    const auto [expected_at, expected_inserted] = expected.try_emplace(key, value);
    EXPECT_EQ(inserted, expected_inserted) << key;
    EXPECT_EQ(at->second, expected_at->second) << key;
  }
  EXPECT_EQ(ours, expected);
  EXPECT_EQ(stash.spare(), 0u);
}

TEST(MapNodeStash, AnEmptyStashFallsBackToTheMap) {
  MapNodeStash<int, std::string> stash;
  Map ours;
  stash.insert_or_assign(ours, 3, "c");
  stash.try_emplace(ours, 1, "a");
  EXPECT_EQ(ours, (Map{{1, "a"}, {3, "c"}}));
}

}  // namespace
