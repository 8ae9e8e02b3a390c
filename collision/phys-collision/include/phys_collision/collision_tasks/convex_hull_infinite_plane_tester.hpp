#pragma once

#include "phys_collision/collision_tasks/traits/pair_wide_test.hpp"
#include "phys_collision/shapes/convex_hull_wide.hpp"
#include "phys_collision/shapes/shape_wide.hpp"

namespace phys_collision::collision_tasks::traits {

/// Convex hull A against the infinite plane B (y = 0 of B's frame, normal +y): up to
/// four contacts per lane, through the candidate reduction (the caller clears the
/// four masks). Lane by lane, in B's frame, where a stored-frame point v of the hull
/// lies at R_rel·v + t_rel (q_rel = conj(q_B)·q_A renormalised, the identity when it
/// has no length; t_rel = R_Bᵀ·(R_A·shift − offset_b)):
///   • the deepest point p: the hull's support point along −y; p.y > margin leaves
///     the lane without contacts;
///   • the hull face holding it (tolerance 1e-3·s_A), normal f' in B's frame;
///   • a steep face (|f'.y| ≤ 0.1: the hull stands on a knife edge or tip): one
///     contact at p, depth −p.y, feature id 0;
///   • else the face's vertices within the margin above the plane (y ≤ margin) are
///     the candidates (ids 0, 1, … in the order kept), reduced on the plane with depth
///     (f'·(P − p))/f'.y, minus the height of the face plane above P = (x, 0, z).
/// Then normal = R_B·(0, 1, 0), rounded once (`Mat3x4::rounded_y_axis`), in
/// every lane and every slot moves by −depth·normal,
/// from the plane onto the hull. Faults: no container "ShapeContainer is required for
/// ConvexHullWide"; a hull that does not resolve "invalid shape id".
template <>
struct PairWideTest<shapes::ConvexHullWide, shapes::InfinitePlaneWide> {
  static void test(const shapes::ConvexHullWide& a, const shapes::InfinitePlaneWide& b, const PairTestContext& context,
                   convex_contact_manifold::Convex4ContactManifoldWide& manifold);
};

}  // namespace phys_collision::collision_tasks::traits
