// The depth search's cycle watch: a lane whose states repeat stops on the iteration whose
// state is the one its last iteration would reach.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include <gtest/gtest.h>

#include "phys_collision/collision_tasks/tootbird_cycle.hpp"

namespace tootbird_cycle_test {

using namespace phys_collision::wide;
using phys_collision::collision_tasks::tootbird::CycleWatch;

constexpr std::uint64_t FIRST = 3;
constexpr std::uint64_t LAST = 24;

/// A lane's states: i up to `lead`, then a cycle of `period` through lead, lead + 1, …;
/// `counter` puts i itself in the last packet, so that only the normal's packets repeat.
struct Sequence {
  std::uint64_t lead;
  std::uint64_t period;
  bool counter;

  std::int32_t value(std::uint64_t i) const {
    return static_cast<std::int32_t>(i < lead ? i : lead + (i - lead) % period);
  }
  std::int32_t last_packet(std::uint64_t i) const { return counter ? static_cast<std::int32_t>(i) : value(i); }
};

struct Case {
  Sequence sequence;
  bool stops;
};

/// The iteration each lane stops on, lane k's lead being `lead + k`, or none.
std::array<std::optional<std::uint64_t>, 4> run(const Sequence& s) {
  CycleWatch<4, 9> watch(LAST);
  std::array<std::optional<std::uint64_t>, 4> stopped_at;
  M32x4 done;
  for (std::uint64_t i = FIRST; i <= LAST && !done.all(); ++i) {
    auto& state = watch.slot();
    for (std::size_t lane = 0; lane < 4; ++lane) {
      const Sequence own{s.lead + lane, s.period, s.counter};
      for (std::size_t k = 0; k < 3; ++k) state[k][lane] = own.value(i);
      state[3][lane] = own.last_packet(i);
    }
    const M32x4 stopping = watch.observe(i, ~done);
    for (std::size_t lane = 0; lane < 4; ++lane) {
      if (stopping.lane(lane)) stopped_at[lane] = i;
    }
    done = done | stopping;
  }
  return stopped_at;
}

TEST(TootbirdCycle, ALaneStopsOnTheStateItsLastIterationReaches) {
  const Case cases[] = {
      {{FIRST, 1, false}, true},      // a fixed point from the first watched state
      {{10, 2, false}, true},         // period 2
      {{8, 5, false}, true},          // period 5, the remaining iterations no multiple of it
      {{5, 9, false}, true},          // the longest period watched
      {{4, 10, false}, false},        // too long a period
      {{10, 3, true}, false},         // the normal repeats, the rest of the state does not
      {{LAST - 2, 1, false}, true},   // found on the last iterations
      {{LAST + 1, 1, false}, false},  // no repeat before the end
  };
  for (const Case& c : cases) {
    const auto stopped_at = run(c.sequence);
    for (std::size_t lane = 0; lane < 4; ++lane) {
      const Sequence own{c.sequence.lead + lane, c.sequence.period, c.sequence.counter};
      const bool repeats = c.stops && own.lead < LAST;
      SCOPED_TRACE(testing::Message() << "lead " << own.lead << " period " << own.period << " lane " << lane);
      ASSERT_EQ(stopped_at[lane].has_value(), repeats);
      if (!repeats) continue;
      EXPECT_EQ(own.value(*stopped_at[lane]), own.value(LAST));
      // The first repeat of a state comes once the lead and one period have passed.
      EXPECT_GE(*stopped_at[lane], std::max(own.lead, FIRST) + own.period);
      EXPECT_LT(*stopped_at[lane], std::max(own.lead, FIRST) + 2 * own.period);
    }
  }
}

}  // namespace tootbird_cycle_test
