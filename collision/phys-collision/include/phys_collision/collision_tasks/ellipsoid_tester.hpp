#pragma once

// Every pair with an ellipsoid, whatever the partner: one depth refinement in B's
// frame, one contact per lane.
//
//   pose of A in B's frame   rotation R_Bᵀ·R_A, offset o = R_Bᵀ·(−offset_b)
//   initial normal           o/|o| when |o| > 1e-8, else (0, 1, 0)
//   refinement               find_minimum_depth(B, A, pose, initial normal) with
//                            minimum depth −margin, threshold 1e-5, 25 iterations,
//                            damped steps, the context's shape container
//   → depth d, normal n (B's frame, from B towards A), witness w on B's surface
//   normal  = R_B·n
//   slot 0  = offset_b + R_B·w − d·normal (the witness moved onto A's surface),
//             depth d, feature id 0, exists when d ≥ −margin in a lane below the
//             pair count. Slots 1 to 3 are not written.
//
// The depth along the initial normal alone parts most candidate pairs; the task asks it
// first (`parted_at_start`) and tests the others four to a packet.

#include "phys_collision/collision_tasks/pairs.hpp"
#include "phys_collision/collision_tasks/traits/pair_wide_test.hpp"
#include "phys_collision/shapes/convex_hull_wide.hpp"
#include "phys_collision/shapes/shape_wide.hpp"
#include "phys_collision/shapes/triangle_wide.hpp"

namespace phys_collision::collision_tasks::ellipsoid_tester {

/// The test above for shape A of `ShapeWideA` and shape B of `ShapeWideB`.
template <class ShapeWideA, class ShapeWideB>
void ellipsoid_tootbird_test(const ShapeWideA& shape_a, const ShapeWideB& shape_b,
                             const traits::PairTestContext& context,
                             convex_contact_manifold::Convex4ContactManifoldWide& manifold);

/// The lanes whose refinement stops at its first query, the depth along the initial normal
/// below −margin: the test gives them no contact.
template <class ShapeWideA, class ShapeWideB>
wide::M32x4 ellipsoid_parted_at_start(const ShapeWideA& shape_a, const ShapeWideB& shape_b,
                                      const traits::PairTestContext& context);

/// The test of one pair kind with an ellipsoid.
template <class ShapeWideA, class ShapeWideB>
struct EllipsoidPairTest {
  static void test(const ShapeWideA& a, const ShapeWideB& b, const traits::PairTestContext& context,
                   convex_contact_manifold::Convex4ContactManifoldWide& manifold) {
    ellipsoid_tootbird_test(a, b, context, manifold);
  }
  static wide::M32x4 parted_at_start(const ShapeWideA& a, const ShapeWideB& b, const traits::PairTestContext& context) {
    return ellipsoid_parted_at_start(a, b, context);
  }
};

}  // namespace phys_collision::collision_tasks::ellipsoid_tester

namespace phys_collision::collision_tasks::traits {

template <>
struct PairWideTest<pairs::EllipsoidWide, shapes::ConvexHullWide>
    : ellipsoid_tester::EllipsoidPairTest<pairs::EllipsoidWide, shapes::ConvexHullWide> {};
template <>
struct PairWideTest<shapes::SphereWide, pairs::EllipsoidWide>
    : ellipsoid_tester::EllipsoidPairTest<shapes::SphereWide, pairs::EllipsoidWide> {};
template <>
struct PairWideTest<pairs::EllipsoidWide, pairs::EllipsoidWide>
    : ellipsoid_tester::EllipsoidPairTest<pairs::EllipsoidWide, pairs::EllipsoidWide> {};
template <>
struct PairWideTest<pairs::EllipsoidWide, shapes::CuboidWide>
    : ellipsoid_tester::EllipsoidPairTest<pairs::EllipsoidWide, shapes::CuboidWide> {};
template <>
struct PairWideTest<pairs::EllipsoidWide, shapes::TriangleWide>
    : ellipsoid_tester::EllipsoidPairTest<pairs::EllipsoidWide, shapes::TriangleWide> {};
template <>
struct PairWideTest<pairs::EllipsoidWide, shapes::HFieldTriangleWide>
    : ellipsoid_tester::EllipsoidPairTest<pairs::EllipsoidWide, shapes::HFieldTriangleWide> {};
template <>
struct PairWideTest<pairs::EllipsoidWide, shapes::CylinderWide>
    : ellipsoid_tester::EllipsoidPairTest<pairs::EllipsoidWide, shapes::CylinderWide> {};
template <>
struct PairWideTest<pairs::EllipsoidWide, shapes::CapsuleWide>
    : ellipsoid_tester::EllipsoidPairTest<pairs::EllipsoidWide, shapes::CapsuleWide> {};

}  // namespace phys_collision::collision_tasks::traits
