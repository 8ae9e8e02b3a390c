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

/// Row r alone: b_r less L(r, k)·b_k for k < r in order, then divided by L(r, r); with
/// `kKeepRows` each L(r, k) also into column r of `rows`.
template <bool kKeepRows>
[[gnu::always_inline]] inline void substitute_row(const float* l, std::uint64_t n, std::uint64_t r, float* b,
                                                  float* rows) {
  float sum = b[r];
  for (std::uint64_t k = 0; k < r; ++k) {
    const float entry = l[k * n + r];
    if constexpr (kKeepRows) rows[r * n + k] = entry;
    sum -= entry * b[k];
  }
  b[r] = sum / l[r * n + r];
}

/// The W × W tile whose columns are `c` (c[t][d] = L(i + d, k + t)) into columns i … i + W − 1
/// of `rows` at rows k … k + W − 1 (`to` = rows + i·n + k): a transposition in registers.
[[gnu::always_inline]] inline void store_transposed(const Packet<4>* c, float* to, std::uint64_t n) {
  const Packet<4> t0 = __builtin_shufflevector(c[0], c[1], 0, 4, 1, 5);
  const Packet<4> t1 = __builtin_shufflevector(c[0], c[1], 2, 6, 3, 7);
  const Packet<4> t2 = __builtin_shufflevector(c[2], c[3], 0, 4, 1, 5);
  const Packet<4> t3 = __builtin_shufflevector(c[2], c[3], 2, 6, 3, 7);
  store<4>(to, __builtin_shufflevector(t0, t2, 0, 1, 4, 5));
  store<4>(to + n, __builtin_shufflevector(t0, t2, 2, 3, 6, 7));
  store<4>(to + 2 * n, __builtin_shufflevector(t1, t3, 0, 1, 4, 5));
  store<4>(to + 3 * n, __builtin_shufflevector(t1, t3, 2, 3, 6, 7));
}

[[gnu::always_inline]] inline void store_transposed(const Packet<8>* c, float* to, std::uint64_t n) {
  Packet<8> pairs[8], quads[8];
  for (std::uint64_t p = 0; p < 4; ++p) {
    pairs[2 * p] = __builtin_shufflevector(c[2 * p], c[2 * p + 1], 0, 8, 1, 9, 4, 12, 5, 13);
    pairs[2 * p + 1] = __builtin_shufflevector(c[2 * p], c[2 * p + 1], 2, 10, 3, 11, 6, 14, 7, 15);
  }
  for (std::uint64_t q = 0; q < 2; ++q) {
    const Packet<8>* const from = pairs + 4 * q;
    quads[4 * q] = __builtin_shufflevector(from[0], from[2], 0, 1, 8, 9, 4, 5, 12, 13);
    quads[4 * q + 1] = __builtin_shufflevector(from[0], from[2], 2, 3, 10, 11, 6, 7, 14, 15);
    quads[4 * q + 2] = __builtin_shufflevector(from[1], from[3], 0, 1, 8, 9, 4, 5, 12, 13);
    quads[4 * q + 3] = __builtin_shufflevector(from[1], from[3], 2, 3, 10, 11, 6, 7, 14, 15);
  }
  for (std::uint64_t d = 0; d < 4; ++d) {
    store<8>(to + d * n, __builtin_shufflevector(quads[d], quads[4 + d], 0, 1, 2, 3, 8, 9, 10, 11));
    store<8>(to + (d + 4) * n, __builtin_shufflevector(quads[d], quads[4 + d], 4, 5, 6, 7, 12, 13, 14, 15));
  }
}

/// Rows [i, i + W) at once: their sums over the b_k above the block in a packet, which
/// follows the block above's triangle as its b_k come out, then the block's own triangle
/// row by row in registers. Each row's subtractions keep the order of k, so the bits are
/// those of subtracting each final b_k down its column, a form whose serial chain also
/// waited on loads of b straddling the last column's stores. With `kKeepRows` each W × W
/// tile of L left of the block also goes transposed into `rows` (the shuffles fill the
/// issue slots the chain leaves idle), and the block's own triangle entry by entry.
template <std::uint64_t W, bool kKeepRows>
[[gnu::always_inline]] inline void substitute_block(const float* l, std::uint64_t n, std::uint64_t i, float* b,
                                                    float* rows) {
  Packet<W> sum;
  load<W>(sum, b + i);
  for (std::uint64_t k = 0; k < i; k += W) {
    Packet<W> columns[W];
#pragma GCC unroll 16
    for (std::uint64_t t = 0; t < W; ++t) {
      load<W>(columns[t], l + (k + t) * n + i);
      sum -= columns[t] * b[k + t];
    }
    if constexpr (kKeepRows) store_transposed(columns, rows + i * n + k, n);
  }
  // Lane by lane, unrolled: a packet or an array whose address is taken (copied out whole)
  // stays in memory, each subtraction waiting on a store and a load.
  float lanes[W];
#pragma GCC unroll 16
  for (std::uint64_t d = 0; d < W; ++d) lanes[d] = sum[d];
#pragma GCC unroll 16
  for (std::uint64_t d = 0; d < W; ++d) {
    const float* const column = l + (i + d) * n + i;
    lanes[d] /= column[d];
    b[i + d] = lanes[d];
#pragma GCC unroll 16
    for (std::uint64_t e = d + 1; e < W; ++e) {
      if constexpr (kKeepRows) rows[(i + e) * n + i + d] = column[e];
      lanes[e] -= column[e] * lanes[d];
    }
  }
}

