#pragma once

#include "phys_collision/collision_tasks/traits/pair_wide_test.hpp"
#include "phys_collision/shapes/shape_wide.hpp"

namespace phys_collision::collision_tasks::traits {

/// Cylinder A against cylinder B, in B's frame. The depth refiner (B first, A placed
/// by conj(q_B)·q_A as a matrix, threshold 1e-6·min(max(hA, rA), max(hB, rB)))
/// gives depth, normal n (from B towards A) and the witness W on B's surface. With
/// cA = |n·uA| and cB = |n.y| the alignments of n with the two axes and
/// 0.70710677 = cos 45° the limit:
///
///   cap against cap (both above): nearly parallel caps (max(cA, cB) > 0.9999) give
///       four points on B's facing cap: the ends of the centre line through A's
///       carried cap centre and the ends of the chord on the radical line, each
///       clipped to both cap circles, one of them blended towards W; otherwise the
///       witness alone. Reference plane: A's facing cap.
///   cap against side (one above): the side line of the other cylinder clipped to the
///       cap circle, two points. Reference plane: A's facing cap, or A's side plane
///       when B's cap faces.
///   side against side: two points on B's side line through W spread over the
///       common height range as the axes become parallel. Reference plane: A's side
///       plane.
///
/// depth_k = ((point_k − plane point)·m)/(n·m) for the reference plane's normal m; a
/// slot exists when present and depth_k ≥ −margin; feature ids are the slot numbers;
/// normal R_B·n; offset_k = R_B·(point_k − p_A) − depth_k·normal. Lanes at or above
/// the pair count or with refined depth ≤ −margin get no contact; when that is every
/// lane nothing is written (the caller clears the masks before each call). A pair
/// count of 2^31 or more is an internal fault.
template <>
struct PairWideTest<shapes::CylinderWide, shapes::CylinderWide> {
  /// The lanes whose depth search stops at its first query (its depth along the initial
  /// normal below −margin): the test gives them no contact.
  static wide::M32x4 parted_at_start(const shapes::CylinderWide& a, const shapes::CylinderWide& b,
                                     const PairTestContext& context);
  static void test(const shapes::CylinderWide& a, const shapes::CylinderWide& b, const PairTestContext& context,
                   convex_contact_manifold::Convex4ContactManifoldWide& manifold);
};

}  // namespace phys_collision::collision_tasks::traits
