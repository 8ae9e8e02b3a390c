#pragma once

// Bidirectional rapidly-exploring random trees (RRT-Connect): one tree grows from
// the start, one from the goal; every iteration extends one tree a bounded step
// toward a random sample and drives the other toward the new node until they meet,
// then the trees swap roles. Every edge is motion-checked. Deterministic per seed.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>

#include "motion_planner/collision_checker/collision_query_plan.hpp"
#include "motion_planner/path.hpp"
#include "motion_planner/planner/plan_state.hpp"

namespace motion_planner::planner {

struct RrtOutcome {
  std::optional<path::JointPath> path;
  std::uint64_t iterations = 0;
  /// Configurations checked in total.
  std::uint64_t collision_checks = 0;
};

struct RrtConnectPlanner {
  std::uint64_t max_iterations = 5000;
  std::uint64_t seed = 42;
  /// Largest joint-space distance of one extension.
  float step_size = 0.1f;
  /// Probability that a sample is the goal configuration.
  float goal_bias = 0.05f;
  /// Motion-check resolution.
  float resolution = 0.05f;

  /// No path is not an error: a colliding start gives {0 iterations, 1 check}, a
  /// colliding goal {0, 2}, a spent budget `max_iterations` iterations, a stop
  /// (`PlanState::stop`) the iterations made. Check errors are returned at once.
  std::expected<RrtOutcome, collision_checker::CollisionCheckerError> plan(
      const context::PlanContext& context, std::span<const float> start, std::span<const float> goal,
      const state_space::JointSpace& space, const collision_checker::CollisionQueryPlan& query_plan,
      PlanState& state) const;
};

/// Index of the node nearest to `target`, the lower index on ties; node 0 when no
/// distance is finite.
std::uint64_t nearest_node(const Tree& tree, std::span<const float> target, const state_space::JointSpace& space);

/// Wraps periodic coordinates into [−π, π] and clamps the others to their bounds.
/// Bounds with lower > upper or a NaN bound fault.
void normalize_configuration(const state_space::JointSpace& space, std::span<float> config);

}  // namespace motion_planner::planner
