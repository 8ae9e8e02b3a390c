#pragma once

// Cuboids (A, half extents h) against triangles (B), up to four contacts, four pairs
// at a time.
//
// Working frame: the cuboid's. The triangle (a, b, c) is carried in by R_Aᵀ·R_B and
// R_Aᵀ·o; g is its centroid, m = unit((b − a) × (a − c)) its front normal, and
// e1 = unit(b − a), e2 = e1 × m span its plane (a candidate (x, y) is g + x·e1 + y·e2).
//
// Separating axes, with the depth along an axis u being min(r − min_v v·u, r + max_v v·u),
// r = hx·|uₓ| + hy·|u_y| + hz·|u_z|:
//   the three cuboid axes (turned to point from the triangle to the cuboid centre);
//   the nine products (cuboid axis) × (edge a→b, b→c, c→a), skipped when shorter than 1e-7;
//   the triangle normal, depth r(m) − |m·g|.
// The least deep wins (cross axes over face axes on ties, both over the triangle axis
// on ties). Contacts: the cuboid face turned to the triangle is the reference face;
// its corners moved along ν into the triangle and the parts of the triangle's edges
// inside the face (seen along ν) are candidates, measured from the face along ν and
// reduced to the four spanning the largest area. Corner ids are 0 to 3
// (2·[+T1] + [+T2]), edge points carry 4, 5, 6 for a→b, b→c, c→a. Contact points are
// on the triangle. Lanes whose triangle has no area get no contact.

#include "phys_collision/collision_tasks/traits/pair_wide_test.hpp"
#include "phys_collision/shapes/shape_wide.hpp"
#include "phys_collision/shapes/triangle_wide.hpp"

namespace phys_collision::collision_tasks::traits {

/// One-sided mesh triangle: lanes whose normal points against the front side
/// (ν·m < −0.01) get no contact.
template <>
struct PairWideTest<shapes::CuboidWide, shapes::TriangleWide> {
  static void test(const shapes::CuboidWide& a, const shapes::TriangleWide& b, const PairTestContext& context,
                   convex_contact_manifold::Convex4ContactManifoldWide& manifold);
};

/// Height-field triangle: only cuboids reaching below the plane get contacts. A
/// cuboid whose centre lies over the triangle (inside its prism along the field's up
/// axis, local y) at most 0.01 above the surface has sunk
/// and gets one contact pushing it up along m by the depth of its lowest point,
/// e + σ (its extent e = r(m), σ = m·g minus the centre's height over the plane),
/// from the plane point under its centre R_A·(σ·m), feature id 256, existing
/// whatever its depth.
template <>
struct PairWideTest<shapes::CuboidWide, shapes::HFieldTriangleWide> {
  static void test(const shapes::CuboidWide& a, const shapes::HFieldTriangleWide& b, const PairTestContext& context,
                   convex_contact_manifold::Convex4ContactManifoldWide& manifold);
};

}  // namespace phys_collision::collision_tasks::traits
