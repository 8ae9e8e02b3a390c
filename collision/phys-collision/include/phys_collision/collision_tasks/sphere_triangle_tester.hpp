#pragma once

// Spheres (A) against triangles (B), four pairs at a time. Both tests write contact
// slot 0 and the normal only; the contact point is the one on the triangle.
//
// Shared per lane, with R = R(q_B) and o the offset of B from A:
//   P = Rᵀ·(−o)                      the sphere's centre in the triangle's frame
//   n = (b − a) × (c − a) / max(|…|, 1e-20), the back normal; d = (P − a)·n
//   (c, dist², f) = closest point, squared distance and feature of P on the triangle
//   u = (P − c) / max(dist, 1e-20)
// Lanes whose triangle has no area (or an edge without direction) get no contact.

#include "phys_collision/collision_tasks/traits/pair_wide_test.hpp"
#include "phys_collision/shapes/shape_wide.hpp"
#include "phys_collision/shapes/triangle_wide.hpp"

namespace phys_collision::collision_tasks::traits {

/// One-sided mesh triangle: the back side is d ≥ 0.
///   local normal = −n when f is the face, dist ≤ 1e-7 or on the back side; u otherwise
///   depth = r when f is the face and on the back side, else r − dist
///   slot 0: offset o + R·c, feature f, exists when depth ≥ −margin.
template <>
struct PairWideTest<shapes::SphereWide, shapes::TriangleWide> {
  static void test(const shapes::SphereWide& a, const shapes::TriangleWide& b, const PairTestContext& context,
                   convex_contact_manifold::Convex4ContactManifoldWide& manifold);
};

/// Height-field triangle: a centre at most 0.01 above the surface and over the
/// triangle's footprint (inside its prism along the field's up axis, local y) has sunk
/// (a face lane): it is pushed up along −n with depth
/// r + d (d = (P − a)·n, how far the centre lies below the plane), feature id 256, at
/// the plane point under the centre o + R·(P − d·n), and the contact exists whatever
/// its depth. Other lanes: normal u, depth r − dist, point o + R·c, the
/// classification's feature, existing when the lane holds a pair, depth ≥ −margin and
/// the centre lies over the footprint or more than 0.01 above the plane.
template <>
struct PairWideTest<shapes::SphereWide, shapes::HFieldTriangleWide> {
  static void test(const shapes::SphereWide& a, const shapes::HFieldTriangleWide& b, const PairTestContext& context,
                   convex_contact_manifold::Convex4ContactManifoldWide& manifold);
};

}  // namespace phys_collision::collision_tasks::traits
