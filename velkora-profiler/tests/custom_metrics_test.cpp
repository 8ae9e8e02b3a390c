/*
 * Tests the process-wide sample cache, the scope timer that feeds it and the time stamp of a
 * sample. The cache cases pass a lambda's verdict to a child process, whose exit code carries it
 * back to the test. Within one child the order of calls matters, because the first access fixes
 * the capacity and the first read of the switch fixes profiling.
 */
#include "velkora_profiler/custom_metrics.hpp"

#include <chrono>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "tarven_utils/fault.hpp"
#include "velkora_profiler/scope_cost.hpp"

namespace {

using namespace velkora_profiler::custom_metrics::enable;

/// The cache and the switch are process-wide and made once, so each case runs in
/// a fresh child process (re-executed, not forked) that exits with 0 when its
/// checks hold.
class CustomMetrics : public ::testing::Test {
protected:
  // Has to be set before the death test starts; a plainly forked child would inherit any cache the
  // parent had already made.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// The argument is expanded inside the exit call, so the lambda is evaluated in the child and not
// in the parent.
#define EXPECT_IN_CHILD(checks) EXPECT_EXIT(std::exit((checks) ? 0 : 1), ::testing::ExitedWithCode(0), "")

TEST_F(CustomMetrics, FirstCallFixesTheCapacity) {
  EXPECT_IN_CHILD([] {
    get_metrics_cache();
    return get_or_init_metrics_cache(1000000).capacity() == 10000 && drain_metrics_cache().capacity() == 10000;
  }());
  EXPECT_IN_CHILD([] {
    get_or_init_metrics_cache(1000);
    return get_metrics_cache().capacity() == 1000 && &get_metrics_cache() == &drain_metrics_cache();
  }());
}

TEST_F(CustomMetrics, ZeroCapacityIsRefusedOnlyWhenItWouldCreate) {
  EXPECT_IN_CHILD([] {
    try {
      get_or_init_metrics_cache(0);
      return false;
    } catch (const tarven_utils::Fault& f) {
      // The refused creation leaves no cache behind, so this call still makes one with the default
      // capacity.
      return f.message() == "capacity must be non-zero" && get_metrics_cache().capacity() == 10000;
    }
  }());
  EXPECT_IN_CHILD([] {
    // Once a cache exists the requested capacity is never looked at, so the 0 below raises no
    // fault.
    get_metrics_cache();
    return get_or_init_metrics_cache(0).capacity() == 10000;
  }());
}

TEST_F(CustomMetrics, ScopeCostRecordsOnlyWhileProfiling) {
  EXPECT_IN_CHILD([] {
    // Clears a value inherited from the parent's environment, and does so before the scope makes
    // the first read of the switch.
    unsetenv("VELKORA_PROFILER");
    {
      VELKORA_SCOPE_COST(sim_step);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return get_metrics_cache().len() == 0;
  }());
  EXPECT_IN_CHILD([] {
    setenv("VELKORA_PROFILER", "on", 1);
    const auto before = std::chrono::steady_clock::now();
    { VELKORA_SCOPE_COST(broad_phase); }
    const auto sample = drain_metrics_cache().pop();
    return sample && sample->name == "broad_phase" && sample->value >= 0.0 && sample->timestamp >= before &&
           !drain_metrics_cache().pop();
  }());
}

TEST(CustomMetric, IsStampedWhenMade) {
  const auto before = std::chrono::steady_clock::now();
  const velkora_profiler::CustomMetric metric("render/frame_time", 16.5);
  EXPECT_EQ(metric.name, "render/frame_time");
  EXPECT_EQ(metric.value, 16.5);
  // The steady clock never runs backwards, so readings taken before and after must bracket the
  // stamp.
  EXPECT_GE(metric.timestamp, before);
  EXPECT_LE(metric.timestamp, std::chrono::steady_clock::now());
}

}  // namespace

#undef EXPECT_IN_CHILD
