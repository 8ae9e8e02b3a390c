#pragma once

#include <vector>

#include "hull.hpp"
#include "plane_cut.hpp"

namespace coacd {

/// `hull` pushed out by `margin` across the cut planes it touches: every corner within
/// `tolerance` of a cut plane moves by margin · (the plane's outward normal), and the hull
/// is rebuilt. Faces away from cuts stay where they are.
Hull extrude_hull(const Hull& hull, const std::vector<Plane>& cuts, double margin, double tolerance);

}  // namespace coacd
