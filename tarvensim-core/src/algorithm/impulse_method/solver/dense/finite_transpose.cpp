#include "algorithm/impulse_method/solver/dense/finite_transpose.hpp"

#include <algorithm>
#include <cmath>

#include "algorithm/impulse_method/solver/dense/kernel_order_sums.hpp"

#include "tarven_utils/wide_vectors.hpp"
#include "tarven_utils/x86_lanes.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::dense::kernel_order {

namespace {

/// (c[0] + c[1]) + (c[2] + c[3]) + ((c[4] + c[5]) + (c[6] + c[7])).
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline __m256 sum_of_8(const __m256* c) {
  return _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(c[0], c[1]), _mm256_add_ps(c[2], c[3])),
                       _mm256_add_ps(_mm256_add_ps(c[4], c[5]), _mm256_add_ps(c[6], c[7])));
}

}  // namespace

/// Whether every entry of m is finite: x − x is +0 for a finite x and NaN for any other, and
/// these are summed a column's packets at a time into four sums of their own (a sum of zeros
/// neither rounds nor overflows, and four sums do not wait on one another), the packet ending
/// at a column's end taking the rows past its last full packet (m has at least 4 rows).
bool all_finite(DMatrixView<float> m) {
  using Eigen::internal::ploadu;
  using Eigen::internal::psub;
  const Index rows = m.rows();
  const Packet4f zero = Eigen::internal::pset1<Packet4f>(0.0f);
  Packet4f s0 = zero, s1 = zero, s2 = zero, s3 = zero;
  const auto add = [](Packet4f& sum, const float* at) {
    const Packet4f x = ploadu<Packet4f>(at);
    sum = padd(sum, psub(x, x));
  };
  for (Index c = 0; c < m.cols(); ++c) {
    const float* column = m.data() + c * m.outerStride();
    Index r = 0;
    for (; r + 16 <= rows; r += 16) {
      add(s0, column + r);
      add(s1, column + r + 4);
      add(s2, column + r + 8);
      add(s3, column + r + 12);
    }
    if (r + 4 <= rows) add(s0, column + r), r += 4;
    if (r + 4 <= rows) add(s1, column + r), r += 4;
    if (r + 4 <= rows) add(s2, column + r), r += 4;
    if (r < rows) add(s3, column + rows - 4);
  }
  return Eigen::internal::predux(padd(padd(s0, s1), padd(s2, s3))) == 0.0f;
}

/// `all_finite` for `count` ≥ 8 contiguous entries on 256-bit vectors (AVX2): x·0 is ±0 for a
/// finite x and NaN for any other, summed eight entries at a time into four sums of their own
/// (a sum of zeros neither rounds nor overflows), the last packet ending at the last entry.
TARVEN_TARGET_AVX2 bool wide_all_finite(const float* values, std::size_t count) {
  const __m256 zero = _mm256_setzero_ps();
  __m256 s0 = zero, s1 = zero, s2 = zero, s3 = zero;
  std::size_t e = 0;
  for (; e + 32 <= count; e += 32) {
    s0 = _mm256_add_ps(s0, _mm256_mul_ps(_mm256_loadu_ps(values + e), zero));
    s1 = _mm256_add_ps(s1, _mm256_mul_ps(_mm256_loadu_ps(values + e + 8), zero));
    s2 = _mm256_add_ps(s2, _mm256_mul_ps(_mm256_loadu_ps(values + e + 16), zero));
    s3 = _mm256_add_ps(s3, _mm256_mul_ps(_mm256_loadu_ps(values + e + 24), zero));
  }
  for (; e + 8 <= count; e += 8) s0 = _mm256_add_ps(s0, _mm256_mul_ps(_mm256_loadu_ps(values + e), zero));
  if (e < count) s1 = _mm256_add_ps(s1, _mm256_mul_ps(_mm256_loadu_ps(values + count - 8), zero));
  const __m256 sum = _mm256_add_ps(_mm256_add_ps(s0, s1), _mm256_add_ps(s2, s3));
  return _mm256_movemask_ps(_mm256_cmp_ps(sum, zero, _CMP_EQ_OQ)) == 0xff;
}

