#include "planner/core_goal.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "planner/argument_support.hpp"
#include "planner/goals.hpp"

namespace py = pybind11;

namespace tarvensim_python::planner {

namespace {

using motion_planner::goals::CartesianPointPlanGoal;

CartesianPointPlanGoal cartesian_core_goal(const PyMotionPlanRequest& request, const PyCartesianGoal& goal,
                                           std::uint64_t goal_seed) {
  if (!py::isinstance<PyPointPositionGoal>(goal.position)) raise(PyExc_TypeError, "position must be PointPositionGoal");
  const auto& point = goal.position.cast<const PyPointPositionGoal&>();
  CartesianPointPlanGoal core;
  core.position = Eigen::Vector3f(point.target[0], point.target[1], point.target[2]);
  core.position_tolerance = point.tolerance;
  float ik_tolerance = point.tolerance;
  if (py::isinstance<PyFreeOrientationGoal>(goal.orientation)) {
    core.orientation = std::nullopt;
  } else if (py::isinstance<PyQuaternionOrientationGoal>(goal.orientation)) {
    const auto& quaternion = goal.orientation.cast<const PyQuaternionOrientationGoal&>();
    const auto& q = quaternion.target;
    core.orientation = motion_planner::goals::OrientationConstraint{normalized_quaternion(q[0], q[1], q[2], q[3]),
                                                                    quaternion.tolerance};
    ik_tolerance = std::min(point.tolerance, quaternion.tolerance);
  } else {
    raise(PyExc_TypeError, "orientation must be FreeOrientationGoal or QuaternionOrientationGoal");
  }
  core.ik.max_iter = request.ik_max_iter;
  core.ik.tolerance = ik_tolerance;
  core.ik.step_size = 0.5f;
  core.ik.damping = request.ik_damping;
  core.ik.position_weight = goal.position_weight;
  core.ik.orientation_weight = goal.orientation_weight;
  core.ik.adaptive_damping = true;
  core.num_ik_seeds = request.num_ik_seeds;
  core.seed = goal_seed;
  return core;
}

}  // namespace

Eigen::Quaternionf normalized_quaternion(float x, float y, float z, float w) {
  for (const float c : {x, y, z, w}) {
    if (!std::isfinite(c)) raise(PyExc_ValueError, "quaternion components must be finite");
  }
  const float squared = x * x + y * y + z * z + w * w;
  if (squared < 1e-12f) raise(PyExc_ValueError, "quaternion must be non-zero");
  const float length = std::sqrt(squared);
  return Eigen::Quaternionf(w / length, x / length, y / length, z / length);
}

CoreGoal core_goal(const PyMotionPlanRequest& request, std::uint64_t num_dof, std::uint64_t goal_seed) {
  if (py::isinstance<PyJointGoal>(request.goal)) {
    const auto& joint = request.goal.cast<const PyJointGoal&>();
    if (joint.dof_pos.size() != num_dof) {
      raise(PyExc_ValueError, fmt::format("joint goal has {} DOFs, expected {}", joint.dof_pos.size(), num_dof));
    }
    return motion_planner::goals::JointGoal{joint.dof_pos};
  }
  if (py::isinstance<PyCartesianGoal>(request.goal)) {
    return cartesian_core_goal(request, request.goal.cast<const PyCartesianGoal&>(), goal_seed);
  }
  raise(PyExc_TypeError, "goal must be JointGoal or CartesianGoal");
}

}  // namespace tarvensim_python::planner
