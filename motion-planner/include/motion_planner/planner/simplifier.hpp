#pragma once

// Random shortcutting: pick two non-adjacent waypoints and, when the straight
// joint-space motion between them is free, delete every waypoint between them.
// Seeded; the result is always a subsequence of the input with both ends kept.

#include <cstdint>
#include <expected>

#include "motion_planner/collision_checker/collision_query_plan.hpp"
#include "motion_planner/path.hpp"
#include "motion_planner/planner/plan_state.hpp"

namespace motion_planner::planner {

struct SimplifyStats {
  std::uint64_t waypoints_before = 0;
  std::uint64_t waypoints_after = 0;
  /// Successful shortcuts.
  std::uint64_t shortcuts = 0;
  float length_before = 0.0f;
  float length_after = 0.0f;
};

struct PathSimplifier {
  /// Shortcut attempts.
  std::uint64_t iterations = 100;
  std::uint64_t seed = 42;
  float resolution = 0.05f;

  /// Shortens `path` in place. A check error is returned at once; shortcuts made
  /// before it stay. A foreign plan state is reported before the path is touched.
  std::expected<SimplifyStats, collision_checker::CollisionCheckerError> simplify_with_state(
      const context::PlanContext& context, path::JointPath& path, const state_space::JointSpace& space,
      const collision_checker::CollisionQueryPlan& query_plan, PlanState& state) const;
};

}  // namespace motion_planner::planner