/// dst = srcᵀ by blocks of 4 × 4 in packets, then the edges entry by entry, and zero rows
/// past src's columns; whether every entry is finite (a sum of finite entries may overflow:
/// that only turns the product down). The edges are summed in four sums of their own, so
/// that their additions do not wait on one another.
bool transpose_finite(DMatrixView<float> src, DMatrixViewMut<float> dst) {
  using Eigen::internal::ploadu;
  using Eigen::internal::pstoreu;
  const Index rows4 = src.rows() / 4 * 4;
  const Index cols4 = src.cols() / 4 * 4;
  const Index from = src.outerStride();
  const Index to = dst.outerStride();
  Packet4f total = Eigen::internal::pset1<Packet4f>(0.0f);
  float e0 = 0.0f, e1 = 0.0f, e2 = 0.0f, e3 = 0.0f;
  for (Index j = 0; j < cols4; j += 4) {
    for (Index k = 0; k < rows4; k += 4) {
      const float* in = src.data() + k + j * from;
      Packet4f c0 = ploadu<Packet4f>(in), c1 = ploadu<Packet4f>(in + from);
      Packet4f c2 = ploadu<Packet4f>(in + 2 * from), c3 = ploadu<Packet4f>(in + 3 * from);
      total = padd(total, padd(padd(c0, c1), padd(c2, c3)));
      _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
      float* out = dst.data() + j + k * to;
      pstoreu(out, c0);
      pstoreu(out + to, c1);
      pstoreu(out + 2 * to, c2);
      pstoreu(out + 3 * to, c3);
    }
    for (Index k = rows4; k < src.rows(); ++k) {
      e0 += dst(j, k) = src(k, j);
      e1 += dst(j + 1, k) = src(k, j + 1);
      e2 += dst(j + 2, k) = src(k, j + 2);
      e3 += dst(j + 3, k) = src(k, j + 3);
    }
  }
  for (Index j = cols4; j < src.cols(); ++j) {
    Index k = 0;
    for (; k < rows4; k += 4) {
      e0 += dst(j, k) = src(k, j);
      e1 += dst(j, k + 1) = src(k + 1, j);
      e2 += dst(j, k + 2) = src(k + 2, j);
      e3 += dst(j, k + 3) = src(k + 3, j);
    }
    for (; k < src.rows(); ++k) e0 += dst(j, k) = src(k, j);
  }
  for (Index j = src.cols(); j < dst.rows(); ++j)
    for (Index k = 0; k < src.rows(); ++k) dst(j, k) = 0.0f;
  return std::isfinite(Eigen::internal::predux(total) + ((e0 + e1) + (e2 + e3)));
}

/// `transpose_finite` on 256-bit vectors (AVX2) for src of at least 8 rows and 8 columns: by
/// blocks of 8 × 8 transposed in registers, the last block of rows ending at src's last row
/// (overlapping the one before it, whose entries it writes again), the columns past the last
/// block of eight in one block more with zeros for the columns past src's (8 wide when dst has
/// 8 rows more, else 4); the blocks' entries are summed as they are loaded (an entry of two
/// blocks twice, which changes only whether a sum of finite entries overflows).
TARVEN_TARGET_AVX2 bool wide_transpose_finite(DMatrixView<float> src, DMatrixViewMut<float> dst) {
  const Index rows = src.rows();
  const Index cols = src.cols();
  const Index from = src.outerStride();
  const Index to = dst.outerStride();
  const Index full = cols / 8 * 8;
  __m256 total = _mm256_setzero_ps();
  for (Index j = 0; j < full; j += 8) {
    for (Index k = 0; k < rows; k += 8) {
      const Index k0 = std::min(k, rows - 8);
      const float* in = src.data() + k0 + j * from;
      __m256 c[8];
#pragma GCC unroll 8
      for (int q = 0; q < 8; ++q) c[q] = _mm256_loadu_ps(in + q * from);
      total = _mm256_add_ps(total, sum_of_8(c));
      transpose_8x8(c);
      float* out = dst.data() + j + k0 * to;
#pragma GCC unroll 8
      for (int q = 0; q < 8; ++q) _mm256_storeu_ps(out + q * to, c[q]);
    }
  }
  const Index rest = cols - full;
  if (rest > 0) {
    for (Index k = 0; k < rows; k += 8) {
      const Index k0 = std::min(k, rows - 8);
      const float* in = src.data() + k0 + full * from;
      __m256 c[8];
#pragma GCC unroll 8
      for (int q = 0; q < 8; ++q) c[q] = q < rest ? _mm256_loadu_ps(in + q * from) : _mm256_setzero_ps();
      total = _mm256_add_ps(total, sum_of_8(c));
      float* out = dst.data() + full + k0 * to;
      if (rest > 4) {
        transpose_8x8(c);
#pragma GCC unroll 8
        for (int q = 0; q < 8; ++q) _mm256_storeu_ps(out + q * to, c[q]);
        continue;
      }
      // Four columns: row q of the block in the low half of packet q % 4 (q < 4), in its high half after.
      const __m256 t0 = _mm256_unpacklo_ps(c[0], c[1]), t1 = _mm256_unpackhi_ps(c[0], c[1]);
      const __m256 t2 = _mm256_unpacklo_ps(c[2], c[3]), t3 = _mm256_unpackhi_ps(c[2], c[3]);
      const __m256 u[4] = {_mm256_shuffle_ps(t0, t2, 0x44), _mm256_shuffle_ps(t0, t2, 0xee),
                           _mm256_shuffle_ps(t1, t3, 0x44), _mm256_shuffle_ps(t1, t3, 0xee)};
#pragma GCC unroll 4
      for (int q = 0; q < 4; ++q) {
        _mm_storeu_ps(out + q * to, _mm256_castps256_ps128(u[q]));
        _mm_storeu_ps(out + (q + 4) * to, _mm256_extractf128_ps(u[q], 1));
      }
    }
  }
  const __m128 half = _mm_add_ps(_mm256_castps256_ps128(total), _mm256_extractf128_ps(total, 1));
  return std::isfinite(Eigen::internal::predux(half));
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::dense::kernel_order
