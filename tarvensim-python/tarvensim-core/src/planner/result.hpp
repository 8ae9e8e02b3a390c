#pragma once

// `MotionPlanResult`: what every plan returns, success or not: status, reason,
// waypoints, trajectory, optional end-effector points, goal configuration,
// diagnostics, precheck collision and timings.

#include <optional>
#include <string>
#include <vector>

#include <pybind11/pybind11.h>

#include "motion_planner/planner/results.hpp"
#include "planner/diagnostics.hpp"
#include "planner/trajectory.hpp"

namespace tarvensim_python::planner {

struct PyMotionPlanResult {
  std::string status;
  std::optional<std::string> failure_reason;
  std::optional<motion_planner::trajectory::JointTrajectory> trajectory;
  std::optional<std::vector<float>> end_effector_waypoints;
  std::optional<std::vector<float>> trajectory_end_effector_waypoints;
  std::optional<std::vector<float>> goal_config;
  std::optional<PyMotionPlanDiagnostics> diagnostics;
  std::optional<PyCollisionFailure> collision_failure;
  PyMotionPlanTimings timings;
  /// A float32 array (waypoints, dofs) made once, or None.
  pybind11::object waypoints = pybind11::none();

  static PyMotionPlanResult from_plan_result(const tarvensim_hl::model::apparent::ApparentModel& apparent,
                                             const motion_planner::planner::CartesianPlanResult& result);
};

/// The readable reason of a failed status (None for success).
std::optional<std::string> failure_reason_of(
    motion_planner::planner::PlanStatus status,
    const std::optional<motion_planner::planner::PlanningDiagnostics>& diagnostics);

void add_motion_plan_result(pybind11::module_& module);

}  // namespace tarvensim_python::planner
