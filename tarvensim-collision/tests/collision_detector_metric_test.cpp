// The narrow phase's cost metric. The profiler switch is read once per process from
// VELKORA_PROFILER, so each case sets it first and skips when another case of the
// same process already fixed it otherwise (ctest runs every case in its own process).

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "contact_world.hpp"
#include "velkora_profiler/custom_metrics.hpp"
#include "velkora_profiler/runtime_state.hpp"

namespace {

using namespace contact_world;

struct Record {
  std::string name;
  double value;
};

std::vector<Record> drained() {
  std::vector<Record> records;
  auto& cache = velkora_profiler::custom_metrics::enable::drain_metrics_cache();
  while (auto metric = cache.pop()) records.push_back({metric->name, metric->value});
  return records;
}

/// The "collision_detector" records of one step of a box resting on the ground, or of
/// the box alone (no candidate pair).
std::vector<double> detector_metrics_of_one_step(bool with_ground = true) {
  vsd::World world;
  if (with_ground) world.hierarchy.geoms = {ground()};
  world.hierarchy.bodies = {free_body("box", geometry(ShapeType::Box, {0.1f, 0.1f, 0.1f}), {0.0f, 0.0f, 0.099f})};
  Sim sim(world);
  (void)drained();
  sim.step();
  EXPECT_EQ(sim.contacts().set.contacts.empty(), !with_ground);
  std::vector<double> values;
  for (const Record& r : drained()) {
    if (r.name == "collision_detector") values.push_back(r.value);
  }
  return values;
}

bool profiler_is(bool on) {
  setenv("VELKORA_PROFILER", on ? "1" : "0", 1);
  return velkora_profiler::runtime_state::PROFILER().enabled == on;
}

TEST(CollisionDetectorMetric, NoneWhileTheProfilerIsOff) {
  if (!profiler_is(false)) GTEST_SKIP() << "the profiler switch was fixed on in this process";
  EXPECT_TRUE(detector_metrics_of_one_step().empty());
}

TEST(CollisionDetectorMetric, OneElapsedTimePerStepWhileTheProfilerIsOn) {
  if (!profiler_is(true)) GTEST_SKIP() << "the profiler switch was fixed off in this process";
  const auto values = detector_metrics_of_one_step();
  ASSERT_EQ(values.size(), 1u);
  EXPECT_GE(values[0], 0.0);
  EXPECT_EQ(values[0], std::floor(values[0]));  // whole microseconds
}

TEST(CollisionDetectorMetric, OneElapsedTimePerStepWithoutCandidatePairs) {
  if (!profiler_is(true)) GTEST_SKIP() << "the profiler switch was fixed off in this process";
  EXPECT_EQ(detector_metrics_of_one_step(false).size(), 1u);
}

}  // namespace
