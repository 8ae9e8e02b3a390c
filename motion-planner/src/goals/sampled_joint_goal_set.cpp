#include <chrono>

#include "motion_planner/goals/cartesian_point.hpp"

namespace motion_planner::goals {

namespace {

using Clock = std::chrono::steady_clock;
using planner::CartesianPlanResult;
using planner::CollisionCheckerError;
using planner::PlanStatus;

/// Adds the time of `fill` to end-effector sampling.
template <class Fill>
std::expected<void, CollisionCheckerError> timed_into(CartesianPlanResult& result, Fill fill) {
  const auto since = Clock::now();
  auto samples = fill();
  if (!samples) return std::unexpected(samples.error());
  result.timings.end_effector_path_sampling =
      result.timings.end_effector_path_sampling + planner::elapsed_since(since);
  return {};
}

}  // namespace

std::expected<CartesianPlanResult, CollisionCheckerError> plan_sampled_joint_goal_set(
    const planner::Planner& planner, const context::PlanContext& context, planner::PlanState& state,
    std::span<const float> start, SampledJointGoalSet goal_set, Clock::time_point clock) {
  CartesianPlanResult result;
  result.timings = goal_set.timings;
  auto& diagnostics = goal_set.diagnostics;
  const auto finish = [&](PlanStatus status) {
    result.status = status;
    result.diagnostics = diagnostics;
    result.timings.total = planner::elapsed_since(clock);
    return result;
  };
  if (diagnostics.num_converged_candidates == 0) return finish(PlanStatus::ik_failed);
  if (goal_set.goals.empty()) return finish(PlanStatus::all_goals_in_collision);

  const std::uint64_t budget = planner.max_goal_attempts.value_or(goal_set.goals.size());
  std::uint64_t attempts = 0;
  for (const auto& goal : goal_set.goals) {
    if (attempts == budget) return finish(PlanStatus::goal_attempt_budget_exceeded);
    auto planned = planner.plan_between_prechecked_joint_positions(context, state, start, goal.positions);
    if (!planned) return std::unexpected(planned.error());
    result.timings.add_stage_durations_from(planned->timings);
    ++attempts;
    diagnostics.num_planning_attempts = attempts;
    result.goal_config = goal.positions;
    if (planned->status != PlanStatus::success) continue;

    result.trajectory = std::move(planned->trajectory);
    result.path = std::move(planned->path);
    if (planner.end_effector_sampling && result.path) {
      const auto& option = *planner.end_effector_sampling;
      auto done = timed_into(result, [&]() {
        auto samples =
            planner.sample_end_effector_path(context, state, *result.path, option.max_points, option.resolution);
        if (samples) result.end_effector_waypoints = *samples;
        return samples;
      });
      if (!done) return std::unexpected(done.error());
    }
    if (planner.return_trajectory_end_effector_waypoints && result.trajectory) {
      auto done = timed_into(result, [&]() {
        auto samples = planner.sample_end_effector_trajectory_points(context, state, result.trajectory->points());
        if (samples) result.trajectory_end_effector_waypoints = *samples;
        return samples;
      });
      if (!done) return std::unexpected(done.error());
    }
    return finish(PlanStatus::success);
  }
  return finish(PlanStatus::plan_failed);
}

}  // namespace motion_planner::goals
