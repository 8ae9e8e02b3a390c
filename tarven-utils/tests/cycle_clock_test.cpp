#include "tarven_utils/cycle_clock.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

using std::chrono::nanoseconds;
using std::chrono::steady_clock;

/// A reading of both clocks, steady_clock read on either side of ours; `spread` is how far apart
/// its own two readings were (large when the thread was interrupted in between).
struct BothClocks {
  steady_clock::time_point steady;
  steady_clock::time_point ours;
  nanoseconds spread;
};

BothClocks read_both() {
  BothClocks best{};
  best.spread = nanoseconds::max();
  for (int attempt = 0; attempt < 100 && best.spread > std::chrono::microseconds(20); ++attempt) {
    const auto before = steady_clock::now();
    const auto ours = tarven_utils::cycle_clock::now();
    const auto after = steady_clock::now();
    if (after - before < best.spread) best = {before + (after - before) / 2, ours, after - before};
  }
  return best;
}

/// Reads the clock until `span` has passed on it, every reading at or after the one before.
bool reads_in_order_for(steady_clock::duration span) {
  auto last = tarven_utils::cycle_clock::now();
  const auto end = last + span;
  while (last < end) {
    const auto next = tarven_utils::cycle_clock::now();
    if (next < last) return false;
    last = next;
  }
  return true;
}

TEST(CycleClock, ThreadsReadingWhileTheRateIsMeasuredEachSeeTheirReadingsInOrder) {
  // One of them measures the rate, the others read CLOCK_MONOTONIC meanwhile, and any that
  // found the rate unknown just before it was set must leave it as measured.
  constexpr int kThreads = 4;
  std::vector<char> in_order(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&in_order, t] {
      in_order[static_cast<std::size_t>(t)] =
          reads_in_order_for(3 * tarven_utils::cycle_clock::calibration_span);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_TRUE(in_order[static_cast<std::size_t>(t)]) << "thread " << t;
}

TEST(CycleClock, ReadingsStayInOrderAcrossTheRateMeasurementAndSpansMatchTheMonotonicClock) {
  // Long enough for the rate to be measured (where the counter is trusted) part way through.
  const auto start = steady_clock::now();
  ASSERT_TRUE(reads_in_order_for(3 * tarven_utils::cycle_clock::calibration_span));
  // Our reading lies between the two steady_clock readings around it, to the drift the rate's
  // error gives over the time since the rate was measured (less than since `start`).
  const BothClocks now = read_both();
  const double since_start = static_cast<double>(nanoseconds(now.steady - start).count());
  EXPECT_NEAR(static_cast<double>(now.ours.time_since_epoch().count()),
              static_cast<double>(now.steady.time_since_epoch().count()),
              static_cast<double>(now.spread.count()) / 2 + 1e-3 * since_start + 1000.0);

  const BothClocks first = read_both();
  ASSERT_TRUE(reads_in_order_for(std::chrono::milliseconds(50)));
  const BothClocks last = read_both();
  const double steady_span = static_cast<double>(nanoseconds(last.steady - first.steady).count());
  const double our_span = static_cast<double>(nanoseconds(last.ours - first.ours).count());
  // The rate is measured against the kernel's clock, whose slewing is at most 5e-4; each reading
  // lies within its bracket.
  const double brackets = static_cast<double>((first.spread + last.spread).count());
  EXPECT_NEAR(our_span, steady_span, 1e-3 * steady_span + brackets + 1000.0);
}

}  // namespace
