#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "motion_planner/goals/joint.hpp"
#include "motion_planner/planner/planner.hpp"
#include "support/arm7_scene.hpp"
#include "tarven_utils/fault.hpp"

namespace {

using motion_planner::goals::JointGoal;
using motion_planner::path::JointPath;
using motion_planner::planner::CollisionStage;
using motion_planner::planner::Duration;
using motion_planner::planner::EndEffectorSampling;
using motion_planner::planner::JointPositionsPlanResult;
using motion_planner::planner::Planner;
using motion_planner::planner::PlanningTimings;
using motion_planner::planner::PlanState;
using motion_planner::planner::PlanStatus;
using motion_planner_testing::Arm7Scene;
using motion_planner_testing::reaching;

const std::vector<float> kLeft = reaching(-0.6f), kRight = reaching(0.6f), kInside = reaching(0.0f);
const Duration kZero{};

JointPositionsPlanResult plan(Arm7Scene& s, const Planner& planner, PlanState& state, const std::vector<float>& start,
                              const std::vector<float>& goal) {
  auto result = planner.plan_between_joint_positions(s.context, state, start, goal);
  EXPECT_TRUE(result.has_value()) << result.error().message();
  return result.value_or(JointPositionsPlanResult{});
}

TEST(Planner, TrivialRequestGivesATwoPointTrajectory) {
  Arm7Scene s;
  const Planner planner(s.arm.ref());
  PlanState state(s.context);
  const auto r = plan(s, planner, state, kLeft, kLeft);
  EXPECT_EQ(r.status, PlanStatus::success);
  ASSERT_TRUE(r.trajectory && r.path);
  EXPECT_EQ(r.trajectory->points().size(), 2u);
  EXPECT_EQ(r.trajectory->duration(), 1.1920929e-7f);
  EXPECT_EQ(r.path->num_waypoints(), 2u);
  EXPECT_FALSE(r.collision_failure.has_value());
}

TEST(Planner, PrecheckFailuresNameTheirStage) {
  Arm7Scene s;
  const Planner planner(s.arm.ref());
  PlanState state(s.context);
  struct Case {
    std::vector<float> start, goal;
    PlanStatus status;
    CollisionStage stage;
  };
  for (const Case& c : {Case{kInside, kLeft, PlanStatus::start_in_collision, CollisionStage::start},
                        Case{kLeft, kInside, PlanStatus::goal_in_collision, CollisionStage::goal}}) {
    const auto r = plan(s, planner, state, c.start, c.goal);
    EXPECT_EQ(r.status, c.status);
    ASSERT_TRUE(r.collision_failure.has_value());
    EXPECT_EQ(r.collision_failure->stage, c.stage);
    EXPECT_TRUE(r.collision_failure->first_collision.has_value());
    EXPECT_GT(r.collision_failure->num_contacts, 0u);
    EXPECT_GE(r.collision_failure->num_pairs_tested, 1u);
    EXPECT_FALSE(r.trajectory || r.path);
    EXPECT_NE(r.timings.start_collision_check, kZero);
    EXPECT_EQ(r.timings.goal_collision_check == kZero, c.stage == CollisionStage::start);
    EXPECT_EQ(r.timings.path_planning, kZero);
  }
}

TEST(Planner, SpentBudgetFailsWithoutLaterStages) {
  Arm7Scene s;
  Planner planner(s.arm.ref());
  planner.path_planner.max_iterations = 1;
  PlanState state(s.context);
  const auto r = plan(s, planner, state, kLeft, kRight);
  EXPECT_EQ(r.status, PlanStatus::plan_failed);
  EXPECT_FALSE(r.trajectory || r.path || r.collision_failure);
  EXPECT_NE(r.timings.path_planning, kZero);
  EXPECT_EQ(r.timings.simplification, kZero);
  EXPECT_EQ(r.timings.time_parameterization, kZero);
  EXPECT_NE(r.timings.total, kZero);
}

TEST(Planner, JointGoalAroundTheObstacleIsTimedAndSampled) {
  Arm7Scene s;
  Planner planner(s.arm.ref());
  planner.end_effector_sampling = EndEffectorSampling{};
  planner.return_trajectory_end_effector_waypoints = true;
  PlanState state(s.context);
  const auto direct = plan(s, planner, state, kLeft, kRight);
  ASSERT_EQ(direct.status, PlanStatus::success);
  ASSERT_TRUE(direct.path && direct.trajectory);
  EXPECT_GE(direct.path->num_waypoints(), 3u);
  for (const Duration& d : {direct.timings.total, direct.timings.path_planning, direct.timings.simplification}) {
    EXPECT_NE(d, kZero);
  }
  EXPECT_EQ(direct.timings.ik, kZero);

  // From the snapshot's configuration (all zeros, clear of everything) to kRight.
  const auto r = planner.plan(s.context, state, JointGoal{kRight});
  ASSERT_TRUE(r.has_value()) << r.error().message();
  ASSERT_EQ(r->status, PlanStatus::success);
  ASSERT_TRUE(r->end_effector_waypoints && r->trajectory_end_effector_waypoints && r->trajectory);
  EXPECT_EQ(r->trajectory_end_effector_waypoints->size(), 3 * r->trajectory->points().size());
  EXPECT_EQ(r->end_effector_waypoints->size() % 3, 0u);
  EXPECT_NE(r->timings.end_effector_path_sampling, kZero);
  // The last sample is the end effector at the goal.
  const auto end = planner.end_effector_pose(s.context, state, kRight);
  ASSERT_TRUE(end.has_value());
  const auto& w = *r->end_effector_waypoints;
  EXPECT_NEAR(w[w.size() - 3], end->position.x(), 1e-5f);
  EXPECT_NEAR(w[w.size() - 1], end->position.z(), 1e-5f);
}

TEST(Planner, ForeignContextOrStateIsRefused) {
  Arm7Scene s, other("arm7_scene_margin.xml");
  const Planner planner(s.arm.ref());
  PlanState own(s.context), foreign(other.context);
  const auto via_state = planner.plan_between_joint_positions(s.context, foreign, kLeft, kRight);
  ASSERT_FALSE(via_state.has_value());
  EXPECT_EQ(via_state.error().message(), "collision state belongs to a different model shape");
  const auto via_context = planner.is_collision_free(other.context, own, kLeft);
  ASSERT_FALSE(via_context.has_value());
  EXPECT_EQ(via_context.error().message(), "collision state belongs to a different model shape");
}

TEST(Planner, AFarJointGoalFailsAtTheMotionStepLimit) {
  // The bare arm has nothing to collide with, so the goal check passes and the
  // direct motion refuses its step count before checking anything.
  Arm7Scene s("arm7.xml");
  const Planner planner(s.arm.ref());
  PlanState state(s.context);
  std::vector<float> goal = kLeft;
  goal[1] = 1e30f;
  const auto r = planner.plan(s.context, state, JointGoal{goal});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message(),
            "motion needs 18446744073709551615 interpolation steps, more than the limit of 1000000");
}

