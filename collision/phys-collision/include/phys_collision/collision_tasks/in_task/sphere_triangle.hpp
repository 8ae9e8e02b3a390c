#pragma once

#include "phys_collision/collision_tasks/traits/pair_wide_test.hpp"
#include "phys_collision/shapes/shape_wide.hpp"
#include "phys_collision/shapes/triangle_wide.hpp"

namespace phys_collision::collision_tasks::traits {

/// Sphere A (radius r_S) against the one-sided mesh triangle B (vertices a, b, c in
/// B's frame, rotation R = R(q_B)), B at offset o from A. The side that
/// N = (b − a) × (c − a) points to is behind the triangle.
///
///   p = Rᵀ·(−o)                       the sphere's centre in B's frame
///   (P, D, f) = closest point, squared distance and feature of p on the triangle
///   n̂ = N / max(|N|, 1e-20),  σ = (p − a)·n̂,  dist = √D
///   local normal = −n̂ when f is the face, dist ≤ 1e-7 or σ ≥ 0 (centre behind);
///                  (p − P) / max(dist, 1e-20) otherwise
///   depth = r_S when f is the face and σ ≥ 0, else r_S − dist
///   normal R·(local normal); slot 0: offset o + R·P (the triangle's closest point,
///   from the sphere's centre), feature id f, exists when depth ≥ −margin.
template <>
struct PairWideTest<shapes::SphereWide, shapes::TriangleWide> {
  static void test(const shapes::SphereWide& a, const shapes::TriangleWide& b, const PairTestContext& context,
                   convex_contact_manifold::Convex4ContactManifoldWide& manifold);
};

}  // namespace phys_collision::collision_tasks::traits
