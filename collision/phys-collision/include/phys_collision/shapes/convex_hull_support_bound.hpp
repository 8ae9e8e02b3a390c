#pragma once

// Upper bounds of hull supports h(d) = max_v d·v without visiting the vertices, four
// hulls at once.
//
// h is sublinear: h(x + y) ≤ h(x) + h(y) and h(λx) = λ·h(x) for λ ≥ 0. With the
// components' magnitudes sorted, a₁ ≥ a₂ ≥ a₃, along axes i₁, i₂, i₃ with signs s,
//
//   d = (a₁ − a₂)·s₁e₁ + (a₂ − a₃)·(s₁e₁ + s₂e₂) + a₃·(s₁e₁ + s₂e₂ + s₃e₃),
//
// every coefficient non-negative, so h(d) ≤ (a₁ − a₂)·h(face) + (a₂ − a₃)·h(edge) +
// a₃·h(corner), from the hull's supports along the cube's directions. The bound is the
// support itself along those 26 directions; for a ball of radius r it is L·a·r with
// L = (1, √2 − 1, √3 − √2), at most |L|·r = 1.128·r. It rounds as a support value does, a
// few ulps of |d|·max_v |v|₁.

#include <array>

#include "phys_collision/shapes/convex_hull.hpp"
#include "phys_collision/wide/f32x4.hpp"
#include "phys_collision/wide/vec3x4.hpp"

namespace phys_collision::shapes::convex_hull {

/// Per lane of `lanes` the bound of hulls[lane]'s support along the lane's direction
/// (NaN for a direction that is not finite); 0 in the other lanes. Every hull of
/// `lanes` is present.
wide::F32x4 support_bounds(const std::array<const ConvexHull*, 4>& hulls, const wide::Vec3x4& d, wide::M32x4 lanes);

}  // namespace phys_collision::shapes::convex_hull
