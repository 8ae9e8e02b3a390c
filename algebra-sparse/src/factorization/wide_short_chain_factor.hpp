#pragma once

// The factorisation of a short chain (at most eight rows) on 256-bit vectors (AVX2), for
// processors that have them (tarven_utils::has_wide_vectors): a row of the lower triangle to
// a packet.

#include <cmath>
#include <cstdint>

#include "wide_lanes.hpp"
#include "wide_packet_columns.hpp"
#include "wide_short_chain_inverse.hpp"

#include "tarven_utils/wide_vectors.hpp"
#include "tarven_utils/x86_lanes.hpp"

namespace algebra_sparse::factorization::detail {

/// Column c of the storage ← rows[r] lane c (entry (r, c)) for r ≥ c, and above the diagonal
/// rows[c] lane r (row c of L, as `factorize_short_chain` keeps it there), its N rows only.
template <std::uint64_t N, class Column>
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline void wide_store_rows(const __m256 (&rows)[8], Column column) {
  __m256 columns[8];
  transpose_packets(rows, columns);
#pragma GCC unroll 8
  for (std::uint64_t c = 0; c < N; ++c)
    columns[c] = _mm256_blendv_ps(columns[c], rows[c], _mm256_castsi256_ps(leading_lanes(c)));
  wide_store_packet_columns<N>(columns, column);
}

/// `factorize_short_chain` a row to a packet, to the same bits: rows[r] lane c = entry (r, c)
/// (the lanes c > r of no use); for k from the last row up, row k of L is row k divided by
/// L(k, k) = √pivot in one packet, and each row a < k takes H(a, b) − L(k, a)·L(k, b) in one
/// packet (lanes b ≤ a of use). The pivots are a chain of scalars beside the packets: the
/// next one, H(k − 1, k − 1) − L(k, k − 1)², wants only L(k, k − 1) = H(k, k − 1)/L(k, k),
/// the same quotient the packet forms in its lane k − 1, so the square root of each pivot
/// follows the one before after a division, a product and a difference, while the packets'
/// lane moves and the other rows' updates run beside them. Row 0 of L is L(0, 0) alone (its
/// other lanes of no use), so its quotients are not formed. false, with the row in
/// `refused`, for a pivot the rule refuses, the storage then as `factorize_short_chain`
/// leaves it.
template <std::uint64_t N, class Rule, class Column>
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline bool wide_factorize_short_chain_rows(Column column, Rule& rule,
                                                                                      std::uint64_t& refused) {
  static_assert(N >= 2 && N <= 8);
  __m256 rows[8];
  {
    // The lanes past N of the columns reach only the rows past N, of no use.
    __m256 columns[8];
    wide_load_packet_columns<N>(column, columns);
    transpose_packets(columns, rows);
  }
  // The first pivot and the entries its successor wants, straight from the storage.
  float pivot = column(N - 1)[N - 1];
  float below = column(N - 2)[N - 1];
  float next = column(N - 2)[N - 2];
#pragma GCC unroll 8
  for (std::uint64_t t = 0; t < N; ++t) {
    const std::uint64_t k = N - 1 - t;
    if (!rule.accept(k, pivot)) {
      refused = k;
      wide_store_rows<N>(rows, column);
      return false;
    }
    const float l_kk = std::sqrt(pivot);
    const __m256 diagonal = _mm256_set1_ps(l_kk);
    if (k > 0) {
      const float l_next = below / l_kk;
      pivot = next - l_next * l_next;
      const __m256 row_l = _mm256_div_ps(rows[k], diagonal);
#pragma GCC unroll 8
      for (std::uint64_t a = 0; a < k; ++a)
        rows[a] = _mm256_sub_ps(rows[a], _mm256_mul_ps(_mm256_set1_ps(row_l[a]), row_l));
      if (k > 1) {
        below = rows[k - 1][k - 2];
        next = rows[k - 2][k - 2];
      }
      rows[k] = row_l;
      rows[k][k] = l_kk;
    } else {
      rows[0] = diagonal;
    }
  }
  wide_store_rows<N>(rows, column);
  return true;
}

}  // namespace algebra_sparse::factorization::detail
