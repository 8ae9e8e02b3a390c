#pragma once

// Reading one lane of a four-lane contact test's manifold back as its task does:
// the existing slots in slot order.

#include <cstddef>

#include <Eigen/Core>

#include "phys_collision/convex_contact_manifold/convex4_contact_manifold_wide.hpp"
#include "phys_collision/convex_contact_manifold/convex_contact_manifold.hpp"

namespace wide_lanes {

/// Lane `lane` of `wide`: the existing contacts of slots 0 … slots − 1 in slot order,
/// the lane's normal and the given offset of B.
inline phys_collision::convex_contact_manifold::ConvexContactManifold lane_manifold(
    const phys_collision::convex_contact_manifold::Convex4ContactManifoldWide& wide, std::size_t lane,
    std::size_t slots, const Eigen::Vector3f& offset_b) {
  phys_collision::convex_contact_manifold::ConvexContactManifold manifold;
  manifold.offset_b = offset_b;
  manifold.normal = wide.normal.lane(lane);
  for (std::size_t slot = 0; slot < slots; ++slot) {
    if (!wide.contact_exists[slot].lane(lane)) continue;
    manifold.contacts[manifold.count++] = {wide.offsets[slot].lane(lane), wide.depths[slot][lane],
                                           wide.feature_ids[slot][lane]};
  }
  return manifold;
}

}  // namespace wide_lanes
