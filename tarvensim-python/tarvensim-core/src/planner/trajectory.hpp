#pragma once

// `JointTrajectory` and `JointTrajectorySamples` of `tarvensim.planner`: read-only
// views of a planned trajectory, and the conversions of core lists into NumPy arrays
// used by the plan results.

#include <cstdint>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include "motion_planner/path.hpp"
#include "motion_planner/trajectory.hpp"

namespace tarvensim_python::planner {

struct PyJointTrajectory {
  motion_planner::trajectory::JointTrajectory trajectory;
};

struct PyJointTrajectorySamples {
  /// float32 arrays of shape (len, dim), handed out as they are.
  pybind11::object positions;
  pybind11::object velocities;
  std::uint64_t len = 0;
  std::uint64_t dim = 0;
};

/// A new float32 array (waypoints, dim) of the path's values; (0, 0) for dim 0.
pybind11::array_t<float> joint_path_array(const motion_planner::path::JointPath& path);

/// `values` as a new float32 array reshaped to (rows, cols); NumPy's error when the
/// count does not fit.
pybind11::array_t<float> trajectory_sample_array(std::vector<float> values, std::uint64_t rows, std::uint64_t cols);

/// Adds `JointTrajectory` and `JointTrajectorySamples`, in this order.
void add_trajectories(pybind11::module_& module);

}  // namespace tarvensim_python::planner
