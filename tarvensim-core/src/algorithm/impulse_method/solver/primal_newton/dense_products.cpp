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

/// Rows k+1 … n−1 of b less L(·, k)·b_k.
template <std::uint64_t W>
[[gnu::always_inline]] inline void subtract_column(const float* column, std::uint64_t n, std::uint64_t k, float* b) {
  const float bk = b[k];
  std::uint64_t i = k + 1;
  for (; i + W <= n; i += W) {
    Packet<W> rows, entries;
    load<W>(rows, b + i);
    load<W>(entries, column + i);
    rows -= entries * bk;
    store<W>(b + i, rows);
  }
  for (; i < n; ++i) b[i] -= column[i] * bk;
}

template <std::uint64_t W>
[[gnu::always_inline]] inline void substitute(const float* l, std::uint64_t n, float* b) {
  for (std::uint64_t k = 0; k < n; ++k) {
    b[k] /= l[k * n + k];
    subtract_column<W>(l + k * n, n, k, b);
  }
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
