#pragma once

// Unpacking a hull's bundled storage into plain lists, for callers outside the
// narrow phase. Item i is lane i mod 4 of bundle i div 4 (the bundle index taken to
// 16 bits); a bundle index beyond the stored bundles is a broken invariant.

#include <cstdint>
#include <vector>

#include <Eigen/Core>

#include "phys_collision/shapes/convex_hull.hpp"

namespace phys_collision::shapes::convex_hull {

/// The vertices first … last (inclusive), without the shift.
std::vector<Eigen::Vector3f> hull_vertex_list(const ConvexHull& hull, std::uint32_t first, std::uint32_t last);

/// The face planes begin … end − 1 as (normal x, normal y, normal z, offset).
std::vector<Eigen::Vector4f> hull_plane_list(const ConvexHull& hull, std::uint32_t begin, std::uint32_t end);

}  // namespace phys_collision::shapes::convex_hull
