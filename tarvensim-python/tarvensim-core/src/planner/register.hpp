#pragma once

#include <pybind11/pybind11.h>

namespace tarvensim_python::planner {

inline constexpr const char* kPlannerDoc = "Collision-free motion planning for link chains.";

/// Fills the submodule `planner`: the goal classes, `MotionPlanRequest`, the result
/// records, the trajectory classes, `MotionPlanResult` and `MotionPlanner`.
void fill_planner(pybind11::module_& planner);

}  // namespace tarvensim_python::planner
