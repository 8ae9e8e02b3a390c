// A flat map reads like std::map and refills without giving up its capacity.

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/flat_map.hpp"

namespace {

using Map = tarven_utils::FlatMap<int, std::string>;
using StdMap = std::map<int, std::string>;

// Appends the entries in the order written, so a list must already be in strictly ascending key
// order; any other order makes append_ascending throw instead of sorting it.
Map filled(std::initializer_list<std::pair<int, const char*>> entries) {
  Map map;
  for (const auto& [key, value] : entries) map.append_ascending(key, value);
  return map;
}

TEST(FlatMap, LooksUpLikeAnOrderedMap) {
  const auto map = filled({{2, "b"}, {5, "e"}, {9, "i"}});
  const StdMap expected{{2, "b"}, {5, "e"}, {9, "i"}};
  EXPECT_EQ(StdMap(map.begin(), map.end()), expected);
  // The keys cover each position a search can end in: before the first entry (0), on an entry (2,
  // 5, 9), in a gap (3, 8) and past the last (10). std::map gives the expected answer for each.
  for (const int key : {0, 2, 3, 5, 8, 9, 10}) {
    EXPECT_EQ(map.contains(key), expected.contains(key)) << key;
    EXPECT_EQ(map.find(key) == map.end(), !expected.contains(key)) << key;
    if (expected.contains(key)) {
      EXPECT_EQ(map.find(key)->second, expected.at(key));
      EXPECT_EQ(map.at(key), expected.at(key));
    } else {
      EXPECT_THROW((void)map.at(key), std::out_of_range);
    }
  }
  EXPECT_EQ(map.size(), 3u);
  EXPECT_TRUE(Map{}.empty());
}

TEST(FlatMap, FindsTheSameEntryWhateverTheHint) {
  const auto map = filled({{2, "b"}, {5, "e"}, {9, "i"}});
  for (const int key : {0, 2, 3, 5, 9, 10}) {
    // The loop has no condition because end() is itself a hint to try. It is left after the check
    // at end() and before the increment, which would step past the end.
    for (auto hint = map.begin();; ++hint) {
      EXPECT_EQ(map.find(key, hint), map.find(key)) << key << " hint " << (hint - map.begin());
      if (hint == map.end()) break;
    }
  }
  // With no entries, end() is the one hint there is, and the search must not read through it.
  const Map empty;
  EXPECT_EQ(empty.find(2, empty.end()), empty.end());
}

TEST(FlatMap, KeysMustAscend) {
  auto map = filled({{2, "b"}});
  // An equal key is refused just as a smaller one is, so keys stay unique as well as sorted. The
  // comparison at the end shows that neither refused append changed the map.
  EXPECT_THROW(map.append_ascending(2, "again"), tarven_utils::Fault);
  EXPECT_THROW(map.append_ascending(1, "before"), tarven_utils::Fault);
  EXPECT_EQ(map, filled({{2, "b"}}));
}

TEST(FlatMap, ComparesByEntriesAndRefillsInItsCapacity) {
  auto map = filled({{1, "a"}, {2, "b"}, {3, "c"}});
  EXPECT_NE(map, filled({{1, "a"}, {2, "x"}, {3, "c"}}));
  // The address of the first entry stands for the storage. Three entries fitted before the clear,
  // so two new ones need no new allocation, and the first of them must land at this same address.
  const auto* first = &*map.begin();
  map.clear();
  EXPECT_TRUE(map.empty());
  map.append_ascending(4, "d");
  map.append_ascending(6, "f");
  EXPECT_EQ(&*map.begin(), first);
  EXPECT_EQ(map, filled({{4, "d"}, {6, "f"}}));
}

TEST(FlatMap, TakesNewValuesInPlaceOnlyForTheSameKeys) {
  struct Case {
    const char* what;
    std::vector<int> keys;
    bool assigned;
  };
  const std::vector<Case> cases{
      {"the same keys", {2, 5, 9}, true},
      {"one key other", {2, 6, 9}, false},
      {"one key fewer", {2, 5}, false},
      {"one key more", {2, 5, 9, 11}, false},
  };
  for (const Case& c : cases) {
    auto map = filled({{2, "b"}, {5, "e"}, {9, "i"}});
    // One value more than the map has entries, so index 3 exists for the case with four keys.
    const std::vector<std::string> values{"x", "y", "z", "w"};
    // Keys and values are passed as functions of the position, next to a count. A mismatch in the
    // count or in one key must return false with all old values still in place, even where earlier
    // keys matched, as 2 does before 6 differs from 5.
    const bool assigned = map.assign_if_same_keys(
        c.keys.size(), [&](std::size_t k) { return c.keys[k]; }, [&](std::size_t k) { return values[k]; });
    EXPECT_EQ(assigned, c.assigned) << c.what;
    EXPECT_EQ(map, c.assigned ? filled({{2, "x"}, {5, "y"}, {9, "z"}}) : filled({{2, "b"}, {5, "e"}, {9, "i"}}))
        << c.what;
  }
}

}  // namespace
