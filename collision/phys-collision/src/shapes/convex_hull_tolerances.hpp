#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

namespace phys_collision::shapes::convex_hull::tolerances {

/// A face whose area, |(p1 − p0) × (p2 − p0)| or |N| / P², is below 2^-23 is degenerate.
inline constexpr float AREA_EPSILON = 1.1920929e-7f;
/// A hull whose volume is below 2^-23 is flat.
inline constexpr float VOLUME_EPSILON = 1.1920929e-7f;
/// Face vertices are stored as (bundle, lane) with a 16-bit bundle index.
inline constexpr std::size_t MAX_POINTS = std::size_t{4} * 65536;
/// From this many vertices a support query climbs the hull's edges instead of
/// scanning every vertex (below it the scan's four-wide pass is as quick).
inline constexpr std::uint32_t CLIMB_MIN_POINTS = 32;
inline constexpr float LOWEST = std::numeric_limits<float>::lowest();

}  // namespace phys_collision::shapes::convex_hull::tolerances
