#pragma once

#include <cstddef>

#include "phys_collision/convex_contact_manifold/convex4_contact_manifold_wide.hpp"

namespace phys_collision::collision_tasks::in_task {

/// Writes contact slot `slot` of all four lanes.
inline void write_slot(convex_contact_manifold::Convex4ContactManifoldWide& manifold, std::size_t slot,
                       const wide::Vec3x4& offset, wide::F32x4 depth, const convex_contact_manifold::U32x4& feature_id,
                       wide::M32x4 exists) {
  manifold.offsets[slot] = offset;
  manifold.depths[slot] = depth;
  manifold.feature_ids[slot] = feature_id;
  manifold.contact_exists[slot] = exists;
}

/// The feature id `id` in every lane.
inline convex_contact_manifold::U32x4 feature(std::uint32_t id) { return {id, id, id, id}; }

}  // namespace phys_collision::collision_tasks::in_task
