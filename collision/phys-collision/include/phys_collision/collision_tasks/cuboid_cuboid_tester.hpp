#pragma once

#include "phys_collision/collision_tasks/traits/pair_wide_test.hpp"
#include "phys_collision/shapes/shape_wide.hpp"

namespace phys_collision::collision_tasks::traits {

/// Cuboid A against cuboid B, up to four contacts per lane.
///
/// The axis of least overlap (separating-axis test in A's frame) gives the normal n,
/// turned to point from B towards A. On each cuboid the face best aligned with n and
/// facing the other is chosen; the edges of B's face are clipped by the side planes of
/// A's face and A's corners are projected onto B's face. Each candidate P on B's face
/// gets the depth nA·(P − cA)/(nA·n) below A's face (nA, cA: A's face normal and
/// centre), and the area-maximising reduction keeps four. Contacts sit at P − depth·n.
///
/// Feature ids use the axis weights x → 1, y → 4, z → 16 of each face's tangent_x,
/// tangent_y and normal (wT_x, wT_y, wN): B's edges 2·wT_x + wT_y + 3·wN (along
/// tangent_x at −half_y), 2·wT_x + 3·wT_y + 3·wN (at +half_y), 2·wT_y + wT_x + 3·wN
/// (along tangent_y at −half_x), 2·wT_y + 3·wT_x + 3·wN (at +half_x), the edge's end
/// point + 64; A's corners ~wN, ~(wN + wT_y), ~(wN + wT_x), ~(wN + wT_x + wT_y) for
/// (−,−), (+,−), (−,+), (+,+).
///
/// Lanes below the pair count that overlap by at least −margin are active; when none
/// is, the four masks are cleared and nothing else is written.
template <>
struct PairWideTest<shapes::CuboidWide, shapes::CuboidWide> {
  static void test(const shapes::CuboidWide& a, const shapes::CuboidWide& b, const PairTestContext& context,
                   convex_contact_manifold::Convex4ContactManifoldWide& manifold);
};

}  // namespace phys_collision::collision_tasks::traits
