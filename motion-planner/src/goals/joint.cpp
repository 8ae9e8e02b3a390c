#include "motion_planner/goals/joint.hpp"

namespace motion_planner::goals {

std::expected<planner::JointPlanResult, planner::CollisionCheckerError> JointGoal::plan_with(
    const planner::Planner& planner, const context::PlanContext& context, planner::PlanState& state) const {
  const std::vector<float> start = context.start_dof_pos();
  auto planned = planner.plan_between_joint_positions(context, state, start, positions);
  if (!planned) return std::unexpected(planned.error());
  planner::JointPlanResult result;
  static_cast<planner::JointPositionsPlanResult&>(result) = std::move(*planned);
  if (result.status != planner::PlanStatus::success) return result;
  if (auto done = planner.populate_joint_end_effector_waypoints(context, state, result, planner.end_effector_sampling);
      !done) {
    return std::unexpected(done.error());
  }
  if (auto done = planner.populate_joint_trajectory_end_effector_waypoints(
          context, state, result, planner.return_trajectory_end_effector_waypoints);
      !done) {
    return std::unexpected(done.error());
  }
  return result;
}

}  // namespace motion_planner::goals
