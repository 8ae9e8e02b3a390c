#pragma once

// Collision-aware concavity of a mesh part against its convex hull.

#include "hull.hpp"
#include "mesh.hpp"

namespace coacd {

/// Weight of the volume term against the boundary distance.
inline constexpr double kVolumeWeight = 0.3;

/// max(h_hull, h_part, k · R_v), where
///   h_hull = largest distance from a point sampled on the hull surface to the part surface
///            (how far a collision against the hull can be from the part),
///   h_part = largest depth below the hull boundary of a point sampled on the part's
///            original surface (cut caps excluded: they lie on the hull or inside),
///   R_v    = (3 (V_hull − V_part) / 4π)^(1/3), the radius of a ball holding the volume the
///            hull adds, and k = kVolumeWeight.
/// About `samples` points are spread on each surface.
double concavity(const Mesh& part, double part_volume, const Hull& hull, int samples);

}  // namespace coacd
