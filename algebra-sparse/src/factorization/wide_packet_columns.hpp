#pragma once

// The loads and stores of a short chain's columns, a column to a 256-bit packet (AVX2), for
// processors that have them (tarven_utils::has_wide_vectors). A masked load or store costs
// what a whole one does, but a load waits for the stores before it that it reads to reach
// the cache, where from whole ones it takes their values at once: columns that lie back to
// back (column(1) = column(0) + N, a matrix of its own) go in whole packets.

#include <cstdint>

#include "wide_lanes.hpp"

#include "tarven_utils/wide_vectors.hpp"
#include "tarven_utils/x86_lanes.hpp"

namespace algebra_sparse::factorization::detail {

/// Lane r of packets[c] ← column(c)[r], for the N rows r of each column c < N; the lanes past
/// N of these of no use (columns back to back: each but the last one packet, its lanes past
/// N the next column's first rows; the last its first four rows and the four that end it,
/// moved down to lanes 4 … N − 1), the packets c ≥ N zeros. Columns further apart (a block of
/// a larger matrix) load their N lanes alone.
template <std::uint64_t N, class Column>
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline void wide_load_packet_columns(Column column,
                                                                               __m256 (&packets)[8]) {
  static_assert(N >= 5 && N <= 8);
#pragma GCC unroll 8
  for (std::uint64_t c = N; c < 8; ++c) packets[c] = _mm256_setzero_ps();
  if (column(1) != column(0) + N) {
    const __m256i rows = leading_lanes(N);
#pragma GCC unroll 8
    for (std::uint64_t c = 0; c < N; ++c) packets[c] = _mm256_maskload_ps(column(c), rows);
    return;
  }
#pragma GCC unroll 8
  for (std::uint64_t c = 0; c + 1 < N; ++c) packets[c] = _mm256_loadu_ps(column(c));
  if constexpr (N == 8) {
    packets[N - 1] = _mm256_loadu_ps(column(N - 1));
  } else {
    const __m128i end = _mm_castps_si128(_mm_loadu_ps(column(N - 1) + N - 4));
    packets[N - 1] = _mm256_set_m128(_mm_castsi128_ps(_mm_srli_si128(end, 4 * (8 - N))), _mm_loadu_ps(column(N - 1)));
  }
}

/// column(c)[r] ← lane r of packets[c], for the N rows r of each column c < N. Columns back to
/// back take whole packets: each column but the last its packet in turn, the lanes past its N
/// rows on the first rows of the next column, which that column's store writes over after
/// it; the last the four rows that end it, then its first four, so that a later load of those
/// (a block product's first packet of the column) takes them from one store instead of
/// waiting for two to reach the cache. Columns further apart take their N lanes alone.
template <std::uint64_t N, class Column>
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline void wide_store_packet_columns(const __m256 (&packets)[8],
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
    _mm_storeu_ps(column(N - 1) + N - 4, _mm_castsi128_ps(_mm_alignr_epi8(high, low, 4 * (N - 4))));
    _mm_storeu_ps(column(N - 1), _mm_castsi128_ps(low));
  }
}

}  // namespace algebra_sparse::factorization::detail
