#pragma once

// Per-world rows of an input array: one row per world (a chunked slice) or one row
// given to every world (`Repeated`), handed to the same zipped loop.

#include <cstddef>
#include <span>
#include <utility>

#include "velkora_parallel/chunked_slice.hpp"

namespace tarvensim_python::internal {

/// The same row at every one of `count` positions.
struct Repeated {
  std::span<const float> row;
  std::size_t count = 0;

  std::size_t len() const { return count; }
  std::span<const float> operator[](std::size_t) const { return row; }
  std::pair<Repeated, Repeated> split_at(std::size_t mid) && { return {{row, mid}, {row, count - mid}}; }
};

/// Calls `then(part)` with the rows as a zip part of `count` positions: a chunked
/// slice of `row_len` values per position when `per_world`, else `rows` repeated.
/// Rows of no values (a model without DoFs) are the empty row at every position.
template <class Then>
void with_rows(std::span<const float> rows, std::size_t row_len, bool per_world, std::size_t count, Then&& then) {
  if (per_world && row_len > 0) {
    std::forward<Then>(then)(velkora_parallel::ChunkedSlice<float>(rows, row_len));
  } else {
    std::forward<Then>(then)(Repeated{rows, count});
  }
}

}  // namespace tarvensim_python::internal
