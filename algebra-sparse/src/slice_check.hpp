#pragma once

// Bounds checks of the borrowed arrays; a failure is the caller's broken contract.

#include <cstdint>
#include <string_view>

#include <fmt/format.h>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/index_check.hpp"

namespace algebra_sparse::detail {

/// "index out of bounds: the len is {len} but the index is {index}" unless index < len.
using tarven_utils::checked_index;

/// The range [start, end) must lie in an array of `len` elements.
inline void check_range(std::uint64_t start, std::uint64_t end, std::uint64_t len) {
  if (start > end) tarven_utils::fault(fmt::format("slice index starts at {} but ends at {}", start, end));
  if (end > len) tarven_utils::fault(fmt::format("range end index {} out of range for slice of length {}", end, len));
}

/// The range [start, start + count) must lie in an array of `len` elements.
inline void check_span(std::uint64_t start, std::uint64_t count, std::uint64_t len) {
  if (start > len || count > len - start) {
    tarven_utils::fault(fmt::format("range end index {} out of range for slice of length {}", start + count, len));
  }
}

/// Equality assertion between two lengths.
inline void check_eq(std::uint64_t left, std::uint64_t right) {
  if (left != right) {
    tarven_utils::fault(fmt::format("assertion `left == right` failed\n  left: {}\n right: {}", left, right));
  }
}

/// b − a for offsets that must not decrease.
inline std::uint64_t checked_sub(std::uint64_t b, std::uint64_t a) {
  if (b < a) tarven_utils::fault("attempt to subtract with overflow");
  return b - a;
}

}  // namespace algebra_sparse::detail
