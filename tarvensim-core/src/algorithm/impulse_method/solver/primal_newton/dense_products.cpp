#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/dense_products.hpp"

#include <cstdint>

#include "algorithm/impulse_method/check.hpp"
#include "algorithm/impulse_method/solver/primal_newton/column_packet.hpp"
#include "tarven_utils/wide_vectors.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton {

namespace {

using namespace column_packet;

template <std::uint64_t W>
[[gnu::always_inline]] inline void multiply(const float* a, std::uint64_t n, const float* x, float* y) {
  std::uint64_t r = 0;
  for (; r + W <= n; r += W) {
    Packet<W> sum{};
    for (std::uint64_t c = 0; c < n; ++c) {
      Packet<W> column;
      load<W>(column, a + c * n + r);
      sum += column * x[c];
    }
    store<W>(y + r, sum);
  }
  for (; r < n; ++r) {
    float sum = 0.0f;
    for (std::uint64_t c = 0; c < n; ++c) sum += a[c * n + r] * x[c];
    y[r] = sum;
  }
}

/// Row r alone: b_r less L(r, k)·b_k for k < r in order, then divided by L(r, r).
[[gnu::always_inline]] inline void substitute_row(const float* l, std::uint64_t n, std::uint64_t r, float* b) {
  float sum = b[r];
  for (std::uint64_t k = 0; k < r; ++k) sum -= l[k * n + r] * b[k];
  b[r] = sum / l[r * n + r];
}

/// Rows [i, i + W) at once: their sums over the b_k above the block in a packet, which
/// follows the block above's triangle as its b_k come out, then the block's own triangle
/// row by row in registers. Each row's subtractions keep the order of k, so the bits are
/// those of subtracting each final b_k down its column, a form whose serial chain also
/// waited on loads of b straddling the last column's stores.
template <std::uint64_t W>
[[gnu::always_inline]] inline void substitute_block(const float* l, std::uint64_t n, std::uint64_t i, float* b) {
  Packet<W> sum;
  load<W>(sum, b + i);
  for (std::uint64_t k = 0; k < i; ++k) {
    Packet<W> column;
    load<W>(column, l + k * n + i);
    sum -= column * b[k];
  }
  // Lane by lane, unrolled: a packet or an array whose address is taken (copied out whole)
  // stays in memory, each subtraction waiting on a store and a load.
  float rows[W];
#pragma GCC unroll 16
  for (std::uint64_t d = 0; d < W; ++d) rows[d] = sum[d];
#pragma GCC unroll 16
  for (std::uint64_t d = 0; d < W; ++d) {
    const float* const column = l + (i + d) * n + i;
    rows[d] /= column[d];
    b[i + d] = rows[d];
#pragma GCC unroll 16
    for (std::uint64_t e = d + 1; e < W; ++e) rows[e] -= column[e] * rows[d];
  }
}

template <std::uint64_t W>
[[gnu::always_inline]] inline void substitute(const float* l, std::uint64_t n, float* b) {
  std::uint64_t i = 0;
  for (; i + W <= n; i += W) substitute_block<W>(l, n, i, b);
  for (; i < n; ++i) substitute_row(l, n, i, b);
}

void multiply_baseline(const float* a, std::uint64_t n, const float* x, float* y) { multiply<4>(a, n, x, y); }
TARVEN_TARGET_AVX2 void multiply_wide(const float* a, std::uint64_t n, const float* x, float* y) {
  multiply<8>(a, n, x, y);
}

void substitute_baseline(const float* l, std::uint64_t n, float* b) { substitute<4>(l, n, b); }
TARVEN_TARGET_AVX2 void substitute_wide(const float* l, std::uint64_t n, float* b) { substitute<8>(l, n, b); }

std::uint64_t square_size(const algebra_sparse::DMatrix<float>& A) {
  const auto n = static_cast<std::uint64_t>(A.rows());
  check_same_len(n, static_cast<std::uint64_t>(A.cols()));
  return n;
}

}  // namespace

void multiply_dense(const algebra_sparse::DMatrix<float>& A, std::span<const float> x, std::span<float> y) {
  const std::uint64_t n = square_size(A);
  check_same_len(n, x.size());
  check_same_len(n, y.size());
  (tarven_utils::has_wide_vectors() ? multiply_wide : multiply_baseline)(A.data(), n, x.data(), y.data());
}

void forward_substitute(const algebra_sparse::DMatrix<float>& L, std::span<float> b) {
  const std::uint64_t n = square_size(L);
  check_same_len(n, b.size());
  (tarven_utils::has_wide_vectors() ? substitute_wide : substitute_baseline)(L.data(), n, b.data());
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton
