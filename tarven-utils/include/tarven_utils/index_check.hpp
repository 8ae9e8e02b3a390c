#pragma once

// Bounds checks with the engine's index fault text, for lists a consistently
// built model never indexes out of range.

#include <cstdint>

#include "tarven_utils/fault.hpp"

namespace tarven_utils {

/// Faults with "index out of bounds: the len is {len} but the index is {index}";
/// out of line, so that a checked access inlines into its caller.
[[noreturn]] void index_out_of_bounds(std::uint64_t index, std::uint64_t len);

/// `index` when it is below `len`; else faults with
/// "index out of bounds: the len is {len} but the index is {index}".
inline std::uint64_t checked_index(std::uint64_t index, std::uint64_t len) {
  if (index >= len) index_out_of_bounds(index, len);
  return index;
}

/// The element at `index` of a random-access container, bounds-checked.
template <class C>
decltype(auto) at_checked(C& container, std::uint64_t index) {
  return container[checked_index(index, container.size())];
}

}  // namespace tarven_utils
