#pragma once

#include "phys_collision/collision_tasks/traits/pair_wide_test.hpp"
#include "phys_collision/shapes/shape_wide.hpp"

namespace phys_collision::collision_tasks::traits {

/// Sphere A (radius rs) against cylinder B (half length hc, radius rc, axis along
/// its local y), in B's frame with p the sphere centre:
///
///   D = |(p.x, p.z)|; q = the closest point of the solid cylinder ((p.x, p.z)
///   scaled to length rc when D > rc; y = clamp(p.y, ±hc)); v = q − p
///   hcap = hc − |p.y|, hside = rc − D; the cap is preferred when hside ≥ hcap
///   |v| < 1e-7 (centre inside or on the surface):
///       normal ±ŷ by the sign of p.y (−ŷ at p.y ≤ 0) for the cap, else (p.x, 0, p.z)/D
///       ((1, 0, 0) when D ≤ 1e-5·rc); depth = rs + (hcap or hside)
///   otherwise: normal (p − q)/|v|, depth = rs − |v|
///   normal_world = R_B·normal; offset = R_B·v − depth·normal_world; feature id 0;
///   slot 0 exists when depth ≥ −margin. Only slot 0 is written.
template <>
struct PairWideTest<shapes::SphereWide, shapes::CylinderWide> {
  static void test(const shapes::SphereWide& a, const shapes::CylinderWide& b, const PairTestContext& context,
                   convex_contact_manifold::Convex4ContactManifoldWide& manifold);
};

}  // namespace phys_collision::collision_tasks::traits
