#pragma once

// Capsules (A, half length h along local y, radius r) against triangles (B), up to two
// contacts in slots 0 and 1, four pairs at a time.
//
// Working frame: B's axes with the origin at the centroid g = (a + b + c)/3. The
// capsule centre is Q = −Rᵀ·o − g, its axis D = Rᵀ·(R_A·ŷ); m = unit((c − a) × (b − a))
// is the front normal and s = Q·m the height of the centre above the plane.
//
// Separating axes (depths without the radius):
//   face   δf = h·|D·m| − s
//   edges  a→b, a→c, b→c: the closest points of the capsule segment and the edge give
//          the axis u (e × D, turned towards Q, when they meet); δe = max_v(v·u) − Q·u + h·|D·u|
// The smallest edge depth (earlier edge on ties) replaces the face only when δf > δe.
// Contacts: on an edge axis, the closest point of the edge, spread along the overlap
// of the capsule's projection when the axis runs along the edge (within ~0.57°, blended
// out by ~2.87°); on the face axis, the capsule segment clipped to the triangle's prism
// and projected onto the plane. Each contact's depth is r minus its distance from the
// axis along the normal ν; contact ids 0 and 1 follow the axis (0 at the lower D·p),
// slot 0's id carries 0x8000 when ν is the face normal. Lanes whose triangle has no
// area get no contact.

#include "phys_collision/collision_tasks/traits/pair_wide_test.hpp"
#include "phys_collision/shapes/shape_wide.hpp"
#include "phys_collision/shapes/triangle_wide.hpp"

namespace phys_collision::collision_tasks::traits {

/// One-sided mesh triangle: lanes whose normal points against the front side
/// (ν·m ≤ −0.01) get no contact.
template <>
struct PairWideTest<shapes::CapsuleWide, shapes::TriangleWide> {
  static void test(const shapes::CapsuleWide& a, const shapes::TriangleWide& b, const PairTestContext& context,
                   convex_contact_manifold::Convex4ContactManifoldWide& manifold);
};

/// Height-field triangle (a point is "over" a triangle inside its prism along the
/// field's up axis, local y, whose sides a point on an edge shared with a neighbour
/// is inside within rounding): face contacts come from the part of the axis over
/// the triangle only, and a capsule whose centre lies over it at most 0.01
/// above the surface has sunk and gets one contact, pushing it up along m by the
/// depth of its lowest point, r + h·|D·m| − s (s the centre's height over the plane),
/// from the plane point under its centre R·(−s·m), feature id 256, existing whatever
/// its depth.
template <>
struct PairWideTest<shapes::CapsuleWide, shapes::HFieldTriangleWide> {
  static void test(const shapes::CapsuleWide& a, const shapes::HFieldTriangleWide& b, const PairTestContext& context,
                   convex_contact_manifold::Convex4ContactManifoldWide& manifold);
};

}  // namespace phys_collision::collision_tasks::traits
