#pragma once

#include "phys_collision/collision_tasks/traits/pair_wide_test.hpp"
#include "phys_collision/shapes/convex_hull_wide.hpp"
#include "phys_collision/shapes/shape_wide.hpp"

namespace phys_collision::collision_tasks::traits {

/// Sphere A against convex hull B: one contact per lane. In B's stored frame the
/// depth refiner (B first, the sphere at A's centre p_A, searching first along the
/// direction from B's centre to p_A, threshold 1e-5·min(r, s_B), damped steps) gives
/// depth, normal n and B's witness w. Slot 0 is the refined single contact, present
/// when depth ≥ −margin in a lane below the pair count; normal R_B·n. Faults: no
/// container "ShapeContainer is required for ConvexHullWide"; a pair count of 2³¹ or
/// more "pair_count must in range"; a hull that does not resolve "hull must exist".
template <>
struct PairWideTest<shapes::SphereWide, shapes::ConvexHullWide> {
  static void test(const shapes::SphereWide& a, const shapes::ConvexHullWide& b, const PairTestContext& context,
                   convex_contact_manifold::Convex4ContactManifoldWide& manifold);
};

}  // namespace phys_collision::collision_tasks::traits
