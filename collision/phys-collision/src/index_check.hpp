#pragma once

#include <cstddef>

#include <fmt/format.h>

#include "tarven_utils/fault.hpp"

namespace phys_collision::detail {

/// Faults with "index out of bounds: the len is {len} but the index is {index}" unless
/// index < len.
inline void check_index(std::size_t index, std::size_t len) {
  if (index >= len) tarven_utils::fault(fmt::format("index out of bounds: the len is {} but the index is {}", len, index));
}

}  // namespace phys_collision::detail
