#pragma once

// Whether a box reaches an infinite plane.

#include <cstdint>

#include <Eigen/Core>

#include "tarvensim_broadphase/interface/aabb.hpp"
#include "tarvensim_broadphase/interface/query_collider.hpp"

namespace tarvensim_broadphase::broad_phase {

/// An infinite plane collider as the searches test it: normal N (the shape-axis
/// column of its world rotation), offset d = N·t and margin m.
struct PlaneReach {
  Eigen::Vector3f normal;
  float offset;
  float margin;

  /// The plane collider `plane` of the current bounds. A collider whose local or
  /// world bound is not the infinite variant faults (the plane list and both bounds
  /// come from the same local bounds, so this is never reached).
  static PlaneReach of(std::uint64_t plane, const interface::QueryCollider& colliders,
                       const interface::ColliderWorldBoundCache& world_bounds, std::uint64_t plane_axis);

  /// The box's lowest point along N, q_i = min_i where N_i ≥ 0 else max_i, lies at
  /// most m above the plane: N·q − d ≤ m (false when that is NaN).
  /// Written per coordinate, with the dot product in Eigen's order N₀q₀ + (N₁q₁ + N₂q₂):
  /// GCC left Eigen's select and dot out of line, a call for every node and collider
  /// the plane pass visits.
  bool touches(const interface::Aabb3& box) const {
    const float q0 = normal.x() >= 0.0f ? box.min.x() : box.max.x();
    const float q1 = normal.y() >= 0.0f ? box.min.y() : box.max.y();
    const float q2 = normal.z() >= 0.0f ? box.min.z() : box.max.z();
    return normal.x() * q0 + (normal.y() * q1 + normal.z() * q2) - offset <= margin;
  }
};

}  // namespace tarvensim_broadphase::broad_phase
