#pragma once

// The stores of a short chain's columns, a column to a 256-bit packet (AVX2), for processors
// that have them (tarven_utils::has_wide_vectors).

#include <cstdint>

#include <immintrin.h>

#include "wide_lanes.hpp"

namespace algebra_sparse::factorization::detail {

/// column(c)[r] ← lane r of packets[c], for the N rows r of each column c < N. Columns that lie
/// back to back (column(1) = column(0) + N, a matrix of its own) take whole packets, whose
/// values the loads that follow get from the store at once (a masked store's wait until it
/// reaches the cache): each column but the last its packet in turn, the lanes past its N rows
/// on the first rows of the next column, which that column's store writes over after it; the
/// last its first four rows and the four that end it. Columns further apart (a block of a
/// larger matrix) take their N lanes alone.
template <std::uint64_t N, class Column>
[[gnu::target("avx2"), gnu::always_inline]] inline void wide_store_packet_columns(const __m256 (&packets)[8],
                                                                                  Column column) {
  static_assert(N >= 5 && N <= 8);
  if (column(1) != column(0) + N) {
    const __m256i rows = leading_lanes(N);
#pragma GCC unroll 8
    for (std::uint64_t c = 0; c < N; ++c) _mm256_maskstore_ps(column(c), rows, packets[c]);
    return;
  }
#pragma GCC unroll 8
  for (std::uint64_t c = 0; c + 1 < N; ++c) _mm256_storeu_ps(column(c), packets[c]);
  const __m256 last = packets[N - 1];
  if constexpr (N == 8) {
    _mm256_storeu_ps(column(N - 1), last);
  } else {
    // Rows N − 4 … N − 1: the low half's lanes from N − 4 on, then the high half's first.
    const __m128i low = _mm_castps_si128(_mm256_castps256_ps128(last));
    const __m128i high = _mm_castps_si128(_mm256_extractf128_ps(last, 1));
    _mm_storeu_ps(column(N - 1), _mm_castsi128_ps(low));
    _mm_storeu_ps(column(N - 1) + N - 4, _mm_castsi128_ps(_mm_alignr_epi8(high, low, 4 * (N - 4))));
  }
}

}  // namespace algebra_sparse::factorization::detail
