#pragma once

#include "phys_collision/collision_tasks/traits/pair_wide_test.hpp"
#include "phys_collision/shapes/shape_wide.hpp"

namespace phys_collision::collision_tasks::traits {

/// Sphere A (radius r_A) against sphere B (radius r_B), B at offset o from A.
///
///   d = |o|,  n = −o / d (or (0, 1, 0) when the centres coincide)
///   depth = r_A + r_B − d
///   slot 0: offset −r_A·n (A's surface point towards B), feature id 0,
///           exists when depth > −margin.
template <>
struct PairWideTest<shapes::SphereWide, shapes::SphereWide> {
  static void test(const shapes::SphereWide& a, const shapes::SphereWide& b, const PairTestContext& context,
                   convex_contact_manifold::Convex4ContactManifoldWide& manifold);
};

}  // namespace phys_collision::collision_tasks::traits
