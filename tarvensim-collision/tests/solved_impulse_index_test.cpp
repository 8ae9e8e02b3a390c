// The hash index of a map of solved impulses finds each contact's normal-row key where
// the map holds it, and nothing for any other key.

#include "tarvensim_collision/low/data/solved_impulse_index.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "tarven_utils/fault.hpp"

namespace {

using tarvensim_collision::low::data::SolvedImpulseIndex;
using tarvensim_collision::low::data::SolvedImpulseKey;
using tarvensim_collision::low::data::SolvedImpulses;

// A std::set is walked in ascending order without duplicates, which is the order
// `append_ascending` is given its keys in. The impulse is raised before it is passed, so the keys
// get 1.25, 2.25, 3.25 and so on.
SolvedImpulses map_of(const std::set<SolvedImpulseKey>& keys) {
  SolvedImpulses solved;
  float impulse = 0.25f;
  for (const SolvedImpulseKey& key : keys) solved.append_ascending(key, impulse += 1.0f);
  return solved;
}

/// `contacts` contacts of rows 0 … `rows` − 1 between colliders below `colliders`,
/// features below `features`: many share a pair, so their hashes collide often.
std::set<SolvedImpulseKey> random_contacts(std::mt19937& random, std::size_t contacts, std::uint64_t colliders,
                                           std::uint32_t features, std::uint32_t rows) {
  std::uniform_int_distribution<std::uint64_t> collider(0, colliders - 1);
  std::uniform_int_distribution<std::uint32_t> feature(0, features - 1);
  std::set<SolvedImpulseKey> keys;
  // Counts keys, not draws: a contact drawn a second time adds nothing to the set, so drawing goes
  // on until enough distinct contacts exist. The arguments must allow that many, or the loop never
  // ends. Six colliders and 400 features give 15 · 400 = 6000 possible contacts, ample for 500.
  while (keys.size() < contacts * rows) {
    const std::uint64_t a = collider(random);
    const std::uint64_t b = collider(random);
    if (a == b) continue;
    const std::uint32_t f = feature(random);
    // Ordering the two colliders makes the draws (5, 2) and (2, 5) the same contact. Each new
    // contact adds exactly `rows` keys, so the set's size lands on the loop's bound.
    for (std::uint32_t axis = 0; axis < rows; ++axis) keys.insert({std::min(a, b), std::max(a, b), f, axis});
  }
  return keys;
}

TEST(SolvedImpulseIndex, FindsEveryNormalRowKeyAndNothingElse) {
  std::mt19937 random(7);
  struct Case {
    const char* name;
    std::set<SolvedImpulseKey> keys;
  };
  const std::vector<Case> cases{
      {"no keys", {}},
      {"one contact", {{0, 3, 5, 0}, {0, 3, 5, 1}, {0, 3, 5, 2}}},
      {"a contact without its normal row", {{0, 3, 5, 1}, {0, 3, 5, 2}, {1, 2, 0, 0}}},
      {"frictionless contacts, one row each", random_contacts(random, 300, 40, 4, 1)},
      {"a heap's contacts", random_contacts(random, 220, 120, 8, 3)},
      {"contacts of a few pairs", random_contacts(random, 500, 6, 400, 4)},
  };
  SolvedImpulseIndex index;
  for (const Case& c : cases) {
    const SolvedImpulses solved = map_of(c.keys);
    // One index is rebuilt for every case, so entries surviving from the map before would show up
    // as wrong positions.
    index.build(solved);
    std::size_t position = 0;
    for (const auto& [key, impulse] : solved) {
      // Only axis 0 is indexed; for other rows the map's size stands for "not found". For the case
      // without its normal row, the three keys expect 3, 3 and 2.
      const std::size_t expected = std::get<3>(key) == 0 ? position : solved.size();
      EXPECT_EQ(index.find(solved, key), expected) << c.name;
      ++position;
    }
    // Keys the map does not hold: another feature, or another pair, of each contact.
    for (const auto& [key, impulse] : solved) {
      const auto [low, high, feature, axis] = key;
      // The shift of 1000 exceeds every feature (below 400) and collider (below 120) of the cases,
      // so neither key can be in the map. Both keep axis 0, so the miss is due to the feature or
      // the pair and not to the row.
      for (const SolvedImpulseKey& absent : {SolvedImpulseKey{low, high, feature + 1000, 0},
                                            SolvedImpulseKey{low, high + 1000, feature, 0}}) {
        EXPECT_EQ(index.find(solved, absent), solved.size()) << c.name;
      }
    }
  }
}

TEST(SolvedImpulseIndex, AnIndexOfALargerMapFaultsRatherThanReadPastASmallerOne) {
  SolvedImpulses large = map_of({{0, 1, 0, 0}, {0, 2, 0, 0}, {0, 3, 0, 0}, {0, 4, 0, 0}});
  SolvedImpulseIndex index;
  index.build(large);
  const SolvedImpulses small = map_of({{0, 1, 0, 0}});
  std::string message;
  try {
    // The large map holds these four keys at positions 0 to 3, while the small one has position 0
    // alone, so the lookup of `high` = 2 already points past its end.
    for (std::uint64_t high = 1; high <= 4; ++high) index.find(small, {0, high, 0, 0});
  } catch (const tarven_utils::Fault& fault) {
    message = fault.message();
  }
  // `rfind` from position 0 tests for a prefix. If nothing was thrown the message is empty and the
  // check fails.
  EXPECT_EQ(message.rfind("solved impulse index position", 0), 0u) << message;
}

}  // namespace