template <std::uint64_t W, bool kKeepRows>
[[gnu::always_inline]] inline void substitute(const float* l, std::uint64_t n, float* b, float* rows) {
  std::uint64_t i = 0;
  for (; i + W <= n; i += W) substitute_block<W, kKeepRows>(l, n, i, b, rows);
  for (; i < n; ++i) substitute_row<kKeepRows>(l, n, i, b, rows);
}

/// Rows [i, i + W) of Lᵀ·x = y at once, the mirror of `substitute_block`: their sums over
/// the x_k below the block (k ≥ i + W, from the last down) in a packet of L's row k read from
/// column k of `rows`, then the block's triangle from its last row up in registers. Each
/// row's terms run from the last row down, as in the row-by-row form, so the bits are its.
template <std::uint64_t W>
[[gnu::always_inline]] inline void back_substitute_block(const float* l, const float* rows, std::uint64_t n,
                                                         std::uint64_t i, float* x) {
  Packet<W> sum;
  load<W>(sum, x + i);
  for (std::uint64_t k = n; k-- > i + W;) {
    Packet<W> row;
    load<W>(row, rows + k * n + i);
    sum -= row * x[k];
  }
  float lanes[W];
#pragma GCC unroll 16
  for (std::uint64_t d = 0; d < W; ++d) lanes[d] = sum[d];
#pragma GCC unroll 16
  for (std::uint64_t e = 0; e < W; ++e) {
    const std::uint64_t d = W - 1 - e;
    lanes[d] /= l[(i + d) * n + i + d];
    x[i + d] = lanes[d];
#pragma GCC unroll 16
    for (std::uint64_t a = 0; a < d; ++a) lanes[a] -= l[(i + a) * n + i + d] * lanes[d];
  }
}

/// The rows past the last whole block first, each from L's column, then the blocks upward.
template <std::uint64_t W>
[[gnu::always_inline]] inline void back_substitute(const float* l, const float* rows, std::uint64_t n, float* x) {
  const std::uint64_t blocked = n - n % W;
  for (std::uint64_t j = n; j-- > blocked;) {
    float sum = x[j];
    for (std::uint64_t k = n; k-- > j + 1;) sum -= l[j * n + k] * x[k];
    x[j] = sum / l[j * n + j];
  }
  for (std::uint64_t i = blocked; i >= W; i -= W) back_substitute_block<W>(l, rows, n, i - W, x);
}

void multiply_baseline(const float* a, std::uint64_t n, const float* x, float* y) { multiply<4>(a, n, x, y); }
TARVEN_TARGET_AVX2 void multiply_wide(const float* a, std::uint64_t n, const float* x, float* y) {
  multiply<8>(a, n, x, y);
}

void substitute_baseline(const float* l, std::uint64_t n, float* b) { substitute<4, false>(l, n, b, nullptr); }
TARVEN_TARGET_AVX2 void substitute_wide(const float* l, std::uint64_t n, float* b) {
  substitute<8, false>(l, n, b, nullptr);
}

void substitute_keeping_rows_baseline(const float* l, std::uint64_t n, float* b, float* rows) {
  substitute<4, true>(l, n, b, rows);
}
TARVEN_TARGET_AVX2 void substitute_keeping_rows_wide(const float* l, std::uint64_t n, float* b, float* rows) {
  substitute<8, true>(l, n, b, rows);
}

void back_substitute_baseline(const float* l, const float* rows, std::uint64_t n, float* x) {
  back_substitute<4>(l, rows, n, x);
}
TARVEN_TARGET_AVX2 void back_substitute_wide(const float* l, const float* rows, std::uint64_t n, float* x) {
  back_substitute<8>(l, rows, n, x);
}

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

void forward_substitute_keeping_rows(const algebra_sparse::DMatrix<float>& L, std::span<float> b,
                                     algebra_sparse::DMatrix<float>& rows) {
  const std::uint64_t n = square_size(L);
  check_same_len(n, b.size());
  check_same_len(n, square_size(rows));
  (tarven_utils::has_wide_vectors() ? substitute_keeping_rows_wide
                                    : substitute_keeping_rows_baseline)(L.data(), n, b.data(), rows.data());
}

void back_substitute(const algebra_sparse::DMatrix<float>& L, const algebra_sparse::DMatrix<float>& rows,
                     std::span<float> b) {
  const std::uint64_t n = square_size(L);
  check_same_len(n, b.size());
  check_same_len(n, square_size(rows));
  (tarven_utils::has_wide_vectors() ? back_substitute_wide : back_substitute_baseline)(L.data(), rows.data(), n,
                                                                                       b.data());
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton
