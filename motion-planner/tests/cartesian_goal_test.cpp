#include <vector>

#include <gtest/gtest.h>

#include "motion_planner/goals/cartesian_point.hpp"
#include "support/arm7_scene.hpp"

namespace {

using motion_planner::goals::CartesianPointPlanGoal;
using motion_planner::goals::IkCandidate;
using motion_planner::goals::OrientationConstraint;
using motion_planner::goals::pose_error_components;
using motion_planner::planner::CartesianPlanResult;
using motion_planner::planner::Planner;
using motion_planner::planner::PlanState;
using motion_planner::planner::PlanStatus;
using motion_planner_testing::Arm7Scene;
using motion_planner_testing::reaching;

struct Fixture {
  Fixture() : planner(s.arm.ref()), state(s.context) {}

  /// The end effector's pose with the arm at `q`.
  tarvensim_hl::model::Pose pose_at(const std::vector<float>& q) { return planner.end_effector_pose(s.context, state, q).value(); }

  CartesianPlanResult plan(const CartesianPointPlanGoal& goal) {
    auto r = planner.plan(s.context, state, goal);
    EXPECT_TRUE(r.has_value()) << r.error().message();
    return r.value_or(CartesianPlanResult{});
  }

  Arm7Scene s;
  Planner planner;
  PlanState state;
};

CartesianPointPlanGoal goal_at(const Eigen::Vector3f& position, std::uint64_t seeds) {
  CartesianPointPlanGoal goal;
  goal.position = position;
  goal.position_tolerance = 0.01f;
  goal.ik.max_iter = 200;
  goal.ik.tolerance = 0.01f;
  goal.num_ik_seeds = seeds;
  goal.seed = 42;
  return goal;
}

TEST(CartesianGoal, ReachesAPositionAndAPoseWithinTolerance) {
  Fixture f;
  const auto target = f.pose_at(reaching(0.6f, 0.8f));
  for (const bool with_orientation : {false, true}) {
    CartesianPointPlanGoal goal = goal_at(target.position, 8);
    if (with_orientation) goal.orientation = OrientationConstraint{target.rotation, 0.05f};
    const CartesianPlanResult r = f.plan(goal);
    ASSERT_EQ(r.status, PlanStatus::success) << with_orientation;
    ASSERT_TRUE(r.goal_config && r.diagnostics && r.trajectory && r.path);
    const auto [p, o] = pose_error_components(target, f.pose_at(*r.goal_config));
    EXPECT_LE(p, goal.position_tolerance);
    if (with_orientation) {
      EXPECT_LE(o, 0.05f);
    }
    const auto& d = *r.diagnostics;
    EXPECT_EQ(d.position_only, !with_orientation);
    EXPECT_EQ(d.best_orientation_error.has_value(), with_orientation);
    EXPECT_EQ(d.num_ik_candidates, 8u);
    EXPECT_GE(d.num_ik_candidates, d.num_converged_candidates);
    EXPECT_GE(d.num_converged_candidates, d.num_collision_free_candidates);
    EXPECT_GE(d.num_planning_attempts, 1u);
    EXPECT_TRUE(d.best_ik_residual.has_value());
    // The path ends at the goal configuration.
    const auto last = r.path->waypoint(r.path->num_waypoints() - 1);
    EXPECT_EQ(std::vector<float>(last.begin(), last.end()), *r.goal_config);
  }
}

TEST(CartesianGoal, EqualGoalsGiveEqualResults) {
  Fixture f;
  const auto goal = goal_at(f.pose_at(reaching(0.6f, 0.8f)).position, 6);
  const CartesianPlanResult a = f.plan(goal), b = f.plan(goal);
  ASSERT_EQ(a.status, PlanStatus::success);
  EXPECT_EQ(a.goal_config, b.goal_config);
  EXPECT_EQ(a.path->waypoints, b.path->waypoints);
  EXPECT_EQ(a.diagnostics->num_converged_candidates, b.diagnostics->num_converged_candidates);
  EXPECT_EQ(a.diagnostics->best_ik_residual, b.diagnostics->best_ik_residual);
}

TEST(CartesianGoal, UnreachableAndBlockedTargetsReportTheirStatus) {
  Fixture f;
  const CartesianPlanResult far = f.plan(goal_at({5.0f, 0.0f, 0.5f}, 0));
  EXPECT_EQ(far.status, PlanStatus::ik_failed);
  ASSERT_TRUE(far.diagnostics.has_value());
  EXPECT_EQ(far.diagnostics->num_ik_candidates, 1u);  // no seeds beyond the start
  EXPECT_EQ(far.diagnostics->num_converged_candidates, 0u);
  ASSERT_TRUE(far.diagnostics->best_position_error.has_value());
  EXPECT_GT(*far.diagnostics->best_position_error, 3.0f);
  EXPECT_FALSE(far.trajectory || far.path || far.goal_config);

  // Inside the obstacle: every converged candidate puts the hand into it.
  const CartesianPlanResult blocked = f.plan(goal_at({0.55f, 0.0f, 0.6f}, 12));
  EXPECT_EQ(blocked.status, PlanStatus::all_goals_in_collision);
  ASSERT_TRUE(blocked.diagnostics.has_value());
  const auto& d = *blocked.diagnostics;
  EXPECT_GE(d.num_converged_candidates, 1u);
  EXPECT_EQ(d.num_collision_free_candidates, 0u);
  EXPECT_EQ(d.rejected_collision_candidates.size(), std::min<std::uint64_t>(d.num_converged_candidates, 8));
  for (const auto& rejected : d.rejected_collision_candidates) {
    EXPECT_TRUE(rejected.first_collision.has_value());
    EXPECT_GT(rejected.num_contacts, 0u);
    EXPECT_FALSE(rejected.repaired);
  }
}

TEST(CartesianGoal, SpentAttemptBudgetStopsBeforeTheNextGoal) {
  // Start on one side of the obstacle, target on the other; only direct motions may
  // connect, and they all pass through the obstacle.
  Arm7Scene s;
  s.arm.pose(s.world_positions(reaching(-0.6f)));
  const auto snapshot = motion_planner::scene_snapshot::PlanningSceneSnapshot::from_data(s.arm.model, s.arm.state);
  const auto context = motion_planner::context::PlanContext::create(s.arm.ref(), snapshot).value();
  Planner planner(s.arm.ref());
  planner.path_planner.max_iterations = 0;
  PlanState state(context);
  const auto target = planner.end_effector_pose(context, state, reaching(0.6f)).value();

  planner.max_goal_attempts = 1;
  const auto spent = planner.plan(context, state, goal_at(target.position, 12));
  ASSERT_TRUE(spent.has_value());
  ASSERT_TRUE(spent->diagnostics.has_value());
  ASSERT_GE(spent->diagnostics->num_collision_free_candidates, 2u);
  EXPECT_EQ(spent->status, PlanStatus::goal_attempt_budget_exceeded);
  EXPECT_EQ(spent->diagnostics->max_goal_attempts, std::optional<std::uint64_t>(1));
  EXPECT_EQ(spent->diagnostics->num_planning_attempts, 1u);
  EXPECT_TRUE(spent->goal_config.has_value());
  EXPECT_FALSE(spent->trajectory || spent->path);
  EXPECT_NE(spent->timings.path_planning, motion_planner::planner::Duration{});

  // Without a budget a later-ranked goal connects directly.
  planner.max_goal_attempts.reset();
  const auto later = planner.plan(context, state, goal_at(target.position, 12));
  ASSERT_TRUE(later.has_value());
  EXPECT_EQ(later->status, PlanStatus::success);
  EXPECT_GT(later->diagnostics->num_planning_attempts, 1u);
  ASSERT_TRUE(later->path.has_value());
  EXPECT_EQ(later->path->num_waypoints(), 2u);
}

TEST(CartesianGoal, StartInCollisionStopsBeforeIk) {
  Arm7Scene s;
  s.arm.pose(s.world_positions(reaching(0.0f)));
  // A snapshot of the world with the hand in the obstacle.
  const auto snapshot = motion_planner::scene_snapshot::PlanningSceneSnapshot::from_data(s.arm.model, s.arm.state);
  const auto context = motion_planner::context::PlanContext::create(s.arm.ref(), snapshot).value();
  const Planner planner(s.arm.ref());
  PlanState state(context);
  const auto r = planner.plan(context, state, goal_at({0.3f, 0.3f, 0.8f}, 4));
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->status, PlanStatus::start_in_collision);
  EXPECT_FALSE(r->diagnostics.has_value());
  EXPECT_TRUE(r->collision_failure.has_value());
  EXPECT_EQ(r->timings.ik, motion_planner::planner::Duration{});
}

