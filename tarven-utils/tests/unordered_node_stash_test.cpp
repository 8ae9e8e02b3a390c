// Refilling unordered containers through a node stash gives the containers' own
// contents and iteration order, and reuses the nodes.

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

#include "tarven_utils/mem/unordered_node_stash.hpp"

namespace {

using tarven_utils::mem::UnorderedNodeStash;
using Set = std::unordered_set<int>;
using Map = std::unordered_map<int, std::vector<int>>;

// Lists the keys in iteration order, which == on unordered containers ignores. A map entry has a
// `first` member and a set entry does not, and that decides the branch at compile time.
template <class C>
std::vector<typename C::key_type> keys_in_order(const C& c) {
  std::vector<typename C::key_type> keys;
  for (const auto& entry : c) {
    if constexpr (requires { entry.first; }) {
      keys.push_back(entry.first);
    } else {
      keys.push_back(entry);
    }
  }
  return keys;
}

// `expected` goes through the same fill, clear and inserts without a stash. It is not started
// empty, since iteration order can depend on what the container held before, for instance through
// its bucket count.
TEST(UnorderedNodeStash, RefilledSetKeepsTheOrderOfItsOwnInserts) {
  const std::vector<int> first{4, 17, 9, 30, 2, 61, 5};
  // The second 8 is a duplicate, so both containers must refuse it and point at the element
  // already there.
  const std::vector<int> second{8, 17, 3, 100, 9, 8, 41, 12, 77, 5, 23};
  Set ours(first.begin(), first.end());
  Set expected(first.begin(), first.end());
  UnorderedNodeStash<Set> stash;
  stash.recycle(ours);
  expected.clear();
  EXPECT_TRUE(ours.empty());
  EXPECT_EQ(stash.spare(), first.size());
  for (const int key : second) {
    const auto [at, inserted] = stash.try_emplace(ours, key);
    const auto [expected_at, expected_inserted] = expected.insert(key);
    EXPECT_EQ(inserted, expected_inserted) << key;
    EXPECT_EQ(*at, *expected_at) << key;
  }
  EXPECT_EQ(keys_in_order(ours), keys_in_order(expected));
  EXPECT_EQ(stash.spare(), 0u);  // 7 spare nodes served the first 7 new keys, then new nodes
}

TEST(UnorderedNodeStash, RefilledMapKeepsOrderAndTheResetValues) {
  Map ours{{1, {10, 11}}, {2, {20}}, {3, {30}}};
  Map expected = ours;
  UnorderedNodeStash<Map> stash;
  // The reset empties each old vector before its node is reused; otherwise a new key could start
  // with leftovers such as 10 and 11.
  stash.recycle(ours, [](std::vector<int>& v) { v.clear(); });
  expected.clear();
  for (const int key : {7, 1, 7, 12}) {
    // The second 7 finds the existing entry, so its value becomes {7, 7}. The three distinct keys
    // use up the three spare nodes.
    stash.try_emplace(ours, key).first->second.push_back(key);
    expected.try_emplace(key).first->second.push_back(key);
  }
  EXPECT_EQ(ours, expected);
  EXPECT_EQ(keys_in_order(ours), keys_in_order(expected));
  EXPECT_EQ(stash.spare(), 0u);
}

TEST(UnorderedNodeStash, ACopyHoldsNoSpareNodes) {
  Set filled{1, 2, 3};
  UnorderedNodeStash<Set> stash;
  stash.recycle(filled);
  const UnorderedNodeStash<Set> copy = stash;
  // Spare nodes stay with the stash that recycled them: copying neither duplicates nor takes them.
  EXPECT_EQ(copy.spare(), 0u);
  EXPECT_EQ(stash.spare(), 3u);
}

}  // namespace
