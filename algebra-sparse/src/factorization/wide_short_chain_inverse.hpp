#pragma once

// X = L⁻¹ and H⁻¹ = X·Xᵀ of a short chain (at most eight rows) on 256-bit vectors (AVX2),
// for processors that have them (tarven_utils::has_wide_vectors): a row or a column of X to a
// packet.

#include <cstdint>

#include "wide_lanes.hpp"
#include "wide_packet_columns.hpp"

#include "tarven_utils/wide_vectors.hpp"
#include "tarven_utils/x86_lanes.hpp"

namespace algebra_sparse::factorization::detail {

/// The packets t[c] ← lane c of every packet p[r] (the 8 × 8 transpose).
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline void transpose_packets(const __m256 (&p)[8], __m256 (&t)[8]) {
  __m256 pairs[8];
  __m256 quads[8];
#pragma GCC unroll 4
  for (int r = 0; r < 8; r += 2) {
    pairs[r] = _mm256_unpacklo_ps(p[r], p[r + 1]);
    pairs[r + 1] = _mm256_unpackhi_ps(p[r], p[r + 1]);
  }
#pragma GCC unroll 2
  for (int r = 0; r < 8; r += 4) {
    quads[r] = _mm256_shuffle_ps(pairs[r], pairs[r + 2], 0x44);
    quads[r + 1] = _mm256_shuffle_ps(pairs[r], pairs[r + 2], 0xee);
    quads[r + 2] = _mm256_shuffle_ps(pairs[r + 1], pairs[r + 3], 0x44);
    quads[r + 3] = _mm256_shuffle_ps(pairs[r + 1], pairs[r + 3], 0xee);
  }
#pragma GCC unroll 4
  for (int c = 0; c < 4; ++c) {
    t[c] = _mm256_permute2f128_ps(quads[c], quads[c + 4], 0x20);
    t[c + 4] = _mm256_permute2f128_ps(quads[c], quads[c + 4], 0x31);
  }
}

/// s's lanes i ≤ Q ← s + L(j, Q)·X(Q, i) (cj = column j, which holds row j of L above its
/// diagonal; row[Q] = row Q of X), for Q down to 0 in turn. The lanes past Q add −0, which
/// leaves every sum as it was (x + (−0) = x, zeros' signs included), so that the sums wait on
/// their additions alone and the blends go on the products, which wait on rows formed earlier.
template <int Q>
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline void take_row_terms(__m256& s, const float* cj,
                                                                     const __m256 (&row)[8]) {
  if constexpr (Q >= 0) {
    const __m256 product = _mm256_mul_ps(_mm256_broadcast_ss(cj + Q), row[Q]);
    s = _mm256_add_ps(s, _mm256_blend_ps(_mm256_set1_ps(-0.0f), product, (2 << Q) - 1));
    take_row_terms<Q - 1>(s, cj, row);
  }
}

/// Rows J … N − 1 of X, row[j] lane i = X(j, i): X(j, i) = −(Σ L(j, l)·X(l, i) over
/// l = j − 1 down to i, from +0)/L(j, j) for i < j, X(j, j) = 1/L(j, j), +0 past it, as the
/// scalar rows form them (to the same bits): lane i takes the term of l only while l ≥ i.
/// The first term, l = j − 1, goes to every lane: the lanes i ≥ j of the quotients are not
/// kept.
template <int J, int N, class Column>
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline void wide_inverse_rows(Column column, __m256 (&row)[8]) {
  if constexpr (J < N) {
    const float* const cj = column(J);
    const float l_jj = cj[J];
    const __m256 diagonal = _mm256_blend_ps(_mm256_setzero_ps(), _mm256_set1_ps(1.0f / l_jj), 1 << J);
    if constexpr (J == 0) {
      row[J] = diagonal;
    } else {
      __m256 s = _mm256_add_ps(_mm256_setzero_ps(), _mm256_mul_ps(_mm256_broadcast_ss(cj + J - 1), row[J - 1]));
      take_row_terms<J - 2>(s, cj, row);
      const __m256 quotients = _mm256_div_ps(_mm256_xor_ps(s, _mm256_set1_ps(-0.0f)), _mm256_set1_ps(l_jj));
      row[J] = _mm256_blend_ps(diagonal, quotients, (1 << J) - 1);
    }
    wide_inverse_rows<J + 1, N>(column, row);
  }
}

/// x[c] ← column c of X (zeros above its diagonal and past row N), from its N rows
/// (`wide_inverse_rows`) by the 8 × 8 transpose.
template <std::uint64_t N, class Column>
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline void wide_invert_short_chain_factor(Column column,
                                                                                     float (&x)[N][8]) {
  __m256 row[8];
  wide_inverse_rows<0, static_cast<int>(N)>(column, row);
#pragma GCC unroll 8
  for (std::uint64_t r = N; r < 8; ++r) row[r] = _mm256_setzero_ps();
  __m256 columns[8];
  transpose_packets(row, columns);
#pragma GCC unroll 8
  for (std::uint64_t c = 0; c < N; ++c) _mm256_storeu_ps(x[c], columns[c]);
}

/// product(b)[a] = product(a)[b] = X(b, b)·X(a, b) + Σ X(b, l)·X(a, l) over l = b − 1 down to
/// 0, for a ≥ b, as the short chain's scalar sums form them (to the same bits): lane a of the
/// packet of column b is that sum, each product added in turn, from x[l] = column l of X
/// (lanes a < l and a ≥ N of no use to column b's rows a ≥ b). The packets transposed give
/// the rows above each diagonal; each column of the target is stored in its first N lanes.
template <std::uint64_t N, class Column>
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline void wide_short_chain_product(const float (&x)[N][8],
                                                                               Column product) {
  static_assert(N >= 1 && N <= 8);
  __m256 lower[8];
  __m256 upper[8];
#pragma GCC unroll 8
  for (std::uint64_t b = 0; b < N; ++b) {
    __m256 sum = _mm256_mul_ps(_mm256_set1_ps(x[b][b]), _mm256_loadu_ps(x[b]));
#pragma GCC unroll 8
    for (std::uint64_t t = 0; t < b; ++t)
      sum = _mm256_add_ps(sum, _mm256_mul_ps(_mm256_set1_ps(x[b - 1 - t][b]), _mm256_loadu_ps(x[b - 1 - t])));
    lower[b] = sum;
  }
#pragma GCC unroll 8
  for (std::uint64_t b = N; b < 8; ++b) lower[b] = _mm256_setzero_ps();
  transpose_packets(lower, upper);
  // Rows r < c of column c are row c of the columns r before it.
#pragma GCC unroll 8
  for (std::uint64_t c = 0; c < N; ++c)
    lower[c] = _mm256_blendv_ps(lower[c], upper[c], _mm256_castsi256_ps(leading_lanes(c)));
  wide_store_packet_columns<N>(lower, product);
}

/// column(c)[r] ← x[c][r] for the N rows r of each column c.
template <std::uint64_t N, class Column>
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline void wide_store_columns(const float (&x)[N][8], Column column) {
  __m256 packets[8];
#pragma GCC unroll 8
  for (std::uint64_t c = 0; c < 8; ++c) packets[c] = c < N ? _mm256_loadu_ps(x[c]) : _mm256_setzero_ps();
  wide_store_packet_columns<N>(packets, column);
}

}  // namespace algebra_sparse::factorization::detail
