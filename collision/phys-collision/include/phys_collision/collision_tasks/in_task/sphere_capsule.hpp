#pragma once

#include "phys_collision/collision_tasks/traits/pair_wide_test.hpp"
#include "phys_collision/shapes/shape_wide.hpp"

namespace phys_collision::collision_tasks::traits {

/// Sphere A (radius r_S) against capsule B (half height h, radius r_C) with
/// orientation q_B, B at offset o from A.
///
///   u = R(q_B)·ŷ (the capsule's axis),  t = max(min(−o·u, h), −h)
///   c = o + t·u       the closest core-segment point, measured from A's centre
///   w = c / |c| (or R(q_B)·x̂ when c = 0),  n = −w
///   depth = r_S + r_C − |c|
///   slot 0: offset −r_S·n, feature id 0, exists when depth > −margin.
template <>
struct PairWideTest<shapes::SphereWide, shapes::CapsuleWide> {
  static void test(const shapes::SphereWide& a, const shapes::CapsuleWide& b, const PairTestContext& context,
                   convex_contact_manifold::Convex4ContactManifoldWide& manifold);
};

}  // namespace phys_collision::collision_tasks::traits
