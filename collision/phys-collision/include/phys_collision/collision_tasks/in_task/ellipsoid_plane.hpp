#pragma once

#include "phys_collision/collision_tasks/pairs.hpp"
#include "phys_collision/collision_tasks/traits/pair_wide_test.hpp"
#include "phys_collision/shapes/shape_wide.hpp"

namespace phys_collision::collision_tasks::traits {

/// Ellipsoid A (semi-axes r, orientation q_A) against the infinite plane B (normal
/// n = R(q_B)·ŷ rounded once, `Mat3x4::rounded_y_axis`), B at offset o from
/// A; one contact at the ellipsoid's deepest point.
///
///   h = n·(−o)                              height of the centre above the plane
///   m = R(q_A)ᵀ·n                           the normal in the ellipsoid's frame
///   e = √((r_x m_x)² + (r_y m_y)² + (r_z m_z)²)   extent along n
///   depth = e − h
///   s = −(r_x² m_x, r_y² m_y, r_z² m_z) / max(e, ε), ε = 2⁻²³  (the surface point
///       furthest along −n)
///   slot 0: offset R(q_A)·s, feature id 0, exists when depth > −margin; normal n.
template <>
struct PairWideTest<pairs::EllipsoidWide, shapes::InfinitePlaneWide> {
  static void test(const pairs::EllipsoidWide& a, const shapes::InfinitePlaneWide& b, const PairTestContext& context,
                   convex_contact_manifold::Convex4ContactManifoldWide& manifold);
};

}  // namespace phys_collision::collision_tasks::traits
