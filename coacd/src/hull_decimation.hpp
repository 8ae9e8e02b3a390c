#pragma once

#include "hull.hpp"

namespace coacd {

/// `hull` with at most `max_vertices` (at least 4) corners: the hull of the corners picked
/// by farthest-point order, starting from the one farthest from the corners' mean, so the
/// extremes are kept first. A hull that is small enough, or whose picked corners are flat,
/// is returned as is.
Hull decimate_hull(const Hull& hull, int max_vertices);

}  // namespace coacd
