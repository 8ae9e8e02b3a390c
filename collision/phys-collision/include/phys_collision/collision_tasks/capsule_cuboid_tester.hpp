#pragma once

#include "phys_collision/collision_tasks/traits/pair_wide_test.hpp"
#include "phys_collision/shapes/shape_wide.hpp"

namespace phys_collision::collision_tasks::traits {

/// Capsule A against cuboid B, in B's local frame: the capsule's axis segment against
/// the three box edges through the corner nearest to it and the three faces facing
/// it; the shallowest of these six gives the normal. The segment, projected along the
/// normal onto the box face it faces most, is clipped to that face (enlarged by
/// 0.001·min(max half extent, max(half height, radius))); its clipped ends, widened to
/// include the closest edge point, give up to two contacts (feature ids 0 and 1) with
/// depth r − (distance along n from the face plane to the axis point). Slot 0 exists
/// when its depth ≥ −margin, slot 1 when also its parameter lies more than
/// half_height·ε beyond slot 0's. Slots 2 and 3 are not written.
template <>
struct PairWideTest<shapes::CapsuleWide, shapes::CuboidWide> {
  static void test(const shapes::CapsuleWide& a, const shapes::CuboidWide& b, const PairTestContext& context,
                   convex_contact_manifold::Convex4ContactManifoldWide& manifold);
};

}  // namespace phys_collision::collision_tasks::traits
