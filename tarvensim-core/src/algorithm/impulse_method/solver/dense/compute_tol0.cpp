#include "tarvensim_core/algorithm/impulse_method/solver/dense/compute_tol0.hpp"

#include <algorithm>
#include <cmath>

#include <immintrin.h>

#include "algorithm/impulse_method/check.hpp"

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

/// `largest_magnitude` on 256-bit vectors (AVX2) for rows ≥ 8: packets of eight, the last
/// one ending at the column's end (entries taken twice do not change a maximum), reduced in
/// registers. The same value: a maximum of the same magnitudes.
[[gnu::target("avx2")]] float wide_largest_magnitude(const float* column, Eigen::Index rows) {
  const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
  __m256 lanes = _mm256_setzero_ps();
  for (Eigen::Index j = 0; j < rows; j += 8)
    lanes = _mm256_max_ps(_mm256_and_ps(_mm256_loadu_ps(column + std::min(j, rows - 8)), magnitude), lanes);
  __m128 half = _mm_max_ps(_mm256_castps256_ps128(lanes), _mm256_extractf128_ps(lanes, 1));
  half = _mm_max_ps(half, _mm_movehl_ps(half, half));
  return _mm_cvtss_f32(_mm_max_ss(half, _mm_shuffle_ps(half, half, 1)));
}

}  // namespace

void compute_tol0(algebra_sparse::DMatrixView<float> W, std::span<float> out, float tolerance, bool wide) {
  check_eq(static_cast<std::uint64_t>(W.rows()), static_cast<std::uint64_t>(W.cols()));
  check_eq(out.size(), static_cast<std::uint64_t>(W.rows()));
  const bool wide_columns = wide && W.rows() >= 8;
  const auto column = [&](Eigen::Index i) {
    const float* entries = W.col(i).data();
    return wide_columns ? wide_largest_magnitude(entries, W.rows()) : largest_magnitude(entries, W.rows());
  };
  // Four columns' quotients in one packet division (each lane is the scalar quotient).
  const __m128 numerator = _mm_set1_ps(tolerance);
  Eigen::Index i = 0;
  for (; i + 4 <= W.cols(); i += 4) {
    const __m128 largest = _mm_setr_ps(column(i), column(i + 1), column(i + 2), column(i + 3));
    _mm_storeu_ps(out.data() + i, _mm_div_ps(numerator, largest));
  }
  for (; i < W.cols(); ++i) out[static_cast<std::size_t>(i)] = tolerance / column(i);
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::dense
