#pragma once

// A 4 × 4 tile of a column-major matrix moved across the diagonal, for mirroring a triangle.

#include <cstdint>

#include "tarven_utils/x86_lanes.hpp"

namespace algebra_sparse::factorization::detail {

/// Entries (r, c) for r in row … row + 3 and c in col … col + 3 of the matrix whose column k
/// starts at column(k), written to (c, r): four packet loads down the tile's columns (packet
/// k holds column col + k), transposed (packet k then holds row row + k), four packet stores.
template <class Columns>
[[gnu::always_inline]] inline void transpose_tile(const Columns& column, std::uint64_t col, std::uint64_t row) {
  __m128 t0 = _mm_loadu_ps(column(col) + row), t1 = _mm_loadu_ps(column(col + 1) + row);
  __m128 t2 = _mm_loadu_ps(column(col + 2) + row), t3 = _mm_loadu_ps(column(col + 3) + row);
  _MM_TRANSPOSE4_PS(t0, t1, t2, t3);
  _mm_storeu_ps(column(row) + col, t0);
  _mm_storeu_ps(column(row + 1) + col, t1);
  _mm_storeu_ps(column(row + 2) + col, t2);
  _mm_storeu_ps(column(row + 3) + col, t3);
}

}  // namespace algebra_sparse::factorization::detail
