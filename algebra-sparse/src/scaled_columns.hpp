#pragma once

// y ← w₀·x₀ + w₁·x₁ + … over n contiguous values: the first term a product (so a −0 of it
// stays −0), the others added one after the other in the order given. Four values at a time
// are held in one packet through all the terms and stored once, rather than y being read and
// written back for every term; each value gets the same scalar operations either way, so the
// bits do not depend on where the packets fall. Always inlined: the callers' loops call it
// once per matrix column, mostly on a few packets. `wide_combine_columns` is the same on
// 256-bit vectors, for processors with AVX2 (tarven_utils::has_wide_vectors).

#include <algorithm>
#include <cstdint>

#include <Eigen/Core>

#include "tarven_utils/wide_vectors.hpp"
#include "tarven_utils/x86_lanes.hpp"

namespace algebra_sparse::detail {

template <class T>
using Packet4 = Eigen::Matrix<T, 4, 1>;

/// `terms(add)` calls add(w, x) for the terms after the first, in order; it is called once
/// per group of rows. The rows past the last full packet are formed in the packet ending at
/// n, which overlaps the one before it (its values are formed again, to the same bits), or
/// one by one when n < 4. No x may overlap y.
template <class T, class Terms>
[[gnu::always_inline]] inline void combine_columns(std::uint64_t n, T w0, const T* x0, Terms&& terms, T* y) {
  using Column = Eigen::Map<const Packet4<T>>;
  if (n < 4) {
    for (std::uint64_t i = 0; i < n; ++i) {
      T sum = w0 * x0[i];
      terms([&](T w, const T* x) { sum = sum + w * x[i]; });
      y[i] = sum;
    }
    return;
  }
  std::uint64_t i = 0;
  // Two packets per pass: two independent sums per term, one walk over the terms.
  for (; i + 8 <= n; i += 8) {
    Packet4<T> low = w0 * Column(x0 + i);
    Packet4<T> high = w0 * Column(x0 + i + 4);
    terms([&](T w, const T* x) {
      low = low + w * Column(x + i);
      high = high + w * Column(x + i + 4);
    });
    Eigen::Map<Packet4<T>>(y + i) = low;
    Eigen::Map<Packet4<T>>(y + i + 4) = high;
  }
  // Then the packet after them, and the one ending at n (overlapping the one before) for the rest.
  while (i < n) {
    const std::uint64_t at = i + 4 <= n ? i : n - 4;
    Packet4<T> sum = w0 * Column(x0 + at);
    terms([&](T w, const T* x) { sum = sum + w * Column(x + at); });
    Eigen::Map<Packet4<T>>(y + at) = sum;
    i = at + 4;
  }
}

/// Columns `stride` apart after the first, each weighed by its own entry of `weight`, as
/// `wide_combine_columns` takes them: y = Σ_j w_j·(column j) for a column-major matrix.
struct WeighedColumns {
  const float* weight;
  const float* column;
  std::uint64_t stride;
  std::uint64_t left;

  bool next(float& w, const float*& x) {
    if (left == 0) return false;
    w = *weight++;
    x = column;
    column += stride;
    --left;
    return true;
  }
};

/// The rows at[0 .. P − 1] + 0 .. 7 of `wide_combine_columns`, in one walk over the terms;
/// each sum in a variable of its own, so that it stays in a register.
template <bool FromZero, int P, class Terms>
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline void wide_combine_rows(const std::uint64_t* at, float w0,
                                                                        const float* x0, Terms terms, float* y) {
  static_assert(P >= 1 && P <= 4);
  const auto a0 = at[0], a1 = at[1], a2 = at[2], a3 = at[3];
  const __m256 first = _mm256_set1_ps(w0);
  __m256 s0 = _mm256_mul_ps(first, _mm256_loadu_ps(x0 + a0));
  __m256 s1 = P > 1 ? _mm256_mul_ps(first, _mm256_loadu_ps(x0 + a1)) : s0;
  __m256 s2 = P > 2 ? _mm256_mul_ps(first, _mm256_loadu_ps(x0 + a2)) : s0;
  __m256 s3 = P > 3 ? _mm256_mul_ps(first, _mm256_loadu_ps(x0 + a3)) : s0;
  if constexpr (FromZero) {
    const __m256 zero = _mm256_setzero_ps();
    s0 = _mm256_add_ps(zero, s0);
    s1 = _mm256_add_ps(zero, s1);
    s2 = _mm256_add_ps(zero, s2);
    s3 = _mm256_add_ps(zero, s3);
  }
  float w;
  const float* x;
  while (terms.next(w, x)) {
    const __m256 weight = _mm256_set1_ps(w);
    s0 = _mm256_add_ps(s0, _mm256_mul_ps(weight, _mm256_loadu_ps(x + a0)));
    if constexpr (P > 1) s1 = _mm256_add_ps(s1, _mm256_mul_ps(weight, _mm256_loadu_ps(x + a1)));
    if constexpr (P > 2) s2 = _mm256_add_ps(s2, _mm256_mul_ps(weight, _mm256_loadu_ps(x + a2)));
    if constexpr (P > 3) s3 = _mm256_add_ps(s3, _mm256_mul_ps(weight, _mm256_loadu_ps(x + a3)));
  }
  _mm256_storeu_ps(y + a0, s0);
  if constexpr (P > 1) _mm256_storeu_ps(y + a1, s1);
  if constexpr (P > 2) _mm256_storeu_ps(y + a2, s2);
  if constexpr (P > 3) _mm256_storeu_ps(y + a3, s3);
}

/// `combine_columns` on 256-bit vectors (AVX2) for n ≥ 8, to the same bits: each value takes
/// the same scalar operations. Up to four packets of eight values per walk over the terms, the
/// last one ending at n (overlapping the one before it), so that a column of up to 32 values
/// takes one walk with four independent sums per term. `terms.next(w, x)` sets the next term
/// after the first and returns whether there was one; each walk starts from a copy of `terms`.
/// `FromZero` adds the first term to +0 (as a matrix–vector product's sums start) rather than
/// taking the product itself: a −0 product then gives +0.
template <bool FromZero = false, class Terms>
TARVEN_TARGET_AVX2 void wide_combine_columns(std::uint64_t n, float w0, const float* x0, const Terms& terms,
                                             float* y) {
  for (std::uint64_t i = 0; i < n; i += 32) {
    const std::uint64_t at[4] = {std::min(i, n - 8), std::min(i + 8, n - 8), std::min(i + 16, n - 8),
                                 std::min(i + 24, n - 8)};
    switch (std::min<std::uint64_t>(4, (n - i + 7) / 8)) {
      case 1: wide_combine_rows<FromZero, 1>(at, w0, x0, terms, y); break;
      case 2: wide_combine_rows<FromZero, 2>(at, w0, x0, terms, y); break;
      case 3: wide_combine_rows<FromZero, 3>(at, w0, x0, terms, y); break;
      default: wide_combine_rows<FromZero, 4>(at, w0, x0, terms, y); break;
    }
  }
}

}  // namespace algebra_sparse::detail
