#include <vector>

#include <gtest/gtest.h>

#include "motion_planner/planner/planner.hpp"
#include "support/arm7_scene.hpp"
#include "support/fcl_clearance.hpp"
#include "support/fcl_oracle.hpp"

namespace {

using motion_planner::planner::Planner;
using motion_planner::planner::PlanState;
using motion_planner::planner::PlanStatus;
using motion_planner_testing::Arm7Scene;
using motion_planner_testing::fcl_clearance;
using motion_planner_testing::FclOracle;
using motion_planner_testing::reaching;

// A plan made where the obstacle carries a 0.1 m margin keeps the true shapes apart
// between the configurations it checked at 0.05 joint-space resolution.
TEST(MarginPlan, DenselyResampledPlanStaysClearOfTheTrueShapes) {
  Arm7Scene margin("arm7_scene_margin.xml");
  const Planner planner(margin.arm.ref());
  PlanState state(margin.context);
  const auto start = reaching(-0.8f), goal = reaching(0.8f);
  const auto r = planner.plan_between_joint_positions(margin.context, state, start, goal);
  ASSERT_TRUE(r.has_value()) << r.error().message();
  ASSERT_EQ(r->status, PlanStatus::success);
  ASSERT_TRUE(r->path && r->trajectory);

  Arm7Scene truth;
  FclOracle fcl(truth.arm.viewer.scene());
  std::vector<float> q(7);
  std::uint64_t samples = 0;
  const auto& path = *r->path;
  for (std::uint64_t k = 0; k + 1 < path.num_waypoints(); ++k) {
    const float length = truth.space.distance(path.waypoint(k), path.waypoint(k + 1));
    for (float s = 0.0f; s <= length; s += 0.001f, ++samples) {
      truth.space.interpolate(path.waypoint(k), path.waypoint(k + 1), s / length, q);
      ASSERT_GT(fcl_clearance(truth, fcl, q), 0.0) << "segment " << k << " at " << s;
    }
  }
  const auto& trajectory = *r->trajectory;
  const float t0 = trajectory.points().front().time;
  for (float t = t0; t <= t0 + trajectory.duration(); t += 0.001f, ++samples) {
    trajectory.position_at(t, q);
    ASSERT_GT(fcl_clearance(truth, fcl, q), 0.0) << "time " << t;
  }
  EXPECT_GT(samples, 1000u);
  // The straight motion is blocked in both scenes: the plan really goes around.
  EXPECT_GE(path.num_waypoints(), 3u);
}

}  // namespace
