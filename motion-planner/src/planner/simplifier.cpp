#include "motion_planner/planner/simplifier.hpp"

namespace motion_planner::planner {

std::expected<SimplifyStats, collision_checker::CollisionCheckerError> PathSimplifier::simplify_with_state(
    const context::PlanContext& context, path::JointPath& path, const state_space::JointSpace& space,
    const collision_checker::CollisionQueryPlan& query_plan, PlanState& state) const {
  if (auto owner = state.check_owner(context, space); !owner) return std::unexpected(owner.error());
  const std::uint64_t n = path.num_waypoints();
  const float length_before = path.length(space);
  if (path.dim == 0 || n < 3) return SimplifyStats{n, n, 0, length_before, length_before};

  auto rng = state_space::PlanningRng::seed_from(seed);
  std::uint64_t shortcuts = 0;
  for (std::uint64_t attempt = 0;
       attempt < iterations && path.num_waypoints() >= 3 && !tarvensim_ik::stop_requested(state.stop); ++attempt) {
    const std::uint64_t m = path.num_waypoints();
    // 0 ≤ i ≤ m − 3 and i + 2 ≤ j ≤ m − 1, drawn in this order.
    const std::uint64_t i = rng.range_index(0, m - 2);
    const std::uint64_t j = rng.range_index(i + 2, m);
    const auto motion = query_plan.check_motion_in_space_with_state(context, state.collision, path.waypoint(i),
                                                                    path.waypoint(j), space, resolution);
    if (!motion) return std::unexpected(motion.error());
    if (motion->collision_free) {
      const auto first = path.waypoints.begin() + static_cast<std::ptrdiff_t>((i + 1) * path.dim);
      const auto last = path.waypoints.begin() + static_cast<std::ptrdiff_t>(j * path.dim);
      path.waypoints.erase(first, last);
      ++shortcuts;
    }
  }
  return SimplifyStats{n, path.num_waypoints(), shortcuts, length_before, path.length(space)};
}

}  // namespace motion_planner::planner
