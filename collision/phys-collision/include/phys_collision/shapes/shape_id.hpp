#pragma once

// Shape id: the generational slab id of an element of a shape set,
//   id = generation · 2^32 + slot index.

#include <cstdint>

namespace phys_collision::shapes {

using ShapeId = std::uint64_t;

/// Slot index 0xFFFFFFFF, generation 1: never resolves in a set; marks an empty lane.
inline constexpr ShapeId NULL_SHAPE_ID = 0x1ffffffff;

}  // namespace phys_collision::shapes
