#pragma once

#include <cstdint>
#include <vector>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"

namespace tarvensim_conveyor {

/// values[index]; an index past the end faults.
template <class T>
const T& checked_at(const std::vector<T>& values, std::uint64_t index) {
  if (index >= values.size()) tarven_utils::fault(fmt::format("index {} out of range ({})", index, values.size()));
  return values[index];
}

}  // namespace tarvensim_conveyor
