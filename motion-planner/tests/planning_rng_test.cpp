#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "motion_planner/state_space/planning_rng.hpp"
#include "tarven_utils/fault.hpp"

namespace {

using motion_planner::state_space::PlanningRng;

/// A generator that has already made `draws` draws from `seed`.
PlanningRng advanced(std::uint64_t seed, int draws) {
  PlanningRng rng = PlanningRng::seed_from(seed);
  for (int i = 0; i < draws; ++i) rng.next();
  return rng;
}

TEST(PlanningRng, SeedsThroughSplitMix64) {
  const std::array<std::uint64_t, 4> expected{0xE220A8397B1DCDAFull, 0x6E789E6AA1B965F4ull, 0x06C45D188009454Full,
                                              0xF88BB8A8724C81ECull};
  EXPECT_EQ(PlanningRng::seed_from(0).state(), expected);
}

TEST(PlanningRng, NextIsXoshiro256PlusPlus) {
  PlanningRng rng = PlanningRng::seed_from(42);
  EXPECT_EQ(rng.next(), 0xD0764D4F4476689Full);
  EXPECT_EQ(rng.next(), 0x519E4174576F3791ull);
}

// Expected values computed independently from the formulas in arbitrary precision.
TEST(PlanningRng, UnitFloatTakesTheTop24Bits) {
  PlanningRng rng = PlanningRng::seed_from(7);
  for (const float expected : {0x1.c58340p-5f, 0x1.607e40p-3f, 0x1.6f6622p-1f, 0x1.b5767cp-2f}) {
    EXPECT_EQ(rng.unit_float(), expected);
  }
}

TEST(PlanningRng, RangeFloatInclusiveScalesA23BitFraction) {
  PlanningRng rng = PlanningRng::seed_from(7);
  for (const float expected : {-0x1.256d50p+1f, -0x1.dac4d2p+0f, 0x1.86fbe0p-3f, -0x1.cbc1e0p-1f}) {
    EXPECT_EQ(rng.range_float_inclusive(-2.5f, 1.25f), expected);
  }
  PlanningRng equal = PlanningRng::seed_from(7);
  EXPECT_EQ(equal.range_float_inclusive(0.75f, 0.75f), 0.75f);
}

struct RangeIndexCase {
  std::uint64_t seed, low, high, expected;
  int draws;
};

TEST(PlanningRng, RangeIndexByWideningMultiply) {
  const std::vector<RangeIndexCase> cases{
      {1, 0, 1, 0, 1},
      {1, 10, 17, 15, 1},
      {1, 5, 1ull << 40, 892377005935ull, 1},
      // A first product whose low part exceeds W − r takes a second word.
      {0, 3, 3 + ((1ull << 32) - 5), 1394040162ull, 2},
      {1, 0, ~0ull, 14971601782005023386ull, 2},
      {1, 0, (1ull << 63) + 12345, 7485800891002521713ull, 2},
  };
  for (const RangeIndexCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "range [" << c.low << ", " << c.high << ")");
    PlanningRng rng = PlanningRng::seed_from(c.seed);
    EXPECT_EQ(rng.range_index(c.low, c.high), c.expected);
    EXPECT_EQ(rng.state(), advanced(c.seed, c.draws).state());
  }
}

TEST(PlanningRng, EmptyRangeFaults) {
  PlanningRng rng = PlanningRng::seed_from(3);
  for (const auto& [low, high] : std::vector<std::pair<std::uint64_t, std::uint64_t>>{{5, 5}, {6, 5}}) {
    try {
      rng.range_index(low, high);
      ADD_FAILURE() << "no fault";
    } catch (const tarven_utils::Fault& f) {
      EXPECT_EQ(f.message(), "cannot sample empty range");
    }
  }
  EXPECT_EQ(rng.state(), PlanningRng::seed_from(3).state());
}

}  // namespace
