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
  bool touches(const interface::Aabb3& box) const {
    const Eigen::Vector3f q = (normal.array() >= 0.0f).select(box.min, box.max);
    return normal.dot(q) - offset <= margin;
  }
};

}  // namespace tarvensim_broadphase::broad_phase
