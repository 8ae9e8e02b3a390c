#pragma once

#include "phys_collision/collision_tasks/traits/pair_wide_test.hpp"
#include "phys_collision/shapes/shape_wide.hpp"

namespace phys_collision::collision_tasks::traits {

/// Cuboid A against cylinder B, in B's frame. The depth refiner (B first, A placed by
/// the renormalised conj(q_B)·q_A, threshold 1e-6·min(max half extent, max(hc, rc)))
/// gives depth, normal n (from B towards A) and the witness W on B's surface. The
/// cuboid face best aligned with n (x, then y, then z on ties) faces B.
///
///   cap lanes (|n.y| > 0.70710677): the face's corners carried along n onto the cap
///     plane facing A make a quadrilateral; candidates are its edges' crossings of the
///     cap circle, the roots σ− ≤ σ+ of |P0 + σ·(P1 − P0)|² = rc² clamped to [0, 1]:
///     σ− (id k) when σ− > 0 and σ+ > σ−, σ+ (id k + 4) when σ+ > 0. A corner inside the
///     circle thus enters as the end of the edge that ends there, and so does a corner
///     outside it whose edge meets the circle only beyond it; then the four cap points of
///     generate_interior_points with W as extreme point that lie inside it (ids 8 to
///     11). Depths along n against the face; the area-maximising reduction keeps up
///     to four.
///   side lanes: the side line of the cylinder through R = rc·(n.x, n.z)/|(n.x, n.z)|,
///     clipped by the face's two slabs (planes through its edges with normals n × t
///     for each tangent t; a slab nearly parallel to the line does not clip it):
///     two contacts (ids 0 and 1), depth along n to the face plane.
///
/// normal R_B·n; offset = R_B·point + offset_b − depth·normal. Lanes at or above the
/// pair count or with refined depth < −margin get no contact; when that is every lane
/// the four masks are cleared and nothing else is written. A pair count of 2^32 or
/// more is an internal fault.
template <>
struct PairWideTest<shapes::CuboidWide, shapes::CylinderWide> {
  static void test(const shapes::CuboidWide& a, const shapes::CylinderWide& b, const PairTestContext& context,
                   convex_contact_manifold::Convex4ContactManifoldWide& manifold);
};

}  // namespace phys_collision::collision_tasks::traits
