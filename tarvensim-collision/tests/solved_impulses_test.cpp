// A step's solved rows become the impulses keyed for the next step: by key, the
// last row of a key winning, whatever order the contacts came in.

#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "tarvensim_collision/low/data/solved_impulses.hpp"

namespace {

using tarvensim_collision::low::data::fill_solved_impulses;
using tarvensim_collision::low::data::SolvedImpulseKey;
using tarvensim_collision::low::data::SolvedImpulseRow;
using tarvensim_collision::low::data::SolvedImpulseRunScratch;
using tarvensim_collision::low::data::SolvedImpulses;

using KeyMap = std::map<SolvedImpulseKey, float>;

struct Case {
  const char* name;
  std::vector<SolvedImpulseKey> keys;
};

TEST(SolvedImpulses, LastRowOfEachKeyInKeyOrder) {
  const std::vector<Case> cases{
      {"no rows", {}},
      {"contacts out of order",
       {{3, 7, 2, 0}, {3, 7, 2, 1}, {3, 7, 2, 2}, {0, 5, 9, 0}, {0, 5, 9, 1}, {3, 7, 0, 0}, {3, 7, 0, 1}}},
      {"a dropped friction row", {{1, 2, 4, 0}, {1, 2, 4, 2}, {1, 2, 1, 0}, {0, 2, 0, 0}, {0, 2, 0, 1}}},
      {"two contacts sharing a key", {{1, 2, 4, 0}, {1, 2, 4, 1}, {0, 1, 0, 0}, {1, 2, 4, 0}, {1, 2, 4, 2}}},
      {"one contact's axes out of order", {{1, 2, 4, 1}, {1, 2, 4, 0}, {0, 1, 3, 0}}},
      {"the same row twice in a run's place", {{1, 2, 4, 0}, {1, 2, 4, 0}, {0, 1, 3, 0}}},
  };
  // All three buffers are reused from case to case, but only `rows` is cleared here.
  // `fill_solved_impulses` must itself replace the former content of `solved`, or the keys of
  // colliders 3 and 7 would turn up in the case after theirs.
  std::vector<SolvedImpulseRow> rows;
  SolvedImpulseRunScratch runs;
  SolvedImpulses solved;
  for (const Case& c : cases) {
    rows.clear();
    KeyMap expected;
    for (std::size_t k = 0; k < c.keys.size(); ++k) {
      const float impulse = 0.5f + static_cast<float>(k);
      // Every row gets a different impulse, so the value kept for a key tells which row it came
      // from.
      rows.push_back({c.keys[k], k, impulse});
      // Assignment overwrites, so the last row of a key wins. With two contacts sharing a key, {1,
      // 2, 4, 0} comes at k = 0 and k = 3: 0.5 is replaced by 3.5.
      expected[c.keys[k]] = impulse;
    }
    fill_solved_impulses(rows, runs, solved);
    EXPECT_EQ(KeyMap(solved.begin(), solved.end()), expected) << c.name;
  }
}

}  // namespace
