#pragma once

// The time law of a plan: every joint-path segment gets the shortest duration its
// slowest DOF allows under per-DOF velocity and acceleration limits.

#include <cstdint>
#include <vector>

#include "motion_planner/path.hpp"
#include "motion_planner/state_space/joint_space.hpp"
#include "motion_planner/trajectory.hpp"

namespace motion_planner::time_param {

class TimeParameterizer {
public:
  /// Every velocity limit 2.0 and every acceleration limit 10.0.
  static TimeParameterizer with_default_limits(std::uint64_t num_dofs);
  static TimeParameterizer with_uniform_limits(std::uint64_t num_dofs, float max_velocity, float max_acceleration);

  /// Waypoint 0 at time 0; each further waypoint w, unwrapped on periodic DOFs to
  /// q = prev + (d − 2π·round(d / 2π)) with d = w − prev, lasts
  ///   T = max over DOFs with Δ = |q − prev| ≥ 2⁻²³ of Δ/v (v > 0) and √(2Δ/a) (a > 0),
  /// NaN operands ignored; a waypoint with T = 0 is dropped. A single kept point is
  /// followed by a copy 2⁻²³ s later. Faults with "cannot parameterize an empty path"
  /// and with an assertion naming both counts when the limits do not match the space.
  trajectory::JointTrajectory parameterize(const path::JointPath& path, const state_space::JointSpace& space) const;

  /// Per DOF; a value not above zero (or NaN) switches that bound off.
  std::vector<float> max_velocities;
  std::vector<float> max_accelerations;
};

}  // namespace motion_planner::time_param
