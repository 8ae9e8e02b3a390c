#pragma once

// Triangles (A) against cylinders (B, half height h along local y, radius r), up to
// four contacts, four pairs at a time.
//
// Working frame: the cylinder's. The triangle is carried in by R_Bᵀ·R_A and R_Bᵀ·(−o);
// g is its centroid and m = unit((b − a) × (a − c)) its front normal. The normal ν
// points from the cylinder to the triangle. It comes from the face when the
// cylinder's deepest point along −m lies over the triangle (ν = −m, depth m·(g − p)),
// else from the depth refiner. Then:
//   cap lanes (|ν_y| > 0.707106769): the triangle's edges cut by the cap circle (entry
//     ids 0–2, exit ids 4–6 for a→b, b→c, c→a) and, when |ν·m| ≥ 0.2, the four interior
//     cap points moved along ν onto the triangle (ids 8–11), reduced to the four
//     spanning the largest area, depths measured from the cap plane along ν;
//   side lanes: the cylinder's side line facing the triangle, along the edge most in
//     the direction of ν when the triangle is nearly edge-on (|ν·m| < 0.2), else
//     projected onto the triangle and clipped to it: two contacts, ids 0 and 1.
// Contact points are on the triangle. Lanes whose triangle has no area get no contact.

#include "phys_collision/collision_tasks/traits/pair_wide_test.hpp"
#include "phys_collision/shapes/shape_wide.hpp"
#include "phys_collision/shapes/triangle_wide.hpp"

namespace phys_collision::collision_tasks::traits {

/// One-sided mesh triangle: no contact for a cylinder whose centre lies behind the
/// triangle inside its prism, nor for a normal that would push the triangle from
/// behind (ν·m > −0.01).
template <>
struct PairWideTest<shapes::TriangleWide, shapes::CylinderWide> {
  static void test(const shapes::TriangleWide& a, const shapes::CylinderWide& b, const PairTestContext& context,
                   convex_contact_manifold::Convex4ContactManifoldWide& manifold);
};

/// Height-field triangle (a centre is "over" a triangle inside its prism along the
/// field's up axis, local y): a cylinder whose centre lies over it at most 0.01
/// above the surface has sunk and gets one contact: normal −m, depth m·(g − p) of its
/// lowest point p along −m under the plane, at the point its extent −m·p from its
/// centre along −m, feature id 256, existing whatever its depth. A centre not over the
/// triangle and at most 0.01 above the plane gets no contact (the ground under another
/// triangle holds it).
template <>
struct PairWideTest<shapes::HFieldTriangleWide, shapes::CylinderWide> {
  static void test(const shapes::HFieldTriangleWide& a, const shapes::CylinderWide& b, const PairTestContext& context,
                   convex_contact_manifold::Convex4ContactManifoldWide& manifold);
};

}  // namespace phys_collision::collision_tasks::traits
