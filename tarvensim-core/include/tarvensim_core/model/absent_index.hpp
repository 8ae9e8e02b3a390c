#pragma once

#include <cstdint>
#include <limits>

namespace tarvensim_core::model {

/// An index that names nothing (the world link's joint, a joint without limit,
/// the articulation of the world link): all ones, shown as -1 to Python.
inline constexpr std::uint64_t kAbsentIndex = std::numeric_limits<std::uint64_t>::max();

}  // namespace tarvensim_core::model
