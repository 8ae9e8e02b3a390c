#pragma once

// The goal classes of `tarvensim.planner`: where a plan should take the chain, in
// joint space or as an end-effector position with an optional orientation. They
// only validate and hold their values (immutable); the planner turns them into the
// planning core's goals.

#include <array>
#include <vector>

#include <pybind11/pybind11.h>

namespace tarvensim_python::planner {

struct PyPlanGoal {};
struct PyPositionGoal {};
struct PyOrientationGoal {};

struct PyJointGoal : PyPlanGoal {
  std::vector<float> dof_pos;
};

struct PyPointPositionGoal : PyPositionGoal {
  std::array<float, 3> target{};
  float tolerance = 0.0f;
};

struct PyFreeOrientationGoal : PyOrientationGoal {};

struct PyQuaternionOrientationGoal : PyOrientationGoal {
  /// (qx, qy, qz, qw) as given, not normalised.
  std::array<float, 4> target{};
  float tolerance = 0.0f;
};

struct PyCartesianGoal : PyPlanGoal {
  /// A PositionGoal.
  pybind11::object position;
  /// An OrientationGoal.
  pybind11::object orientation;
  float position_weight = 1.0f;
  float orientation_weight = 0.0f;
};

/// PlanGoal, PositionGoal, PointPositionGoal, OrientationGoal, FreeOrientationGoal,
/// QuaternionOrientationGoal, JointGoal, CartesianGoal, in this order.
void add_goals(pybind11::module_& module);

}  // namespace tarvensim_python::planner
