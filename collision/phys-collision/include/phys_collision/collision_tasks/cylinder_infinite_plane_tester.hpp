#pragma once

#include "phys_collision/collision_tasks/traits/pair_wide_test.hpp"
#include "phys_collision/shapes/shape_wide.hpp"

namespace phys_collision::collision_tasks::traits {

/// Cylinder A (half length h, radius r, axis along its local y) on the infinite
/// plane B, worked out in B's frame R_B (rounded once, `Mat3x4::from_quaternion_rounded`,
/// so that an axis-aligned plane's frame is exact), where heights are y values:
///
///   caps        C1 = centre + h·axis, C2 = centre − h·axis
///   w           = ŷ − axis·(axis·ŷ), the plane normal's part across the axis; the
///               cylinder is face-on when |w|² ≤ 1e-6
///   down        = −w/|w|, or when face-on (or 1/|w| not finite) the cylinder's own
///               x axis; across = axis × down
///   slots 0, 1  the lowest rim point of each cap, C_k + r·down
///   slots 2, 3  on the lower cap C (C2 on ties), the rim points a third of a turn
///               either side: C − ½r·down ± (√3/2)·r·across
///   depth_k     = −height; offset_k = R_B·(point − centre); feature id k; exists
///               when depth_k ≥ −margin. Normal R_B·ŷ.
///
/// The three points of the lower cap hold a cylinder standing on it as its face
/// does: one rim point alone let it rock from rim to rim.
template <>
struct PairWideTest<shapes::CylinderWide, shapes::InfinitePlaneWide> {
  static void test(const shapes::CylinderWide& a, const shapes::InfinitePlaneWide& b, const PairTestContext& context,
                   convex_contact_manifold::Convex4ContactManifoldWide& manifold);
};

}  // namespace phys_collision::collision_tasks::traits
