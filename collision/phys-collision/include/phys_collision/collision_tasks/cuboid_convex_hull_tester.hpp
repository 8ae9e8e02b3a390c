#pragma once

#include "phys_collision/collision_tasks/traits/pair_wide_test.hpp"
#include "phys_collision/shapes/convex_hull_wide.hpp"
#include "phys_collision/shapes/shape_wide.hpp"

namespace phys_collision::collision_tasks::traits {

/// Cuboid A against convex hull B: up to four contacts per lane, through the
/// candidate reduction (the caller clears the four masks).
///
/// In B's stored frame the depth refiner (B first, threshold 1e-8·s with
/// s = min(max half extent, s_B), damped steps, stopping a lane that stalls above
/// depth −margin + 1e-4·s for 4 iterations) gives depth, normal n and B's witness w.
/// Lanes past the pair count or separated by more than the margin (−margin > depth)
/// are skipped; when all are, nothing is written. Per tested lane:
///   • the cuboid face facing B: the axis best aligned with n (ties x, then y), its
///     rectangle K0 … K3 with tangents (x face: y, z; y face: z, x; z face: x, y),
///     turned against n (then tangent_x turns too); outward normal f_A, centre C;
///   • B's representative face (tolerance 1e-5·s), unit normal f_n; |n·f_n| ≤ 0.1
///     makes the lane a fallback lane: slot 0 the refined single contact, no others;
///   • candidates on B's face: each face edge clipped by the rectangle's side planes
///     (n × u_k through K_k): its leaving point (id ((cur ⊕ prev) << 8) + cur) and, when
///     it starts outside, its entering point (id … + prev); the rectangle corners that
///     lie inside the face seen along n, carried onto the face plane along n (ids
///     0 … 3); the witness w (id 0) when nothing else. At most max(8, largest face
///     vertex count) candidates (an entering point may exceed it).
///   • reduction in the face frame {last face vertex, t2, t1} (the branch-free
///     tangents of f_n), depth f_A·(P − C)/(f_A·n).
/// Then every slot moves by R_B·shift − depth·N, N = R_B·n the normal. Faults: no
/// container "container must be Some"; a hull that does not resolve "hull must exist".
template <>
struct PairWideTest<shapes::CuboidWide, shapes::ConvexHullWide> {
  static void test(const shapes::CuboidWide& a, const shapes::ConvexHullWide& b, const PairTestContext& context,
                   convex_contact_manifold::Convex4ContactManifoldWide& manifold);
};

}  // namespace phys_collision::collision_tasks::traits
