#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/cholesky_rank_one.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "algorithm/impulse_method/check.hpp"
#include "algorithm/impulse_method/solver/primal_newton/column_packet.hpp"
#include "tarven_utils/index_check.hpp"
#include "tarven_utils/wide_vectors.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton {

namespace {

/// One rotation's rows i ∈ [first, n) of column L(·, k) and of x: L(i, k) ← (L(i, k) + σ·s·x_i) / c,
/// x_i ← c·x_i − s·L(i, k); W rows at a time, each lane with the scalar row's operations.
template <std::uint64_t W>
[[gnu::always_inline]] inline void rotate_rows(float* column, float* x, std::uint64_t first, std::uint64_t n, float c,
                                               float s, float signed_s) {
  using column_packet::load;
  using column_packet::Packet;
  using column_packet::store;
  std::uint64_t i = first;
  for (; i + W <= n; i += W) {
    Packet<W> entries, xs;
    load<W>(entries, column + i);
    load<W>(xs, x + i);
    const Packet<W> updated = (entries + signed_s * xs) / c;
    store<W>(column + i, updated);
    store<W>(x + i, c * xs - s * updated);
  }
  for (; i < n; ++i) {
    const float updated = (column[i] + signed_s * x[i]) / c;
    column[i] = updated;
    x[i] = c * x[i] - s * updated;
  }
}

void rotate_rows_baseline(float* column, float* x, std::uint64_t first, std::uint64_t n, float c, float s,
                          float signed_s) {
  rotate_rows<4>(column, x, first, n, c, s, signed_s);
}
TARVEN_TARGET_AVX2 void rotate_rows_wide(float* column, float* x, std::uint64_t first, std::uint64_t n, float c,
                                         float s, float signed_s) {
  rotate_rows<8>(column, x, first, n, c, s, signed_s);
}

}  // namespace

bool change_cholesky_by_rank_one(algebra_sparse::DMatrix<float>& L, const algebra_sparse::csv::CsVecView<float>& row,
                                 float w, bool add, std::span<float> scratch) {
  const std::uint64_t n = static_cast<std::uint64_t>(L.rows());
  check_same_len(n, scratch.size());
  if (row.nnz() == 0) return true;
  std::fill(scratch.begin(), scratch.end(), 0.0f);
  const float root_w = std::sqrt(w);
  for (std::uint64_t a = 0; a < row.nnz(); ++a) tarven_utils::at_checked(scratch, row.indices[a]) = root_w * row.values[a];
  const float sign = add ? 1.0f : -1.0f;
  float margin = 1.0f;
  float* const l = L.data();
  float* const x = scratch.data();
  const auto rotate = tarven_utils::has_wide_vectors() ? rotate_rows_wide : rotate_rows_baseline;
  for (std::uint64_t k = row.indices[0]; k < n; ++k) {
    float* const column = l + k * n;
    const float pivot = column[k];
    const float square = pivot * pivot + sign * (x[k] * x[k]);
    margin *= square / (pivot * pivot);
    if (!(square > 0.0f) || !std::isfinite(square) || !(margin >= kLeastDowndateMargin)) return false;
    const float r = std::sqrt(square);
    const float c = r / pivot;
    const float s = x[k] / pivot;
    column[k] = r;
    rotate(column, x, k + 1, n, c, s, sign * s);
  }
  return true;
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton
