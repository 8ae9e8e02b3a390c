#pragma once

// What every triangle pair test shares: which lanes hold a usable triangle, the
// inside-the-prism test and the constants of the height-field rules.
//
// For a triangle (a, b, c) the normal n = (b − a) × (c − a) / |…| points to the back
// side (below the surface of a height field); the front normal is m = −n.

#include <cstdint>

#include "phys_collision/wide/f32x4.hpp"
#include "phys_collision/wide/vec3x4.hpp"

namespace phys_collision::collision_tasks::triangle_lanes {

/// The feature id of the single contact a height-field test gives a shape that has
/// sunk below the surface.
inline constexpr std::uint32_t SUNK_FEATURE_ID = 256;

/// How far above a height-field triangle's plane a shape's centre still counts as
/// sunk (or as on the back side).
inline constexpr float SURFACE_TOLERANCE = 0.01f;

/// Slack of the inside-the-prism test.
inline constexpr float PRISM_TOLERANCE = 1e-6f;

/// Set in the lanes whose value is neither infinite nor NaN.
inline wide::M32x4 is_finite(wide::F32x4 x) { return (x - x) == wide::F32x4{}; }

/// Set in the lanes whose triangle has an area and three edges with a direction:
/// |(b − a) × (c − a)| is neither 0 nor infinite nor NaN, and e/|e| is finite for
/// every edge e. The testers divide by these lengths; other lanes get no contact.
wide::M32x4 usable_triangles(const wide::Vec3x4& a, const wide::Vec3x4& b, const wide::Vec3x4& c);

/// Set where p lies inside the infinite prism over the triangle, within `tolerance`:
/// (e × (p − s))·m ≤ tolerance for the edges a→b, b→c, c→a (start s, vector e),
/// m being the front normal.
wide::M32x4 inside_prism(const wide::Vec3x4& p, const wide::Vec3x4& a, const wide::Vec3x4& b,
                         const wide::Vec3x4& c, const wide::Vec3x4& m, float tolerance = PRISM_TOLERANCE);

}  // namespace phys_collision::collision_tasks::triangle_lanes
