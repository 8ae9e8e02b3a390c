#pragma once

// Level-of-detail chains of the round primitives. Each level is the same builder run with
// fewer segments (so UVs, normals and tangents follow the same conventions), paired with
// the largest distance of its triangles from the true surface, from the formula of its
// tessellation. Levels come finest first; a primitive coarser than a chain's step gets
// no level for it.

#include <cstdint>
#include <vector>

#include "app_framework/mesh/mesh.hpp"
#include "app_framework/mesh/primitives.hpp"

namespace app_framework::mesh {

/// The largest distance from capsule(radius, ·, settings) to the true capsule:
/// r·(1 − cos(π/n)·cos(Δ/2)) for n longitudes and latitude step Δ = π / (2·b) over b
/// bands per hemisphere.
float capsule_deviation(float radius, const CapsuleSettings& settings);
/// The largest distance from cylinder(radius, ·, settings) to the true cylinder: the
/// sagitta r·(1 − cos(π/n)) of its n sides (straight along the axis, flat caps).
float cylinder_deviation(float radius, const CylinderSettings& settings);
/// The largest distance from icosphere(radius, subdivisions) to the true sphere, from
/// the largest angle θ an edge spans: r·(1 − √(1 − (4/3)·sin²(θ/2))).
float icosphere_deviation(float radius, std::uint32_t subdivisions);

/// capsule(radius, half_length) with 24, 16, 12, 8 and 6 longitudes (those below
/// `full`'s), latitudes in `full`'s proportion (even, at least 4), `full`'s rings.
std::vector<DetailLevel> capsule_detail_levels(float radius, float half_length, const CapsuleSettings& full = {});
/// cylinder(radius, half_height) with 24, 16, 12, 8 and 6 sides (those below `full`'s)
/// and `full`'s segments.
std::vector<DetailLevel> cylinder_detail_levels(float radius, float half_height, const CylinderSettings& full = {});
/// icosphere(radius, s) for s = 3, 2, 1, 0 below `full_subdivisions`, without tangents
/// like icosphere itself.
std::vector<DetailLevel> icosphere_detail_levels(float radius, std::uint32_t full_subdivisions);

}  // namespace app_framework::mesh
