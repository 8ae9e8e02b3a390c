#pragma once

// Moves a query point to a local minimum of the penetration objective of a pair
//   f = d_A + d_B + |max(d_A, d_B)|
// which is 2·d_B where A is farther (d_A > d_B, max > 0) and so on: its minima lie on
// the deepest points of the overlap, or between the surfaces when they are apart.

#include <optional>

#include <Eigen/Core>

#include "phys_collision/collision_tasks/sdf_pair_tester/field_view.hpp"
#include "phys_collision/collision_tasks/sdf_pair_tester/frame.hpp"
#include "phys_collision/collision_tasks/sdf_pair_tester/sdf_pair_records.hpp"

namespace phys_collision::collision_tasks::sdf_pair_tester {

/// The gradient of the larger distance: the mean of both when |d_A − d_B| < 1e-6.
Eigen::Vector3f max_distance_gradient(const SdfSample& sample);

float objective(const SdfSample& sample);

/// ∇f = ∇d_A + ∇d_B + s·∇max, s the sign of max(d_A, d_B) (0 at 0).
Eigen::Vector3f objective_gradient(const SdfSample& sample);

/// Gradient descent from `point` with backtracking line searches (at most
/// `options.iterations` of them), each point clamped to the frame's query box. A line
/// search that finds no sufficient decrease down to `options.min_step` ends the descent
/// at the current point. None when a sample fails at the seed, when a value turns
/// non-finite, or when `options.initial_step` is below `options.min_step`.
std::optional<SdfSample> optimize_sdf_query_point(const SdfFieldView& a, const SdfFieldView& b,
                                                  const SdfPairFrame& frame, const Eigen::Vector3f& point,
                                                  const SdfPairOptions& options);

}  // namespace phys_collision::collision_tasks::sdf_pair_tester
