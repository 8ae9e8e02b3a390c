#pragma once

#include "phys_collision/collision_tasks/traits/pair_wide_test.hpp"
#include "phys_collision/shapes/convex_hull_wide.hpp"
#include "phys_collision/shapes/shape_wide.hpp"

namespace phys_collision::collision_tasks::traits {

/// Capsule A (segment ±h along its local y, radius r) against convex hull B: up to
/// two contacts per lane, written to slots 0 and 1 (slots 2 and 3 untouched).
///
/// In B's stored frame the depth refiner (B first, threshold 1e-5·min(r, s_B), damped
/// steps) gives depth, normal n and B's witness w. A lane separated by more than the
/// margin (−margin > depth) or past the pair count gets nothing; when that is every
/// lane only the masks of slots 0 and 1 are cleared. Otherwise B's representative
/// face (tolerance 1e-3·min(r, s_B)) with unit normal f_n:
///   • |n·f_n| ≤ 0.1 (oblique face): slot 0 is the refined single contact;
///   • else the capsule axis a (in B's frame) through p_A is clipped against the
///     face's prism, t0 ≤ t1 in [−h, h]; slot i sits below segment point
///     q_i = p_A + t_i·a, at R_B·(t_i·a) − r·N, with depth r + f_n·(w − q_i)/(f_n·n)
///     and feature id i; slot 0 when its depth ≥ −margin, slot 1 also only when
///     t1 − t0 > 1e-3·h.
/// normal N = R_B·n. Faults: no container "container must be Some"; hull lookups
/// "hull must exist" (size) and "hull must be Some" (face).
template <>
struct PairWideTest<shapes::CapsuleWide, shapes::ConvexHullWide> {
  static void test(const shapes::CapsuleWide& a, const shapes::ConvexHullWide& b, const PairTestContext& context,
                   convex_contact_manifold::Convex4ContactManifoldWide& manifold);
};

}  // namespace phys_collision::collision_tasks::traits
