#pragma once

// A joint-space path: waypoints of one dimension, stored row by row in one flat list.

#include <cstdint>
#include <span>
#include <vector>

#include "motion_planner/state_space/joint_space.hpp"

namespace motion_planner::path {

struct JointPath {
  JointPath() = default;
  /// No waypoints give the empty path (dim 0). Otherwise dim is the first waypoint's
  /// length; faults with "non-empty JointPath requires dim > 0" when it is 0 and with
  /// "all JointPath waypoints must have the same dimensionality" when another differs.
  explicit JointPath(const std::vector<std::vector<float>>& points);

  /// Waypoint count: |waypoints| / dim (0 when dim is 0).
  std::uint64_t num_waypoints() const { return dim == 0 ? 0 : waypoints.size() / dim; }
  /// Waypoint k's dim values (an index past the count faults).
  std::span<const float> waypoint(std::uint64_t k) const;
  /// The distance of every consecutive pair, in order (n − 1 values).
  std::vector<float> segment_lengths(const state_space::JointSpace& space) const;
  /// Σ distance(w_k, w_{k+1}), each over min(dim, dims) coordinates; 0 for fewer
  /// than two waypoints.
  float length(const state_space::JointSpace& space) const;

  /// n waypoints of dim values each, row by row.
  std::vector<float> waypoints;
  std::uint64_t dim = 0;
};

}  // namespace motion_planner::path
