#pragma once

// Handle of a pair slot or reduction entry: slot index in the low 32 bits,
// generation in the high 32 bits (the generational slab's id layout).

#include <cstdint>

namespace phys_collision::collision_tasks {

using PairHandle = std::uint64_t;

/// Index 0xFFFFFFFF with generation 1: names nothing; the handle of an empty lane.
inline constexpr PairHandle NULL_PAIR_HANDLE = 0x1ffffffff;

}  // namespace phys_collision::collision_tasks
