#pragma once

#include "phys_collision/collision_tasks/traits/pair_wide_test.hpp"
#include "phys_collision/shapes/convex_hull_wide.hpp"

namespace phys_collision::collision_tasks::traits {

/// Convex hull A against convex hull B: up to four contacts per lane, through the
/// candidate reduction (the caller clears the four masks). Everything runs in B's
/// stored frame, where A's stored frame sits at p_A = −R_Bᵀ·offset_b + R·shift_A −
/// shift_B with R = R_Bᵀ·R_A.
///
/// The depth refiner (B first, A second, starting from the direction between the
/// two centres, threshold 1e-5·s with s = min(s_A, s_B)) gives depth, normal n and
/// B's witness w. Lanes past the pair count or with −margin ≥ depth are skipped (all
/// skipped: nothing is written). Per tested lane, the representative faces of A
/// (direction −n, at A's deepest point) and of B (direction n, at w), tolerance
/// 1e-5·s:
///   • either face oblique (|cos| ≤ 0.1 against n): a sharp feature (knife edge,
///     tip) touches; slot 0 is the refined single contact (feature id 0), nothing else;
///   • else every edge of B's face is clipped by the side planes of A's face (an
///     edge end within τ = 0.02·s beyond a bound is snapped onto it): its leaving
///     point (id ((cur ⊕ prev) << 8) + cur) and entering point (id … + prev); then
///     A's face vertices inside B's face (up to 3e-6), projected onto B's face plane
///     along n (id = the vertex's place in A's face); at most max(n_A, n_B,
///     2·min(n_A, n_B)) candidates. They are reduced in the frame {last vertex of B's
///     face, t1, t2} with depth f_A'·(P − a_0)/(f_A'·n) against A's face plane.
/// normal N = R_B·n, face contacts moved by −depth·N onto A's face. Faults: no
/// container "ShapeContainer is required for ConvexHullWide"; hull lookups "hull must
/// exist" (size) and "invalid shape id" (faces); a face without vertices "empty face".
///
/// The depth bound along the initial normal alone parts most candidate pairs; the task
/// asks it first (`parted_at_start`) and tests the others four to a packet.
template <>
struct PairWideTest<shapes::ConvexHullWide, shapes::ConvexHullWide> {
  /// The lanes whose depth search stops on its first depth bound, before any climb: the
  /// test gives them no contact and leaves their kept answers as they were.
  static wide::M32x4 parted_at_start(const shapes::ConvexHullWide& a, const shapes::ConvexHullWide& b,
                                     const PairTestContext& context);
  static void test(const shapes::ConvexHullWide& a, const shapes::ConvexHullWide& b, const PairTestContext& context,
                   convex_contact_manifold::Convex4ContactManifoldWide& manifold);
};

}  // namespace phys_collision::collision_tasks::traits
