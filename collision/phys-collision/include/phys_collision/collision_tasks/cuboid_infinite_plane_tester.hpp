#pragma once

#include "phys_collision/collision_tasks/traits/pair_wide_test.hpp"
#include "phys_collision/shapes/shape_wide.hpp"

namespace phys_collision::collision_tasks::traits {

/// Cuboid A resting on the infinite plane B (B's local y = 0, solid below, normal
/// n = R_B·ŷ from B towards A, rounded once by `Mat3x4::rounded_y_axis`): up
/// to four of A's corners.
///
///   corner k, k = 4·(x < 0) + 2·(y < 0) + (z < 0): position c_k = R_A·(±hx, ±hy, ±hz)
///   depth_k = −n·(c_k − offset_b)     (−height above the plane; lanes at or above
///                                      the pair count: −3.4028235e38)
///   candidates: depth_k > −margin; slot j exists when a lane has more than j.
///   Slots 0, 1, 2, 3 take in turn the deepest unused candidate (corners scanned 0
///   to 7, strictly deeper replaces, so equal depths keep the lower index) with the
///   corner index as feature id. A lane left without one keeps depth −3.4028235e38
///   and feature id 0xFFFFFFFF in that slot; filling stops after a slot no lane
///   could fill. No candidate in any lane: the four masks are cleared and nothing
///   else is written.
template <>
struct PairWideTest<shapes::CuboidWide, shapes::InfinitePlaneWide> {
  static void test(const shapes::CuboidWide& a, const shapes::InfinitePlaneWide& b, const PairTestContext& context,
                   convex_contact_manifold::Convex4ContactManifoldWide& manifold);
};

}  // namespace phys_collision::collision_tasks::traits
