#pragma once

#include <cstdint>
#include <string_view>

#include "qchull/algo/options.hpp"

namespace phys_geom::convex_hull {

/// How a hull was obtained: `Success`, or the kind of substitute (a small box around
/// too few or flat points, or a hull cut short by the face limit).
using ConvexHullConstructState = qchull::algo::quick_hull::ConvexHullConstructState;
/// The variant name of a state.
using qchull::algo::quick_hull::debug;

/// Hull construction could not produce a consistent mesh.
enum class ConvexHullConstructError : std::uint8_t { Degenerate = 0 };

/// "Degenerate".
std::string_view debug(ConvexHullConstructError error);

}  // namespace phys_geom::convex_hull
