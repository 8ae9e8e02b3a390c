#pragma once

#include "phys_collision/collision_tasks/traits/pair_wide_test.hpp"
#include "phys_collision/shapes/shape_wide.hpp"

namespace phys_collision::collision_tasks::traits {

/// Sphere A (radius r) against cuboid B (half extents e, rotation R = R(q_B)), B at
/// offset o from A. In B's frame the sphere's centre is c = −Rᵀ·o.
///
///   g = e − |c| per axis (face clearances),  gmin = min(g_x, g_y, g_z)
///   p = c clamped to [−e, e],  d = c − p,  s = d·d
///   s = 0 (centre inside or on the surface): the face of the first axis k with
///     g_k = gmin (x, then y, then z); local normal = ±axis k (+ when c_k > 0,
///     − otherwise); depth = r + gmin
///   s > 0: local normal = d·(1/√s); depth = r − √s
///   n = R·local normal; slot 0: offset −r·n, feature id 0, exists when
///   depth > −margin.
template <>
struct PairWideTest<shapes::SphereWide, shapes::CuboidWide> {
  static void test(const shapes::SphereWide& a, const shapes::CuboidWide& b, const PairTestContext& context,
                   convex_contact_manifold::Convex4ContactManifoldWide& manifold);
};

}  // namespace phys_collision::collision_tasks::traits
