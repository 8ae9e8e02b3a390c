#pragma once

// `MotionPlanRequest`: the goal of one plan and the IK settings of a Cartesian goal;
// mutable, and only read by the planner.

#include <cstdint>

#include <pybind11/pybind11.h>

namespace tarvensim_python::planner {

struct PyMotionPlanRequest {
  /// A PlanGoal.
  pybind11::object goal;
  std::uint64_t num_ik_seeds = 64;
  std::uint64_t ik_max_iter = 100;
  /// Assignment stores it unchecked; the planner checks it again.
  float ik_damping = 1e-3f;
};

/// ValueError "ik_damping must be finite and non-negative" unless it is.
void check_ik_damping(float damping);

void add_motion_plan_request(pybind11::module_& module);

}  // namespace tarvensim_python::planner
