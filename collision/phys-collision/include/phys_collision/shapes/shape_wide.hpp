#pragma once

// Four-lane layouts of the primitive shapes: every scalar parameter becomes a lane
// vector, lane i holding the shape of the i-th pair of a chunk. Default values are
// the neutral lanes (zero sizes) used for lanes that hold no pair.

#include <array>
#include <cstdint>

#include "phys_collision/wide/f32x4.hpp"
#include "phys_collision/wide/vec3x4.hpp"

namespace phys_collision::shapes {

struct SphereWide {
  wide::F32x4 radius;
};

struct CuboidWide {
  wide::Vec3x4 half_extents;
};

/// Half height first, radius second, as in Shape.
struct CapsuleWide {
  wide::F32x4 half_height;
  wide::F32x4 radius;
};

struct CylinderWide {
  wide::F32x4 half_height;
  wide::F32x4 radius;
};

/// The plane y = 0 of each lane's frame: no per-lane data.
struct InfinitePlaneWide {};

/// Result of a four-lane support query: one support point and one vertex index per lane.
struct SupportResultWide {
  wide::Vec3x4 points;
  std::array<std::uint32_t, 4> vertex_indices{};
};

}  // namespace phys_collision::shapes
