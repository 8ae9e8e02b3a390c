#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "motion_planner/planner/rrt_connect.hpp"
#include "support/arm7_scene.hpp"
#include "tarven_utils/fault.hpp"

namespace rrt_connect_test {

namespace {

using motion_planner::path::JointPath;
using motion_planner::planner::extract_path;
using motion_planner::planner::nearest_node;
using motion_planner::planner::normalize_configuration;
using motion_planner::planner::PlanState;
using motion_planner::planner::RrtConnectPlanner;
using motion_planner::planner::RrtOutcome;
using motion_planner::planner::Tree;
using motion_planner::state_space::JointSpace;
using motion_planner::state_space::kPi;
using motion_planner_testing::Arm7Scene;
using motion_planner_testing::reaching;

// reaching(±0.6) pass either side of the obstacle; the straight motion between them
// sweeps the hand through it, and reaching(0) is inside it.
const std::vector<float> kLeft = reaching(-0.6f), kRight = reaching(0.6f), kInside = reaching(0.0f);

RrtOutcome run(Arm7Scene& s, PlanState& state, const RrtConnectPlanner& planner, const std::vector<float>& start,
               const std::vector<float>& goal) {
  auto outcome = planner.plan(s.context, start, goal, s.space, s.plan, state);
  EXPECT_TRUE(outcome.has_value()) << outcome.error().message();
  return outcome.value_or(RrtOutcome{});
}

std::vector<float> waypoint(const JointPath& path, std::uint64_t k) {
  const auto w = path.waypoint(k);
  return {w.begin(), w.end()};
}

TEST(RrtConnect, TrivialAndHopelessRequestsStopBeforeTheSearch) {
  Arm7Scene s;
  PlanState state(s.context);
  const RrtConnectPlanner planner;
  ASSERT_TRUE(s.check(kLeft).collision_free);
  ASSERT_FALSE(s.check(kInside).collision_free);

  const RrtOutcome same = run(s, state, planner, kLeft, kLeft);
  ASSERT_TRUE(same.path.has_value());
  EXPECT_EQ(same.path->num_waypoints(), 2u);
  EXPECT_EQ(waypoint(*same.path, 0), kLeft);
  EXPECT_EQ(waypoint(*same.path, 1), kLeft);
  EXPECT_EQ(same.iterations, 0u);
  EXPECT_EQ(same.collision_checks, 2u + 2u);  // both ends, then a one-step motion

  struct Case {
    std::vector<float> start, goal;
    std::uint64_t checks;
  };
  for (const Case& c : {Case{kInside, kLeft, 1}, Case{kLeft, kInside, 2}}) {
    const RrtOutcome o = run(s, state, planner, c.start, c.goal);
    EXPECT_FALSE(o.path.has_value());
    EXPECT_EQ(o.iterations, 0u);
    EXPECT_EQ(o.collision_checks, c.checks);
  }

  RrtConnectPlanner no_budget;
  no_budget.max_iterations = 0;
  const RrtOutcome blocked = run(s, state, no_budget, kLeft, kRight);
  EXPECT_FALSE(blocked.path.has_value());
  EXPECT_EQ(blocked.iterations, 0u);
  EXPECT_GT(blocked.collision_checks, 2u);
}

TEST(RrtConnect, AStopEndsTheSearchAfterTheIterationThatAskedIt) {
  Arm7Scene s;
  PlanState state(s.context);
  std::uint64_t asked = 0;
  state.stop = [&asked] { return ++asked == 3; };
  RrtConnectPlanner planner;
  planner.step_size = 0.01f;  // too short a reach to connect in three iterations
  const RrtOutcome stopped = run(s, state, planner, kLeft, kRight);
  EXPECT_FALSE(stopped.path.has_value());
  EXPECT_EQ(stopped.iterations, 3u);
  EXPECT_EQ(asked, 3u);
}

TEST(RrtConnect, FindsAFreePathAroundTheObstacle) {
  Arm7Scene s;
  PlanState state(s.context);
  const RrtConnectPlanner planner;
  const RrtOutcome o = run(s, state, planner, kLeft, kRight);
  ASSERT_TRUE(o.path.has_value());
  EXPECT_GE(o.iterations, 1u);
  EXPECT_LT(o.iterations, planner.max_iterations);
  const JointPath& path = *o.path;
  ASSERT_GE(path.num_waypoints(), 3u);
  EXPECT_EQ(waypoint(path, 0), kLeft);
  EXPECT_EQ(waypoint(path, path.num_waypoints() - 1), kRight);
  for (std::uint64_t k = 0; k + 1 < path.num_waypoints(); ++k) {
    const float d = s.space.distance(path.waypoint(k), path.waypoint(k + 1));
    EXPECT_GT(d, 0.0f) << "duplicate waypoint " << k;
    EXPECT_LE(d, planner.step_size * 1.0001f);
    const auto motion =
        s.plan.check_motion_in_space_with_state(s.context, s.state, path.waypoint(k), path.waypoint(k + 1), s.space,
                                                planner.resolution);
    ASSERT_TRUE(motion.has_value());
    EXPECT_TRUE(motion->collision_free) << "segment " << k;
  }
}

TEST(RrtConnect, EqualSeedsGiveEqualRunsAndOtherSeedsOtherPaths) {
  Arm7Scene s;
  PlanState state(s.context), other_state(s.context);
  RrtConnectPlanner planner;
  const RrtOutcome a = run(s, state, planner, kLeft, kRight);
  // A used state is cleared and re-seeded by every search.
  const RrtOutcome b = run(s, state, planner, kLeft, kRight);
  const RrtOutcome c = run(s, other_state, planner, kLeft, kRight);
  ASSERT_TRUE(a.path && b.path && c.path);
  for (const RrtOutcome* o : {&b, &c}) {
    EXPECT_EQ(o->path->waypoints, a.path->waypoints);
    EXPECT_EQ(o->iterations, a.iterations);
    EXPECT_EQ(o->collision_checks, a.collision_checks);
  }
  planner.seed = 7;
  const RrtOutcome d = run(s, state, planner, kLeft, kRight);
  ASSERT_TRUE(d.path.has_value());
  EXPECT_NE(d.path->waypoints, a.path->waypoints);
}

TEST(RrtConnect, FullGoalBiasOnlyEverGrowsAlongTheStraightLine) {
  // Every sample is the goal: the start tree creeps toward it, the goal tree samples
  // its own root and connects back toward the start tree, so every node lies on the
  // blocked straight segment and no path is found.
  Arm7Scene s;
  PlanState state(s.context);
  RrtConnectPlanner planner;
  planner.goal_bias = 1.0f;
  planner.max_iterations = 40;
  const RrtOutcome o = run(s, state, planner, kLeft, kRight);
  EXPECT_FALSE(o.path.has_value());
  EXPECT_EQ(o.iterations, 40u);
  const float span = s.space.distance(kLeft, kRight);
  std::uint64_t nodes = 0;
  for (const Tree* tree : {&state.tree_a, &state.tree_b}) {
    for (const auto& node : tree->nodes) {
      EXPECT_NEAR(s.space.distance(kLeft, node.config) + s.space.distance(node.config, kRight), span, 1e-4f);
      ++nodes;
    }
  }
  EXPECT_GT(nodes, 2u);
}

TEST(RrtConnect, CheckErrorsAreReturned) {
  Arm7Scene s;
  PlanState state(s.context);
  const RrtConnectPlanner planner;
  std::vector<float> bad = kLeft;
  bad[3] = std::numeric_limits<float>::infinity();
  struct Case {
    std::vector<float> start;
    const char* message;
  };
  for (const Case& c : {Case{bad, "chain dof position at index 3 is not finite: inf"},
                        Case{{0, 0, 0}, "chain dof position length mismatch: expected 7, got 3"}}) {
    const auto o = planner.plan(s.context, c.start, kRight, s.space, s.plan, state);
    ASSERT_FALSE(o.has_value());
    EXPECT_EQ(o.error().message(), c.message);
  }
  const JointSpace short_space({{-1, 1, false}});
  const auto foreign = planner.plan(s.context, kLeft, kRight, short_space, s.plan, state);
  ASSERT_FALSE(foreign.has_value());
  EXPECT_EQ(foreign.error().message(), "collision state belongs to a different model shape");

  Arm7Scene other("arm7_scene_margin.xml");
  const auto other_shape = planner.plan(other.context, kLeft, kRight, other.space, other.plan, state);
  ASSERT_FALSE(other_shape.has_value());
  EXPECT_EQ(other_shape.error().message(), "collision state belongs to a different model shape");
}

TEST(RrtConnect, NearestScanKeepsTheLowerIndexAndFallsBackToTheRoot) {
  const JointSpace space({{-5, 5, false}});
  Tree tree;
  for (const float x : {3.0f, 1.0f, -1.0f, 1.0f}) tree.nodes.push_back({{x}, 0});
  EXPECT_EQ(nearest_node(tree, std::vector<float>{0.0f}, space), 1u);
  EXPECT_EQ(nearest_node(tree, std::vector<float>{1.2f}, space), 1u);
  EXPECT_EQ(nearest_node(tree, std::vector<float>{NAN}, space), 0u);
  EXPECT_EQ(nearest_node(tree, std::vector<float>{INFINITY}, space), 0u);
}

TEST(RrtConnect, NormalisationWrapsAnglesAndClampsLimitedCoordinates) {
  const JointSpace space({{-kPi, kPi, true}, {-1, 1, false}, {-1, 1, false}});
  std::vector<float> q{kPi + 0.5f, 1.5f, NAN};
  normalize_configuration(space, q);
  EXPECT_NEAR(q[0], 0.5f - kPi, 1e-6f);
  EXPECT_EQ(q[1], 1.0f);
  EXPECT_TRUE(std::isnan(q[2]));
  std::vector<float> r{-kPi - 0.5f, -3.0f, 0.25f};
  normalize_configuration(space, r);
  EXPECT_NEAR(r[0], kPi - 0.5f, 1e-6f);
  EXPECT_EQ(r[1], -1.0f);
  EXPECT_EQ(r[2], 0.25f);

  const JointSpace broken({{1, -1, false}});
  std::vector<float> x{0.0f};
  EXPECT_THROW(normalize_configuration(broken, x), tarven_utils::Fault);
}

TEST(RrtConnect, ExtractedPathRunsFromStartToGoalWithoutTheMeetingDuplicate) {
  Tree start_tree, goal_tree;
  start_tree.nodes = {{{0}, 0}, {{1}, 0}, {{2}, 1}};
  goal_tree.nodes = {{{5}, 0}, {{4}, 0}, {{2}, 1}};
  const auto flat = [](const JointPath& p) { return p.waypoints; };
  EXPECT_EQ(flat(extract_path(start_tree, 2, goal_tree, 2, true)), (std::vector<float>{0, 1, 2, 4, 5}));
  EXPECT_EQ(flat(extract_path(goal_tree, 2, start_tree, 2, false)), (std::vector<float>{0, 1, 2, 4, 5}));
  EXPECT_EQ(flat(extract_path(start_tree, 1, goal_tree, 1, true)), (std::vector<float>{0, 1, 4, 5}));
  EXPECT_EQ(start_tree.path_to_root(2), (std::vector<std::vector<float>>{{0}, {1}, {2}}));
  EXPECT_THROW(start_tree.path_to_root(3), tarven_utils::Fault);
}

}  // namespace

}  // namespace rrt_connect_test
