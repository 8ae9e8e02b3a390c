#include "motion_planner/time_param.hpp"

#include <cmath>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/float_ops.hpp"

namespace motion_planner::time_param {

namespace {

/// 2⁻²³: smaller moves do not count, and the length of a trajectory that stays put.
constexpr float kEpsilon = 1.1920929e-7f;

void require_count(std::uint64_t limits, std::uint64_t dofs, const char* text) {
  if (limits != dofs) {
    tarven_utils::fault(fmt::format("assertion `left == right` failed: {}\n  left: {}\n right: {}", text, limits, dofs));
  }
}

}  // namespace

TimeParameterizer TimeParameterizer::with_default_limits(std::uint64_t num_dofs) {
  return with_uniform_limits(num_dofs, 2.0f, 10.0f);
}

TimeParameterizer TimeParameterizer::with_uniform_limits(std::uint64_t num_dofs, float max_velocity,
                                                         float max_acceleration) {
  return {std::vector<float>(num_dofs, max_velocity), std::vector<float>(num_dofs, max_acceleration)};
}

trajectory::JointTrajectory TimeParameterizer::parameterize(const path::JointPath& path,
                                                            const state_space::JointSpace& space) const {
  if (path.waypoints.empty()) tarven_utils::fault("cannot parameterize an empty path");
  const std::uint64_t n = space.dims();
  require_count(max_velocities.size(), n, "max_velocities length must match number of DOFs");
  require_count(max_accelerations.size(), n, "max_accelerations length must match number of DOFs");
  if (path.dim < n) {
    tarven_utils::fault(fmt::format("range end index {} out of range for slice of length {}", n, path.dim));
  }

  std::vector<std::pair<float, std::vector<float>>> points;
  const auto first = path.waypoint(0);
  points.emplace_back(0.0f, std::vector<float>(first.begin(), first.begin() + n));
  float time = 0.0f;
  std::vector<float> q(n);
  for (std::uint64_t k = 1; k < path.num_waypoints(); ++k) {
    const auto w = path.waypoint(k);
    const std::vector<float>& prev = points.back().second;
    float segment = 0.0f;
    for (std::uint64_t j = 0; j < n; ++j) {
      q[j] = space.dofs()[j].periodic ? prev[j] + state_space::wrapped_difference(space.dofs()[j], prev[j], w[j]) : w[j];
      const float delta = std::abs(q[j] - prev[j]);
      if (delta < kEpsilon) continue;
      if (max_velocities[j] > 0.0f) segment = tarven_utils::fmax(segment, delta / max_velocities[j]);
      if (max_accelerations[j] > 0.0f) {
        segment = tarven_utils::fmax(segment, std::sqrt(2.0f * delta / max_accelerations[j]));
      }
    }
    if (segment == 0.0f) continue;
    time += segment;
    points.emplace_back(time, q);
  }
  if (points.size() == 1) points.emplace_back(points.front().first + kEpsilon, points.front().second);
  return trajectory::JointTrajectory(std::move(points));
}

}  // namespace motion_planner::time_param
