#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "motion_planner/planner/rrt_connect.hpp"
#include "motion_planner/planner/simplifier.hpp"
#include "support/arm7_scene.hpp"

namespace {

using motion_planner::path::JointPath;
using motion_planner::planner::PathSimplifier;
using motion_planner::planner::PlanState;
using motion_planner::planner::RrtConnectPlanner;
using motion_planner::planner::SimplifyStats;
using motion_planner_testing::Arm7Scene;
using motion_planner_testing::reaching;

SimplifyStats simplify(Arm7Scene& s, PlanState& state, const PathSimplifier& simplifier, JointPath& path) {
  auto stats = simplifier.simplify_with_state(s.context, path, s.space, s.plan, state);
  EXPECT_TRUE(stats.has_value()) << stats.error().message();
  return stats.value_or(SimplifyStats{});
}

/// Whether `sub`'s waypoints appear in `full` in order, both ends included.
bool is_subsequence(const JointPath& sub, const JointPath& full) {
  std::uint64_t k = 0;
  for (std::uint64_t i = 0; i < full.num_waypoints() && k < sub.num_waypoints(); ++i) {
    if (std::ranges::equal(full.waypoint(i), sub.waypoint(k))) ++k;
  }
  return k == sub.num_waypoints() && std::ranges::equal(sub.waypoint(0), full.waypoint(0)) &&
         std::ranges::equal(sub.waypoint(sub.num_waypoints() - 1), full.waypoint(full.num_waypoints() - 1));
}

TEST(PathSimplifier, ShortPathsAndAZeroBudgetStayAsTheyAre) {
  Arm7Scene s;
  PlanState state(s.context);
  JointPath two({reaching(-0.6f), reaching(-0.4f)});
  const float length = two.length(s.space);
  const SimplifyStats stats = simplify(s, state, PathSimplifier{}, two);
  EXPECT_EQ(stats.waypoints_before, 2u);
  EXPECT_EQ(stats.waypoints_after, 2u);
  EXPECT_EQ(stats.shortcuts, 0u);
  EXPECT_EQ(stats.length_before, length);
  EXPECT_EQ(stats.length_after, length);

  JointPath three({reaching(-0.6f), reaching(-0.5f, 0.8f), reaching(-0.4f)});
  const auto before = three.waypoints;
  PathSimplifier idle;
  idle.iterations = 0;
  const SimplifyStats idle_stats = simplify(s, state, idle, three);
  EXPECT_EQ(three.waypoints, before);
  EXPECT_EQ(idle_stats.waypoints_after, 3u);
  EXPECT_EQ(idle_stats.shortcuts, 0u);
}

TEST(PathSimplifier, ThreeWaypointsWithEndsInSightBecomeTwo) {
  Arm7Scene s;
  PlanState state(s.context);
  JointPath path({reaching(-0.6f), reaching(-0.5f, 0.8f), reaching(-0.4f)});
  const float length = path.length(s.space);
  const SimplifyStats stats = simplify(s, state, PathSimplifier{}, path);
  EXPECT_EQ(path.waypoints, JointPath({reaching(-0.6f), reaching(-0.4f)}).waypoints);
  EXPECT_EQ(stats.waypoints_before, 3u);
  EXPECT_EQ(stats.waypoints_after, 2u);
  EXPECT_EQ(stats.shortcuts, 1u);
  EXPECT_EQ(stats.length_before, length);
  EXPECT_FLOAT_EQ(stats.length_after, 0.2f);
}

TEST(PathSimplifier, ResolutionZeroIsAnErrorAndTheWaypointsStay) {
  Arm7Scene s;
  PlanState state(s.context);
  JointPath path({reaching(-0.6f), reaching(-0.5f, 0.8f), reaching(-0.4f)});
  const auto before = path.waypoints;
  PathSimplifier simplifier;
  simplifier.resolution = 0.0f;
  const auto stats = simplifier.simplify_with_state(s.context, path, s.space, s.plan, state);
  ASSERT_FALSE(stats.has_value());
  EXPECT_EQ(stats.error().message(), "motion resolution must be finite and positive: 0");
  EXPECT_EQ(path.waypoints, before);
}

TEST(PathSimplifier, ShortensASearchedPathToASeededSubsequence) {
  Arm7Scene s;
  PlanState state(s.context);
  const auto found = RrtConnectPlanner{}.plan(s.context, reaching(-0.6f), reaching(0.6f), s.space, s.plan, state);
  ASSERT_TRUE(found.has_value() && found->path.has_value());
  const JointPath original = *found->path;

  JointPath a = original, b = original;
  const SimplifyStats sa = simplify(s, state, PathSimplifier{}, a);
  const SimplifyStats sb = simplify(s, state, PathSimplifier{}, b);
  EXPECT_EQ(a.waypoints, b.waypoints);
  EXPECT_EQ(sa.shortcuts, sb.shortcuts);
  EXPECT_EQ(sa.length_after, sb.length_after);

  EXPECT_TRUE(is_subsequence(a, original));
  EXPECT_EQ(sa.waypoints_before, original.num_waypoints());
  EXPECT_EQ(sa.waypoints_after, a.num_waypoints());
  EXPECT_LT(sa.waypoints_after, sa.waypoints_before);
  EXPECT_GE(sa.shortcuts, 1u);
  EXPECT_LT(sa.length_after, sa.length_before);
  EXPECT_FLOAT_EQ(sa.length_after, a.length(s.space));
  for (std::uint64_t k = 0; k + 1 < a.num_waypoints(); ++k) {
    const auto motion =
        s.plan.check_motion_in_space_with_state(s.context, s.state, a.waypoint(k), a.waypoint(k + 1), s.space, 0.05f);
    ASSERT_TRUE(motion.has_value());
    EXPECT_TRUE(motion->collision_free) << "segment " << k;
  }
}

}  // namespace
