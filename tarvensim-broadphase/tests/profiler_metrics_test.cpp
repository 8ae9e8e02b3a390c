// Metrics of a broad-phase run. The profiler switch is read once per process from
// VELKORA_PROFILER, so each case sets it first and skips when another case of the
// same process already fixed it otherwise (ctest runs every case in its own process).

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "broadphase_fixtures.hpp"
#include "tarvensim_broadphase/broad_phase/bvh_broad_phase.hpp"
#include "tarvensim_broadphase/broad_phase/grid_broad_phase.hpp"
#include "velkora_profiler/custom_metrics.hpp"
#include "velkora_profiler/runtime_state.hpp"

namespace {

using namespace bp_fixtures;
using namespace tarvensim_broadphase::broad_phase;

std::vector<std::string> drained_names() {
  std::vector<std::string> names;
  auto& cache = velkora_profiler::custom_metrics::enable::drain_metrics_cache();
  while (auto metric = cache.pop()) names.push_back(metric->name);
  return names;
}

/// (name, value) of the drained metrics, the time "broad_phase" left out.
std::vector<std::pair<std::string, double>> drained_counts() {
  std::vector<std::pair<std::string, double>> out;
  auto& cache = velkora_profiler::custom_metrics::enable::drain_metrics_cache();
  while (auto metric = cache.pop()) {
    if (metric->name != "broad_phase") out.emplace_back(metric->name, metric->value);
  }
  return out;
}

std::vector<std::string> names_of_one_run() {
  LowPhyScene scene = world_only();
  const auto a = add_link(scene, 0);
  add_collider(scene, BodyRef::link(a), sphere(1.0f));
  add_collider(scene, BodyRef::link(0), sphere(1.0f));
  Harness h(scene);
  (void)drained_names();
  const BvhBroadPhase<AllPairs, PairFilters<CollisionMaskPairFilter>> algorithm({});
  EXPECT_EQ(h.run(algorithm).size(), 1u);
  return drained_names();
}

bool profiler_is(bool on) {
  setenv("VELKORA_PROFILER", on ? "1" : "0", 1);
  return velkora_profiler::runtime_state::PROFILER().enabled == on;
}

TEST(BroadPhaseMetrics, NoMetricWhileTheProfilerIsOff) {
  if (!profiler_is(false)) GTEST_SKIP() << "the profiler switch was fixed on in this process";
  EXPECT_TRUE(names_of_one_run().empty());
}

TEST(BroadPhaseMetrics, TwoSolveCountersThenPairsAndTimeWhileTheProfilerIsOn) {
  if (!profiler_is(true)) GTEST_SKIP() << "the profiler switch was fixed off in this process";
  EXPECT_EQ(names_of_one_run(),
            (std::vector<std::string>{"bvh_node_vs_node", "bvh_aabb_vs_node", "broad_phase_pairs", "broad_phase"}));
}

TEST(BroadPhaseMetrics, GridPairsCountTheKeptGridPairsAndOnlyPlanesPushNone) {
  if (!profiler_is(true)) GTEST_SKIP() << "the profiler switch was fixed off in this process";
  using Counts = std::vector<std::pair<std::string, double>>;
  struct Case {
    const char* name;
    bool boxes;
    Counts expected;
  };
  // Three spheres of one link share every cell; the mask of the third meets no other
  // collider, so one grid pair of three is kept; then each plane (the spheres lie on
  // or below both) pairs with the other two.
  const Case cases[] = {{"only planes", false, {{"broad_phase_pairs", 0.0}}},
                        {"planes and spheres", true, {{"grid_pairs", 1.0}, {"broad_phase_pairs", 5.0}}}};
  for (const Case& c : cases) {
    LowPhyScene scene = world_only();
    add_collider(scene, BodyRef::link(0), plane());
    add_collider(scene, BodyRef::link(0), plane(), Eigen::Vector3f(0, 0, 1));
    if (c.boxes) {
      const auto body = add_link(scene, 0);
      for (int i = 0; i < 3; ++i) add_collider(scene, BodyRef::link(body), sphere(0.5f));
      scene.colliders.back().collision_mask = {2, 2};
    }
    Harness h(scene);
    const std::uint64_t n = h.scene().colliders.size();
    const GridBroadPhase algorithm({{DisableSelfCollisionPairFilter{std::vector<std::optional<IgnoreCollisionGroup>>(n)},
                                     CollisionMaskPairFilter{}, CollisionIgnorePairFilter{}}});
    (void)drained_counts();
    h.run(algorithm);
    EXPECT_EQ(drained_counts(), c.expected) << c.name;
  }
}

}  // namespace
