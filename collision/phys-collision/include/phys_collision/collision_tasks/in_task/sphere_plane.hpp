#pragma once

#include "phys_collision/collision_tasks/traits/pair_wide_test.hpp"
#include "phys_collision/shapes/shape_wide.hpp"

namespace phys_collision::collision_tasks::traits {

/// Sphere A (radius r) against the infinite plane B (solid below its local x–z
/// plane, outward normal n = R(q_B)·ŷ rounded once, `Mat3x4::rounded_y_axis`),
/// B at offset o from A.
///
///   h = n·(−o)             height of the sphere's centre above the plane
///   depth = r − h
///   slot 0: offset −r·n, feature id 0, exists when depth > −margin; normal n.
template <>
struct PairWideTest<shapes::SphereWide, shapes::InfinitePlaneWide> {
  static void test(const shapes::SphereWide& a, const shapes::InfinitePlaneWide& b, const PairTestContext& context,
                   convex_contact_manifold::Convex4ContactManifoldWide& manifold);
};

}  // namespace phys_collision::collision_tasks::traits