TEST(CartesianGoal, CandidatesWithANonFiniteValueAreNotFinite) {
  IkCandidate c{{0.0f, 1.0f}, 0.1f, std::nullopt, 0, 0.01f, 1.0f};
  EXPECT_TRUE(c.is_finite());
  c.distance_from_start = INFINITY;  // not tested
  EXPECT_TRUE(c.is_finite());
  for (auto mutate : std::vector<void (*)(IkCandidate&)>{[](IkCandidate& x) { x.positions[1] = NAN; },
                                                        [](IkCandidate& x) { x.residual = INFINITY; },
                                                        [](IkCandidate& x) { x.position_error = NAN; },
                                                        [](IkCandidate& x) { x.orientation_error = -INFINITY; }}) {
    IkCandidate bad = c;
    mutate(bad);
    EXPECT_FALSE(bad.is_finite());
  }
}

}  // namespace

namespace {

using motion_planner::goals::ranks_before;

TEST(CartesianGoal, RankingBreaksTiesByResidualErrorsThenSeed) {
  const IkCandidate base{{0.0f}, 0.01f, 0.1f, 3, 0.5f, 1.0f};
  // Each change makes the candidate rank after `base` (all keys before it equal).
  for (const auto change : std::vector<void (*)(IkCandidate&)>{
           [](IkCandidate& x) { x.distance_from_start = 1.5f; },
           [](IkCandidate& x) { x.residual = 0.6f; },
           [](IkCandidate& x) { x.position_error = 0.02f; },
           [](IkCandidate& x) { x.position_error.reset(); },
           [](IkCandidate& x) { x.orientation_error = 0.2f; },
           [](IkCandidate& x) { x.seed_index = 4; },
           [](IkCandidate& x) { x.residual = NAN; }}) {
    IkCandidate later = base;
    change(later);
    EXPECT_TRUE(ranks_before(base, later));
    EXPECT_FALSE(ranks_before(later, base));
  }
  IkCandidate no_orientation = base;
  no_orientation.orientation_error.reset();  // counts as 0
  EXPECT_TRUE(ranks_before(no_orientation, base));
  EXPECT_FALSE(ranks_before(base, base));
}

}  // namespace
