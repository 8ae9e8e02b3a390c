/*
 * Reads floats by index for the limit plug-ins, turning an index past the end into a fault that
 * names the index and the size.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"

namespace tarvensim_core::pipeline::constraints::joint::limit::checked {

[[noreturn, gnu::cold, gnu::noinline]] inline void index_out_of_range(std::uint64_t index, std::size_t size) {
  tarven_utils::fault(fmt::format("index {} out of range ({})", index, size));
}

/// values[index], checked; inline, with the message formatted out of line.
inline float at(std::span<const float> values, std::uint64_t index) {
  // An index equal to the size already faults, so an empty span faults for any index.
  if (index >= values.size()) index_out_of_range(index, values.size());
  return values[index];
}

}  // namespace tarvensim_core::pipeline::constraints::joint::limit::checked
