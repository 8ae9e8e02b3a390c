#pragma once

// Bounds checks with the engine's index fault text, for lists a consistently
// built model never indexes out of range.

#include <cstdint>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"

namespace tarven_utils {

/// `index` when it is below `len`; else faults with
/// "index out of bounds: the len is {len} but the index is {index}".
inline std::uint64_t checked_index(std::uint64_t index, std::uint64_t len) {
  if (index >= len) fault(fmt::format("index out of bounds: the len is {} but the index is {}", len, index));
  return index;
}

/// The element at `index` of a random-access container, bounds-checked.
template <class C>
decltype(auto) at_checked(C& container, std::uint64_t index) {
  return container[checked_index(index, container.size())];
}

}  // namespace tarven_utils
