#pragma once

#include "phys_collision/collision_tasks/traits/pair_wide_test.hpp"
#include "phys_collision/shapes/convex_hull_wide.hpp"
#include "phys_collision/shapes/shape_wide.hpp"

namespace phys_collision::collision_tasks::traits {

/// Cylinder A (axis Y_A, caps at ±h, radius r) against convex hull B: up to four
/// contacts per lane (the caller clears the four masks).
///
/// In B's stored frame the depth refiner (B first, threshold 1e-5·s with
/// s = min(max(h, r), s_B)) gives depth, normal n and B's witness w; A's deepest point
/// is w_A = w − depth·n. Lanes past the pair count or separated by more than the
/// margin are skipped (all skipped: nothing is written). Per tested lane, B's
/// representative face (tolerance 1e-3·s) with unit normal f_n and last vertex v:
///   • |n·f_n| ≤ 0.1: slot 0 is the refined single contact, nothing else;
///   • cap lane (|n·Y_A| > cos 45°), the cap C facing B: the face, carried along n
///     onto the cap plane, has its edges cut by the rim circle (leaving point id
///     ((cur ⊕ prev) << 8) + cur, entering point id … + prev), and the four cap points
///     of generate_interior_points that lie inside it join (ids 0 … 3); at most
///     max(4, 2·E) candidates, E the largest face-entry count of the call's hulls;
///     reduced in the cap frame {C, X_A, Z_A} with depth f_n·(v − P)/(f_n·n);
///   • side lane: the side line through w_A along Y_A, clipped against the face's
///     prism to t_b ≤ t_a in [−h, h]: slot 0 at t_a (id 0), slot 1 at t_b (id 1) when
///     t_a − t_b > 1e-3·h, each with depth f_n·(v − q)/(f_n·n).
/// normal N = R_B·n; the face contacts are moved by R_B·shift into the shape frame.
/// Faults: no container "ShapeContainer is required for ConvexHullWide"; a pair count
/// of 2³¹ or more "pair_count must in range"; hull lookups "hull must exist" (size),
/// "invalid shape id" (candidate limit), "invalid hull id" (faces).
template <>
struct PairWideTest<shapes::CylinderWide, shapes::ConvexHullWide> {
  static void test(const shapes::CylinderWide& a, const shapes::ConvexHullWide& b, const PairTestContext& context,
                   convex_contact_manifold::Convex4ContactManifoldWide& manifold);
};

}  // namespace phys_collision::collision_tasks::traits
