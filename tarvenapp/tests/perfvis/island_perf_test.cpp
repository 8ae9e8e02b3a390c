// The expensive islands of the first world's last constraint solve: the threshold, the
// fields of each entry and the boxes around the arm's capsules.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/sim_models.hpp"
#include "tarven_log_testing/log_capture.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvenapp/perfvis/island_perf.hpp"
#include "tarvensim_core/data/kinematics/global_transforms.hpp"
#include "tarvensim_core/pipeline/constraints/report/solve_constraints_report.hpp"

namespace tarvenapp::perfvis::island_test {
namespace {

using namespace std::chrono_literals;
using tarvensim_core::algorithm::impulse_method::IslandSolveReport;
using tarvensim_core::pipeline::constraints::SolveConstraintsReport;

// Feeds hand-made solve reports to `analysis_bad_perf_islands` and checks which islands come back
// and with what numbers. This helper fills in one report entry, varying the time and the links and
// keeping the counts fixed. `arm_with` then stores the entries in the state of a simulation's
// first world, where the analysis looks for them. The remaining tests take away one input at a
// time: the model, the world, the solve report and finally the link transforms.
IslandSolveReport island(std::chrono::nanoseconds elapsed, std::uint64_t first_link, std::uint64_t end_link) {
  IslandSolveReport report;
  report.elapsed = elapsed;
  // The range is half open: {1, 2} covers link 1 alone, and {1, 3} covers links 1 and 2.
  report.link_ranges = {{first_link, end_link}};
  report.num_unilateral = 3;
  report.num_equality = 4;
  report.num_articulation = 1;
  report.num_dofs = 4;
  return report;
}

/// The arm (link 1 the upper arm, a capsule of radius 0.05 from z = 1 down to 0.5;
/// link 2 the forearm, radius 0.04 from z = 0.5 down to 0) with a solve report of
/// `islands` in its first world.
tarvensim::TarvenSim arm_with(std::vector<IslandSolveReport> islands) {
  tarvensim::TarvenSim sim = tarvenapp_test::sim_of(tarvenapp_test::arm_model(), 2);
  SolveConstraintsReport solve;
  solve.report.islands = std::move(islands);
  // Only the first of the two worlds gets a report; the entries have been moved out of `islands`
  // by now.
  sim.instances.instances.front().state.insert(std::move(solve));
  return sim;
}

TEST(AnalysisBadPerfIslands, ListsTheIslandsCostingMoreThanTheThresholdInReportOrder) {
  const tarvensim::TarvenSim sim = arm_with({island(1ms, 1, 2), island(1ms + 1ns, 1, 2), island(0ns, 1, 3),
                                             island(2s + 500us, 1, 3)});
  const std::vector<IslandPerf> found = analysis_bad_perf_islands(sim, 1.0);
  // Also guards the indexing below.
  ASSERT_EQ(found.size(), 2u) << "exactly at the threshold is left out, a nanosecond more is listed";
  // `island` is the position in the solve report, not in the filtered list: of entries 0 to 3,
  // numbers 1 and 3 pass the 1 ms threshold.
  EXPECT_EQ(found[0].island, 1u);
  EXPECT_NEAR(found[0].cost_ms, 1.000001, 1e-12);
  EXPECT_EQ(found[1].island, 3u);
  // 2 s + 500 µs is 2000 ms + 0.5 ms, so fractions of a millisecond survive the conversion.
  EXPECT_NEAR(found[1].cost_ms, 2000.5, 1e-9);
  for (const IslandPerf& perf : found) {
    EXPECT_EQ(perf.articulations, 1u);
    EXPECT_EQ(perf.dof_vel, 4u);
    EXPECT_EQ(perf.constraints, 7u) << "unilateral and equality rows together";
  }
  // The upper arm's capsule: |x|, |y| ≤ 0.05, z from 0.5 − 0.05 to 1 + 0.05; with the
  // forearm the box reaches down to 0 − 0.04.
  EXPECT_TRUE(found[0].aabb_min.isApprox(Eigen::Vector3f(-0.05f, -0.05f, 0.45f), 1e-5f)) << found[0].aabb_min.transpose();
  EXPECT_TRUE(found[0].aabb_max.isApprox(Eigen::Vector3f(0.05f, 0.05f, 1.05f), 1e-5f)) << found[0].aabb_max.transpose();
  EXPECT_TRUE(found[1].aabb_min.isApprox(Eigen::Vector3f(-0.05f, -0.05f, -0.04f), 1e-5f)) << found[1].aabb_min.transpose();
  EXPECT_TRUE(found[1].aabb_max.isApprox(Eigen::Vector3f(0.05f, 0.05f, 1.05f), 1e-5f)) << found[1].aabb_max.transpose();
}

TEST(AnalysisBadPerfIslands, NothingWithoutAModelAWorldOrASolveReport) {
  tarvensim::TarvenSim no_world;
  no_world.set_model(tarvenapp_test::arm_model());
  const tarvensim::TarvenSim no_report = tarvenapp_test::sim_of(tarvenapp_test::arm_model());
  tarven_log_testing::LogCapture log;
  EXPECT_TRUE(analysis_bad_perf_islands(tarvensim::TarvenSim{}, 0.0).empty());
  EXPECT_TRUE(analysis_bad_perf_islands(no_world, 0.0).empty());
  EXPECT_EQ(log.text(), "") << "no model or no world: nothing to say";
  EXPECT_TRUE(analysis_bad_perf_islands(no_report, 0.0).empty());
  // The repeated call shows that the warning is not limited to the first time.
  EXPECT_TRUE(analysis_bad_perf_islands(no_report, 0.0).empty());
  const std::string warning =
      "tarvenapp::perfvis|warning|No SolveConstraintsReport found for performance analysis\n";
  EXPECT_EQ(log.text(), warning + warning) << "one warning per call";
}

TEST(AnalysisBadPerfIslands, AWorldWithoutGlobalTransformsFaults) {
  tarvensim::TarvenSim sim = arm_with({island(2ms, 1, 2)});
  // The model, the world and a 2 ms island over the threshold all remain, so none of the quiet
  // empty results tested above applies.
  sim.instances.instances.front().state.remove<tarvensim_core::data::kinematics::GlobalTransforms>();
  try {
    analysis_bad_perf_islands(sim, 1.0);
    // Reached only if the call returns normally; without it, a missing fault would let the test
    // pass.
    ADD_FAILURE() << "no fault";
  } catch (const tarven_utils::Fault& fault) {
    EXPECT_EQ(std::string(fault.what()), "Data not found: \"tarvensim_core::data::kinematics::GlobalTransforms\"");
  }
}

}  // namespace
}  // namespace tarvenapp::perfvis::island_test
