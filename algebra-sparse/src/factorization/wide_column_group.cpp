#include "wide_column_group.hpp"

#include <algorithm>

#include "algebra_sparse/factorization/elimination_tree.hpp"
#include "wide_lanes.hpp"

#include "tarven_utils/wide_vectors.hpp"
#include "tarven_utils/x86_lanes.hpp"

namespace algebra_sparse::factorization::detail {

namespace {

/// The rows at[0 .. P − 1] + 0 .. 7 of the G columns b … b + G − 1, each sum in a variable
/// of its own: column m first takes its own segment and those of the nodes between it and b,
/// b + m − 1 down to b, then every column the segments of b's ancestors.
/// Masked (P = 1, at[0] = 0) takes only the `lanes` of each packet.
template <int P, int G, bool Masked>
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline void group_rows(const std::uint64_t* at, const float* x,
                                                                 std::uint64_t stride, const std::uint64_t* parents,
                                                                 std::uint64_t b, float* const* y, __m256i lanes) {
  static_assert(P >= 1 && P <= 4 && G >= 2 && G <= 3);
  const float* const seg_b = x + b * stride + b;
  __m256 sum[G][P];
#pragma GCC unroll 3
  for (int m = 0; m < G; ++m) {
    const float* const own = seg_b + m * stride;
    const __m256 w = _mm256_set1_ps(own[m]);
#pragma GCC unroll 4
    for (int p = 0; p < P; ++p) sum[m][p] = _mm256_mul_ps(w, load_lanes<!Masked>(own + at[p], lanes));
#pragma GCC unroll 3
    for (int q = m - 1; q >= 0; --q) {
      const float* const seg = seg_b + q * stride;
      const __m256 v = _mm256_set1_ps(seg[m]);
#pragma GCC unroll 4
      for (int p = 0; p < P; ++p) sum[m][p] = _mm256_add_ps(sum[m][p], _mm256_mul_ps(v, load_lanes<!Masked>(seg + at[p], lanes)));
    }
  }
  for (std::uint64_t l = parents[b]; l != elimination_tree::NO_PARENT; l = parents[l]) {
    const float* const seg = x + l * stride + b;
    __m256 w[G];
#pragma GCC unroll 3
    for (int m = 0; m < G; ++m) w[m] = _mm256_set1_ps(seg[m]);
#pragma GCC unroll 4
    for (int p = 0; p < P; ++p) {
      const __m256 v = load_lanes<!Masked>(seg + at[p], lanes);
#pragma GCC unroll 3
      for (int m = 0; m < G; ++m) sum[m][p] = _mm256_add_ps(sum[m][p], _mm256_mul_ps(w[m], v));
    }
  }
#pragma GCC unroll 3
  for (int m = 0; m < G; ++m) {
#pragma GCC unroll 4
    for (int p = 0; p < P; ++p) {
      if constexpr (Masked)
        _mm256_maskstore_ps(y[m] + at[p], lanes, sum[m][p]);
      else
        _mm256_storeu_ps(y[m] + at[p], sum[m][p]);
    }
  }
}

/// `wide_column_group` for G columns.
template <int G>
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline void group_columns(const float* x, std::uint64_t stride,
                                                                    const std::uint64_t* parents, std::uint64_t b,
                                                                    std::uint64_t rows, float* const* y) {
  if (rows < 8) {
    const std::uint64_t at[1] = {0};
    group_rows<1, G, true>(at, x, stride, parents, b, y, leading_lanes(rows));
    return;
  }
  const __m256i all = _mm256_set1_epi32(-1);
  for (std::uint64_t i = 0; i < rows; i += 32) {
    const std::uint64_t at[4] = {std::min(i, rows - 8), std::min(i + 8, rows - 8), std::min(i + 16, rows - 8),
                                 std::min(i + 24, rows - 8)};
    switch (std::min<std::uint64_t>(4, (rows - i + 7) / 8)) {
      case 1: group_rows<1, G, false>(at, x, stride, parents, b, y, all); break;
      case 2: group_rows<2, G, false>(at, x, stride, parents, b, y, all); break;
      case 3: group_rows<3, G, false>(at, x, stride, parents, b, y, all); break;
      default: group_rows<4, G, false>(at, x, stride, parents, b, y, all); break;
    }
  }
}

}  // namespace

// Up to four packets of eight rows per walk, the last one ending at `rows` (overlapping the
// one before it, to the same bits), as `wide_combine_columns` goes; fewer than eight rows in
// one packet of that many lanes.
TARVEN_TARGET_AVX2 void wide_column_group(const float* x, std::uint64_t stride, const std::uint64_t* parents,
                                          std::uint64_t b, std::uint64_t count, std::uint64_t rows,
                                          float* const* y) {
  if (count == 3)
    group_columns<3>(x, stride, parents, b, rows, y);
  else
    group_columns<2>(x, stride, parents, b, rows, y);
}

}  // namespace algebra_sparse::factorization::detail
