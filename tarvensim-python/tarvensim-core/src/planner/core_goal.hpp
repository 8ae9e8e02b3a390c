#pragma once

// Turns a request's goal object into the planning core's goal.

#include <cstdint>
#include <variant>

#include "motion_planner/goals/cartesian_point.hpp"
#include "motion_planner/goals/joint.hpp"
#include "planner/request.hpp"

namespace tarvensim_python::planner {

using CoreGoal = std::variant<motion_planner::goals::JointGoal, motion_planner::goals::CartesianPointPlanGoal>;

/// ValueError "joint goal has {} DOFs, expected {}" for a joint goal of another
/// length; TypeError for a position other than a point, an orientation other than
/// free or quaternion, and a goal other than joint or Cartesian; ValueError for a
/// non-finite or zero stored quaternion (normalised otherwise).
CoreGoal core_goal(const PyMotionPlanRequest& request, std::uint64_t num_dof, std::uint64_t goal_seed);

/// (x, y, z, w) divided by its length after ValueError "quaternion components must
/// be finite" and "quaternion must be non-zero" (32-bit squared length below 1e-12).
Eigen::Quaternionf normalized_quaternion(float x, float y, float z, float w);

}  // namespace tarvensim_python::planner
