#pragma once

#include "phys_collision/collision_tasks/traits/pair_wide_test.hpp"
#include "phys_collision/shapes/convex_hull_wide.hpp"
#include "phys_collision/shapes/triangle_wide.hpp"

namespace phys_collision::collision_tasks::traits {

/// Triangle A against convex hull B: up to four contacts per lane (the caller clears
/// the four masks). Everything runs in B's stored frame, the triangle placed in it,
/// with centroid g and front normal m = unit((b − a) × (a − c)); the normal ν points
/// from the hull towards the triangle.
///
///   • Lanes without a usable triangle (zero area, an edge without a direction) or
///     past the pair count get nothing. Mesh triangles also drop a lane whose hull
///     origin is behind the triangle (m·g > 0) and inside its prism.
///   • Face shortcut: when the hull's support point s along −m lies inside the
///     triangle's prism, ν = −m and the depth is m·(g − s). Other lanes take depth,
///     ν and the hull's deepest point from the depth refiner (hull first, from the
///     direction towards g, threshold 1e-5·s_B, 25 iterations, minimum −margin).
///   • Mesh: a lane separated beyond the margin or with ν·m > 0.01 (seen from the
///     back) gets nothing. Height field: a refined ν with ν·m > −0.5 is replaced by
///     −m and the face depth; a lane counts when its depth ≥ −margin and its hull
///     origin is over the triangle (inside its prism along the field's up axis, local
///     y) or more than 0.01 above the plane.
///   • Per lane, B's representative face f (tolerance s_B·1e-5/3): the triangle is
///     carried along ν onto the face plane and clipped against the face; face
///     vertices inside the triangle (feature id 6 + vertex index) and the exit and
///     entry points of the edges a→b, b→c, c→a (ids 0 … 5) become candidates, their
///     depth the distance along ν to the triangle's plane, m·(q − g)/(m·ν). The
///     candidate reduction keeps four, and each is moved onto the triangle by
///     −depth·N. A face too oblique to ν (|f·ν| ≤ 0.1), or a triangle seen almost
///     edge-on along ν (m·ν > −0.1), gives instead one contact: the hull's deepest
///     point moved by −depth·N, feature id 0, present when depth ≥ −margin.
///   • Height field, with the hull's extent e = (support along ν − centre)·ν: a
///     sunk lane (hull origin over the triangle and at most 0.01 above the plane) gets
///     one contact at centre + e·ν with the depth of its lowest point under the plane
///     (the face depth) and feature id 256, normal −m; other lanes have their depths
///     capped at e.
/// The manifold normal is ν in world axes. Faults: no container "ShapeContainer is
/// required for ConvexHullWide"; an unresolved hull "hull must exist".
template <>
struct PairWideTest<shapes::TriangleWide, shapes::ConvexHullWide> {
  static void test(const shapes::TriangleWide& a, const shapes::ConvexHullWide& b, const PairTestContext& context,
                   convex_contact_manifold::Convex4ContactManifoldWide& manifold);
};

/// The height-field triangle variant of the test above.
template <>
struct PairWideTest<shapes::HFieldTriangleWide, shapes::ConvexHullWide> {
  static void test(const shapes::HFieldTriangleWide& a, const shapes::ConvexHullWide& b,
                   const PairTestContext& context, convex_contact_manifold::Convex4ContactManifoldWide& manifold);
};

}  // namespace phys_collision::collision_tasks::traits
