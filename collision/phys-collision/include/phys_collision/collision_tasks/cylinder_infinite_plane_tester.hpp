#pragma once

#include "phys_collision/collision_tasks/traits/pair_wide_test.hpp"
#include "phys_collision/shapes/shape_wide.hpp"

namespace phys_collision::collision_tasks::traits {

/// Cylinder A (half length h, radius r, axis along its local y) on the infinite
/// plane B, worked out in B's frame, where heights are y values:
///
///   caps        C1 = centre + h·axis, C2 = centre − h·axis
///   w           = ŷ − axis·(axis·ŷ), the plane normal's part across the axis; the
///               cylinder is face-on when |w|² ≤ 1e-6
///   lowest rim  C − r·w/|w| at height C.y − r·|w| (the rim offset is zero when
///               1/|w| is not finite)
///   contact k   from cap k: the cap centre when face-on and its height ≤ margin,
///               else the lowest rim point when its height ≤ margin, else none
///   depth_k     = −height; offset_k = R_B·(point − centre); feature ids 0 and 1;
///               exists when depth_k ≥ −margin. Normal R_B·ŷ. Slots 2 and 3 are not
///               written.
template <>
struct PairWideTest<shapes::CylinderWide, shapes::InfinitePlaneWide> {
  static void test(const shapes::CylinderWide& a, const shapes::InfinitePlaneWide& b, const PairTestContext& context,
                   convex_contact_manifold::Convex4ContactManifoldWide& manifold);
};

}  // namespace phys_collision::collision_tasks::traits
