#pragma once

// A goal given directly as the chain's joint positions.

#include <expected>
#include <vector>

#include "motion_planner/planner/planner.hpp"

namespace motion_planner::goals {

struct JointGoal {
  /// One per position coordinate of the chain.
  std::vector<float> positions;

  /// Plans from the snapshot's chain positions; on success fills the optional
  /// end-effector lists the planner asks for.
  std::expected<planner::JointPlanResult, planner::CollisionCheckerError> plan_with(
      const planner::Planner& planner, const context::PlanContext& context, planner::PlanState& state) const;
};

}  // namespace motion_planner::goals
