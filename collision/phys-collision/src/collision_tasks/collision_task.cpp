/*
 * Finishes a batch of up to four pair tests: selected lanes can have their two shapes' roles
 * exchanged, and each lane is then unpacked into a single manifold and passed to the reduction. A
 * flip has to come before the hand-over, which copies the offset of B and the normal as they
 * stand.
 */
#include "phys_collision/collision_tasks/traits/collision_task.hpp"

namespace phys_collision::collision_tasks::traits {

void flip_lanes(convex_contact_manifold::Convex4ContactManifoldWide& manifold, wide::Vec3x4& offset_b,
                wide::M32x4 flip_mask, std::size_t slots) {
  for (std::size_t slot = 0; slot < slots; ++slot) {
    const wide::Vec3x4 offset = manifold.offsets[slot];
    // Crosses to the other shape's surface and measures from B. With offset_b y = −2, normal y =
    // 1, contact y = −1.1 and depth 0.1, the result is 1. It needs the old normal and offset_b, so
    // both are negated only after the loop.
    const wide::Vec3x4 moved = offset + manifold.normal * manifold.depths[slot] - offset_b;
    manifold.offsets[slot] = wide::select(flip_mask, moved, offset);
  }
  manifold.normal = wide::select(flip_mask, -manifold.normal, manifold.normal);
  offset_b = wide::select(flip_mask, -offset_b, offset_b);
}

void hand_over_lanes(const convex_contact_manifold::Convex4ContactManifoldWide& wide_manifold,
                     const wide::Vec3x4& offset_b, const std::array<PairHandle, 4>& handles, std::size_t lanes,
                     std::size_t slots, reduction::BatchesReductionContext& reduction,
                     phys_collision::traits::CollisionCallBack& callback) {
  // Reused for every lane: a lane without contacts keeps the previous lane's offset
  // of B and normal, which a manifold of count 0 never exposes.
  convex_contact_manifold::ConvexContactManifold manifold;
  for (std::size_t lane = 0; lane < lanes; ++lane) {
    std::size_t count = 0;
    for (std::size_t slot = 0; slot < slots; ++slot) {
      if (!wide_manifold.contact_exists[slot].lane(lane)) continue;
      // Packs present contacts without gaps: slots 0 and 2 become contacts 0 and 1, each keeping
      // its own feature id.
      manifold.contacts[count] = {wide_manifold.offsets[slot].lane(lane), wide_manifold.depths[slot][lane],
                                  wide_manifold.feature_ids[slot][lane]};
      ++count;
    }
    manifold.count = count;
    if (count > 0) {
      manifold.offset_b = offset_b.lane(lane);
      manifold.normal = wide_manifold.normal.lane(lane);
    }
    // Runs for empty lanes too, so every handle in the batch is reported complete.
    reduction.on_pair_complete(handles[lane], manifold, callback);
  }
}

}  // namespace phys_collision::collision_tasks::traits
