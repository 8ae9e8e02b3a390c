#pragma once

// Invariant checks shared by the island solve and its backends.

#include <cstdint>

#include <fmt/format.h>

#include "tarven_utils/fault.hpp"

namespace tarvensim_core::algorithm::impulse_method {

/// Faults like an equality assertion unless left == right.
inline void check_eq(std::uint64_t left, std::uint64_t right) {
  if (left != right)
    tarven_utils::fault(fmt::format("assertion `left == right` failed\n  left: {}\n right: {}", left, right));
}

/// Faults with the vector library's index message unless every listed length
/// covers n entries.
inline void check_len_at_least(std::uint64_t len, std::uint64_t n) {
  if (len < n) tarven_utils::fault("Matrix index out of bounds.");
}

/// Faults with the vector library's sum message unless both lengths agree.
inline void check_same_len(std::uint64_t a, std::uint64_t b) {
  if (a != b) tarven_utils::fault("Matrix addition/subtraction dimensions mismatch.");
}

/// Faults with the vector library's copy message unless both lengths agree.
inline void check_copy_len(std::uint64_t a, std::uint64_t b) {
  if (a != b) tarven_utils::fault("Unable to copy from a matrix with a different shape.");
}

}  // namespace tarvensim_core::algorithm::impulse_method
