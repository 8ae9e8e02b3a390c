/*
 * Forms two neighbouring columns of X·Xᵀ, up to 32 rows per walk up the ancestor chain. The outer
 * function cuts the rows into packets and picks the instantiation for their number; that one keeps
 * its sums in registers for the whole walk and stores them only at its end. Later walks read x
 * again, so the targets must not overlap the segments.
 */
#include "wide_column_pair.hpp"

#include <algorithm>

#include <immintrin.h>

#include "algebra_sparse/factorization/elimination_tree.hpp"

namespace algebra_sparse::factorization::detail {

namespace {

/// The rows at[0 .. P − 1] + 0 .. 7 of both columns, each sum in a variable of its own.
template <int P>
[[gnu::target("avx2"), gnu::always_inline]] inline void pair_rows(const std::uint64_t* at, const float* x,
                                                                  std::uint64_t stride, const std::uint64_t* parents,
                                                                  std::uint64_t b, float* y_b, float* y_c) {
  static_assert(P >= 1 && P <= 4);
  const float* const seg_b = x + b * stride + b;
  // Still starts at row b, so one offset serves both columns and c's diagonal entry is seg_c[1].
  const float* const seg_c = seg_b + stride;
  __m256 sb[P], sc[P];
  {
    const __m256 w_bb = _mm256_set1_ps(seg_b[0]), w_cc = _mm256_set1_ps(seg_c[1]), w_cb = _mm256_set1_ps(seg_b[1]);
#pragma GCC unroll 4
    for (int p = 0; p < P; ++p) {
      const __m256 v = _mm256_loadu_ps(seg_b + at[p]);
      sb[p] = _mm256_mul_ps(w_bb, v);
      sc[p] = _mm256_add_ps(_mm256_mul_ps(w_cc, _mm256_loadu_ps(seg_c + at[p])), _mm256_mul_ps(w_cb, v));
    }
  }
  // b is c's parent and its term is already in sc, so the rest of both chains is the same.
  for (std::uint64_t l = parents[b]; l != elimination_tree::NO_PARENT; l = parents[l]) {
    const float* const seg = x + l * stride + b;
    const __m256 w_b = _mm256_set1_ps(seg[0]), w_c = _mm256_set1_ps(seg[1]);
#pragma GCC unroll 4
    for (int p = 0; p < P; ++p) {
      const __m256 v = _mm256_loadu_ps(seg + at[p]);
      sb[p] = _mm256_add_ps(sb[p], _mm256_mul_ps(w_b, v));
      sc[p] = _mm256_add_ps(sc[p], _mm256_mul_ps(w_c, v));
    }
  }
#pragma GCC unroll 4
  for (int p = 0; p < P; ++p) {
    _mm256_storeu_ps(y_b + at[p], sb[p]);
    _mm256_storeu_ps(y_c + at[p], sc[p]);
  }
}

}  // namespace

// Up to four packets of eight rows per walk, the last one ending at `rows` (overlapping the
// one before it, to the same bits), as `wide_combine_columns` goes.
[[gnu::target("avx2")]] void wide_column_pair(const float* x, std::uint64_t stride, const std::uint64_t* parents,
                                              std::uint64_t b, std::uint64_t rows, float* y_b, float* y_c) {
  for (std::uint64_t i = 0; i < rows; i += 32) {
    // The clamp needs rows ≥ 8, as the unsigned difference would wrap below that. For rows = 20
    // the offsets are 0, 8, 12, 12 and the count below is (20 + 7) / 8 = 3, so rows 12 to 15 are
    // formed twice.
    const std::uint64_t at[4] = {std::min(i, rows - 8), std::min(i + 8, rows - 8), std::min(i + 16, rows - 8),
                                 std::min(i + 24, rows - 8)};
    switch (std::min<std::uint64_t>(4, (rows - i + 7) / 8)) {
      case 1: pair_rows<1>(at, x, stride, parents, b, y_b, y_c); break;
      case 2: pair_rows<2>(at, x, stride, parents, b, y_b, y_c); break;
      case 3: pair_rows<3>(at, x, stride, parents, b, y_b, y_c); break;
      default: pair_rows<4>(at, x, stride, parents, b, y_b, y_c); break;
    }
  }
}

}  // namespace algebra_sparse::factorization::detail