TEST(Planner, EndEffectorSamplesFollowArcLength) {
  Arm7Scene s;
  const Planner planner(s.arm.ref());
  PlanState state(s.context);
  // Two segments of 0.05 and 0.07 along j1: total 0.12.
  const JointPath path({reaching(0.5f), reaching(0.55f), reaching(0.62f)});
  struct Case {
    std::uint64_t max_points;
    std::vector<float> j1;
  };
  for (const Case& c : {Case{512, {0.5f, 0.54f, 0.58f, 0.62f}}, Case{1, {0.5f, 0.62f}}}) {
    const auto samples = planner.sample_end_effector_path(s.context, state, path, c.max_points, 0.05f);
    ASSERT_TRUE(samples.has_value());
    ASSERT_EQ(samples->size(), 3 * c.j1.size());
    for (std::size_t k = 0; k < c.j1.size(); ++k) {
      const auto pose = planner.end_effector_pose(s.context, state, reaching(c.j1[k]));
      ASSERT_TRUE(pose.has_value());
      EXPECT_NEAR((*samples)[3 * k], pose->position.x(), 1e-5f) << k;
      EXPECT_NEAR((*samples)[3 * k + 1], pose->position.y(), 1e-5f) << k;
    }
  }
  const auto one = planner.sample_end_effector_path(s.context, state, JointPath({kLeft}), 512, 0.05f);
  ASSERT_TRUE(one.has_value());
  EXPECT_EQ(one->size(), 3u);
  const auto none = planner.sample_end_effector_path(s.context, state, JointPath(), 512, 0.05f);
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->empty());
}

TEST(PlanningTimings, StageSumsSkipTheTotalAndOverflowFaults) {
  PlanningTimings a, b;
  a.total = {5, 0};
  b.total = {7, 0};
  a.ik = {1, 600'000'000};
  b.ik = {2, 500'000'000};
  b.simplification = {0, 3};
  a.add_stage_durations_from(b);
  EXPECT_EQ(a.total, (Duration{5, 0}));
  EXPECT_EQ(a.ik, (Duration{4, 100'000'000}));
  EXPECT_EQ(a.simplification, (Duration{0, 3}));
  EXPECT_DOUBLE_EQ(a.ik.as_seconds(), 4.1);

  const Duration huge{std::numeric_limits<std::uint64_t>::max(), 999'999'999};
  try {
    (void)(huge + Duration{0, 1});
    ADD_FAILURE() << "no fault";
  } catch (const tarven_utils::Fault& f) {
    EXPECT_EQ(f.message(), "overflow when adding durations");
  }
}

}  // namespace
