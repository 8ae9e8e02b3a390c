#include "motion_planner/path.hpp"

#include "tarven_utils/fault.hpp"
#include "tarven_utils/index_check.hpp"

namespace motion_planner::path {

JointPath::JointPath(const std::vector<std::vector<float>>& points) {
  if (points.empty()) return;
  const std::uint64_t d = points.front().size();
  if (d == 0) tarven_utils::fault("non-empty JointPath requires dim > 0");
  for (const auto& p : points) {
    if (p.size() != d) tarven_utils::fault("all JointPath waypoints must have the same dimensionality");
  }
  waypoints.reserve(points.size() * d);
  for (const auto& p : points) waypoints.insert(waypoints.end(), p.begin(), p.end());
  dim = d;
}

std::span<const float> JointPath::waypoint(std::uint64_t k) const {
  return std::span<const float>(waypoints).subspan(tarven_utils::checked_index(k, num_waypoints()) * dim, dim);
}

std::vector<float> JointPath::segment_lengths(const state_space::JointSpace& space) const {
  std::vector<float> out;
  const std::uint64_t n = num_waypoints();
  for (std::uint64_t k = 0; k + 1 < n; ++k) out.push_back(space.distance(waypoint(k), waypoint(k + 1)));
  return out;
}

float JointPath::length(const state_space::JointSpace& space) const {
  float total = 0.0f;
  for (const float d : segment_lengths(space)) total += d;
  return total;
}

}  // namespace motion_planner::path
