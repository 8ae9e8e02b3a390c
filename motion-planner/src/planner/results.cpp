#include "motion_planner/planner/results.hpp"

namespace motion_planner::planner {

std::string_view status_name(PlanStatus status) {
  switch (status) {
    case PlanStatus::success: return "success";
    case PlanStatus::ik_failed: return "ik_failed";
    case PlanStatus::start_in_collision: return "start_in_collision";
    case PlanStatus::goal_in_collision: return "goal_in_collision";
    case PlanStatus::all_goals_in_collision: return "all_goals_in_collision";
    case PlanStatus::goal_attempt_budget_exceeded: return "goal_attempt_budget_exceeded";
    case PlanStatus::plan_failed: return "plan_failed";
  }
  return "plan_failed";
}

}  // namespace motion_planner::planner
