#pragma once

#include "phys_collision/collision_tasks/traits/pair_wide_test.hpp"
#include "phys_collision/shapes/shape_wide.hpp"

namespace phys_collision::collision_tasks::traits {

/// Capsule A (half height h, radius r_C, orientation q_A) against the infinite plane
/// B through B's position with normal n = R(q_B)·ŷ rounded once
/// (`Mat3x4::rounded_y_axis`), B at offset o from A.
///
///   u = R(q_A)·ŷ (the capsule's axis)
///   z = n·(−o)      height of the capsule's centre above the plane
///   k = h·(n·u)     the half segment's extent along n
///   slot 0 (end +h·u): depth r_C − (z + k), offset  h·u − r_C·n, feature id 0
///   slot 1 (end −h·u): depth r_C − (z − k), offset −h·u − r_C·n, feature id 1
///   each exists when its depth > −margin; normal n.
template <>
struct PairWideTest<shapes::CapsuleWide, shapes::InfinitePlaneWide> {
  static void test(const shapes::CapsuleWide& a, const shapes::InfinitePlaneWide& b, const PairTestContext& context,
                   convex_contact_manifold::Convex4ContactManifoldWide& manifold);
};

}  // namespace phys_collision::collision_tasks::traits
