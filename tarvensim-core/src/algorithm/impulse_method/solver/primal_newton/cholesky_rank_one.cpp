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

using column_packet::load;
using column_packet::Packet;
using column_packet::store;

/// Rows [i, i + W) of one rotation: L(i, k) ← (L(i, k) + σ·s·x_i) / c, x_i ← c·x_i − s·L(i, k);
/// returns the new x_i.
template <std::uint64_t W>
[[gnu::always_inline]] inline float rotate_packet(float* column, float* x, std::uint64_t i, float c, float s,
                                                      float signed_s) {
  Packet<W> entries, xs;
  load<W>(entries, column + i);
  load<W>(xs, x + i);
  const Packet<W> updated = (entries + signed_s * xs) / c;
  store<W>(column + i, updated);
  const Packet<W> rotated = c * xs - s * updated;
  store<W>(x + i, rotated);
  return rotated[0];
}

/// Row i alone, the scalar form of a packet's lane; returns the new x_i.
[[gnu::always_inline]] inline float rotate_row(float* column, float* x, std::uint64_t i, float c, float s,
                                               float signed_s) {
  const float updated = (column[i] + signed_s * x[i]) / c;
  column[i] = updated;
  x[i] = c * x[i] - s * updated;
  return x[i];
}

/// One rotation's rows i ∈ [first, n) of column L(·, k) and of x, W rows at a time, each lane
/// with the scalar row's operations. Returns the new x_first (0 when first = n): the next
/// column's pivot waits on it, and read back from x it would add a store and a load to that
/// chain every column.
template <std::uint64_t W>
[[gnu::always_inline]] inline float rotate_rows(float* column, float* x, std::uint64_t first, std::uint64_t n, float c,
                                                float s, float signed_s) {
  std::uint64_t i = first;
  float next = 0.0f;
  if (i + W <= n) {
    next = rotate_packet<W>(column, x, i, c, s, signed_s);
    i += W;
  } else if (i < n) {
    next = rotate_row(column, x, i, c, s, signed_s);
    ++i;
  }
  for (; i + W <= n; i += W) rotate_packet<W>(column, x, i, c, s, signed_s);
  for (; i < n; ++i) rotate_row(column, x, i, c, s, signed_s);
  return next;
}

float rotate_rows_baseline(float* column, float* x, std::uint64_t first, std::uint64_t n, float c, float s,
                           float signed_s) {
  return rotate_rows<4>(column, x, first, n, c, s, signed_s);
}
TARVEN_TARGET_AVX2 float rotate_rows_wide(float* column, float* x, std::uint64_t first, std::uint64_t n, float c,
                                          float s, float signed_s) {
  return rotate_rows<8>(column, x, first, n, c, s, signed_s);
}

/// The rotations from column `first` on, x in `x` (n floats). An update (`kAdd`) needs no
/// margin: r² = L(k, k)² + x_k² rounds to at least L(k, k)², so every shrinkage factor and
/// their product are at least 1 (or +inf), above `kLeastDowndateMargin`; a finite positive
/// r² is all it asks. r² as L(k, k)² ± x_k², the bits of L(k, k)² + (±1)·x_k².
template <bool kAdd>
bool rotate_columns(float* l, float* x, std::uint64_t first, std::uint64_t n) {
  const auto rotate = tarven_utils::has_wide_vectors() ? rotate_rows_wide : rotate_rows_baseline;
  float margin = 1.0f;
  float xk = x[first];
  for (std::uint64_t k = first; k < n; ++k) {
    float* const column = l + k * n;
    const float pivot = column[k];
    const float square = kAdd ? pivot * pivot + xk * xk : pivot * pivot - xk * xk;
    if (!(square > 0.0f) || !std::isfinite(square)) return false;
    if constexpr (!kAdd) {
      margin *= square / (pivot * pivot);
      if (!(margin >= kLeastDowndateMargin)) return false;
    }
    const float r = std::sqrt(square);
    const float c = r / pivot;
    const float s = xk / pivot;
    column[k] = r;
    xk = rotate(column, x, k + 1, n, c, s, kAdd ? s : -s);
  }
  return true;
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
  const std::uint64_t first = row.indices[0];
  return add ? rotate_columns<true>(L.data(), scratch.data(), first, n)
             : rotate_columns<false>(L.data(), scratch.data(), first, n);
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton
