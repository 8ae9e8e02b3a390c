#include "tarvensim_core/algorithm/impulse_method/solver/dense/compute_tol0.hpp"

#include <algorithm>
#include <cmath>

#include "algorithm/impulse_method/check.hpp"

#include "tarven_utils/wide_vectors.hpp"
#include "tarven_utils/x86_lanes.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::dense {

namespace {

/// max_j |column[j]| from 0, NaN entries ignored: four running maxima over packets of
/// entries, then the rest one by one. The magnitudes are never negative, so their
/// maximum is exact in any order. maxps(a, b) is a > b ? a : b lane by lane, so with the
/// entries first a NaN entry keeps the running maximum, as in a one-by-one scan; the
/// running maxima are never NaN, so they are reduced in registers in any order.
float largest_magnitude(const float* column, Eigen::Index rows) {
  // largest is never NaN, so fmax(largest, a) is this comparison, which skips a NaN a.
  float largest = 0.0f;
  Eigen::Index j = 0;
  if (rows >= 4) {
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    __m128 lanes = _mm_setzero_ps();
    for (; j + 4 <= rows; j += 4) lanes = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(column + j), magnitude), lanes);
    lanes = _mm_max_ps(lanes, _mm_movehl_ps(lanes, lanes));
    largest = _mm_cvtss_f32(_mm_max_ss(lanes, _mm_shuffle_ps(lanes, lanes, 1)));
  }
  for (; j < rows; ++j) {
    const float a = std::fabs(column[j]);
    largest = largest < a ? a : largest;
  }
  return largest;
}

/// `compute_tol0` for W of n ≥ 8 rows on 256-bit vectors (AVX2): eight columns at a time, each
/// column's magnitudes taken in packets of eight into a running maximum of its own (the last
/// packet ending at the column's end: entries taken twice do not change a maximum; the entries
/// first, so that a NaN entry keeps the maximum), the eight maxima reduced together (pairs of
/// lanes, then quadruples, then halves) into one vector and divided in one packet division; the
/// last eight columns end at the last one (those shared with the eight before get the same
/// quotients again).
TARVEN_TARGET_AVX2 void wide_compute_tol0(algebra_sparse::DMatrixView<float> W, float* out, float tolerance) {
  const Eigen::Index n = W.rows();
  const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
  const __m256 numerator = _mm256_set1_ps(tolerance);
  for (Eigen::Index i = 0; i < n; i += 8) {
    const Eigen::Index first = std::min(i, n - 8);
    const float* const columns = W.data() + first * W.outerStride();
    __m256 lanes[8];
#pragma GCC unroll 8
    for (int c = 0; c < 8; ++c) lanes[c] = _mm256_setzero_ps();
    for (Eigen::Index j = 0; j < n; j += 8) {
      const float* const rows = columns + std::min(j, n - 8);
#pragma GCC unroll 8
      for (int c = 0; c < 8; ++c)
        lanes[c] = _mm256_max_ps(_mm256_and_ps(_mm256_loadu_ps(rows + c * W.outerStride()), magnitude), lanes[c]);
    }
    // The running maxima are never NaN: their maximum is exact in any order.
    const __m256 m01 = _mm256_max_ps(_mm256_unpacklo_ps(lanes[0], lanes[1]), _mm256_unpackhi_ps(lanes[0], lanes[1]));
    const __m256 m23 = _mm256_max_ps(_mm256_unpacklo_ps(lanes[2], lanes[3]), _mm256_unpackhi_ps(lanes[2], lanes[3]));
    const __m256 m45 = _mm256_max_ps(_mm256_unpacklo_ps(lanes[4], lanes[5]), _mm256_unpackhi_ps(lanes[4], lanes[5]));
    const __m256 m67 = _mm256_max_ps(_mm256_unpacklo_ps(lanes[6], lanes[7]), _mm256_unpackhi_ps(lanes[6], lanes[7]));
    const __m256 m0123 = _mm256_max_ps(_mm256_shuffle_ps(m01, m23, 0x44), _mm256_shuffle_ps(m01, m23, 0xee));
    const __m256 m4567 = _mm256_max_ps(_mm256_shuffle_ps(m45, m67, 0x44), _mm256_shuffle_ps(m45, m67, 0xee));
    const __m256 largest = _mm256_max_ps(_mm256_permute2f128_ps(m0123, m4567, 0x20),
                                         _mm256_permute2f128_ps(m0123, m4567, 0x31));
    _mm256_storeu_ps(out + first, _mm256_div_ps(numerator, largest));
  }
}

}  // namespace

void compute_tol0(algebra_sparse::DMatrixView<float> W, std::span<float> out, float tolerance, bool wide) {
  check_eq(static_cast<std::uint64_t>(W.rows()), static_cast<std::uint64_t>(W.cols()));
  check_eq(out.size(), static_cast<std::uint64_t>(W.rows()));
  if (wide && W.rows() >= 8) return wide_compute_tol0(W, out.data(), tolerance);
  const auto column = [&](Eigen::Index i) {
    const float* entries = W.col(i).data();
    return largest_magnitude(entries, W.rows());
  };
  // Four columns' quotients in one packet division (each lane is the scalar quotient); the
  // last one to three columns in one more, their spare lanes divided by 1 and not stored.
  const __m128 numerator = _mm_set1_ps(tolerance);
  const Eigen::Index n = W.cols();
  Eigen::Index i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128 largest = _mm_setr_ps(column(i), column(i + 1), column(i + 2), column(i + 3));
    _mm_storeu_ps(out.data() + i, _mm_div_ps(numerator, largest));
  }
  if (i == n) return;
  const __m128 largest =
      _mm_setr_ps(column(i), i + 1 < n ? column(i + 1) : 1.0f, i + 2 < n ? column(i + 2) : 1.0f, 1.0f);
  alignas(16) float quotients[4];
  _mm_store_ps(quotients, _mm_div_ps(numerator, largest));
  std::copy_n(quotients, n - i, out.data() + i);
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::dense
