#pragma once

// The point of a triangle closest to a query point, and which feature holds it,
// four lanes at a time.

#include "phys_collision/convex_contact_manifold/convex4_contact_manifold_wide.hpp"
#include "phys_collision/wide/f32x4.hpp"
#include "phys_collision/wide/vec3x4.hpp"

namespace phys_collision::collision_tasks {

/// Feature codes: where the closest point lies.
enum TriangleFeature : std::uint32_t {
  FACE = 0,
  VERTEX_A = 1,
  VERTEX_B = 2,
  VERTEX_C = 3,
  EDGE_AB = 4,
  EDGE_BC = 5,
  EDGE_AC = 6,
};

struct PointTriangleFeatureWide {
  /// The point of the triangle closest to the query point.
  wide::Vec3x4 closest;
  /// |query − closest|²; for the face, the squared height above the plane.
  wide::F32x4 distance_sq;
  /// A TriangleFeature per lane.
  convex_contact_manifold::U32x4 feature{};
};

/// With ab = b − a, ac = c − a, ap = p − a, bp = p − b, cp = p − c, N = ab × ac,
///   d1 = ab·ap, d2 = ac·ap, d3 = ab·bp, d4 = ac·bp, d5 = ab·cp, d6 = ac·cp,
///   va = N·(bp × cp), vb = N·(cp × ap), vc = N·(ap × bp),
/// the first region that accepts a lane decides:
///   vertex a   d1 < 0 and d2 < 0
///   vertex b   d3 ≥ 0 and d3 ≥ d4
///   vertex c   d6 ≥ 0 and d6 ≥ d5
///   edge ab    vc < 0, d1 ≥ 0, d3 < 0:   a + ab·d1 / max(d1 − d3, 1e-20)
///   edge bc    va < 0, d4 ≥ d3, d5 ≥ d6: b + (c − b)·(d4 − d3) / max((d4 − d3) + (d5 − d6), 1e-20)
///   edge ac    vb < 0, d2 ≥ 0, d6 < 0:   a + ac·d2 / max(d2 − d6, 1e-20)
///   face       otherwise:                p + N·((a − p)·N / max(N·N, 1e-20))
PointTriangleFeatureWide classify_point_triangle_feature_wide(const wide::Vec3x4& p, const wide::Vec3x4& a,
                                                              const wide::Vec3x4& b, const wide::Vec3x4& c);

}  // namespace phys_collision::collision_tasks
