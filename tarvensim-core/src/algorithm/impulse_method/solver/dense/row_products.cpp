#include "row_products.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "algebra_sparse/ops.hpp"
#include "algorithm/impulse_method/check.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/x86_lanes.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/dense/entry_products.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::dense {

namespace {

/// (Σ values[k]·x[indices[k]], Σ values[k]·y[indices[k]]) over k in [begin, end): each the
/// sum `sparse::entries_dot` forms, four products added in order per pass, the two sums
/// side by side so that each entry's index and value are loaded once for both.
[[gnu::always_inline]] inline std::pair<float, float> entries_dots(const std::uint64_t* indices, const float* values,
                                                                   std::uint64_t begin, std::uint64_t end,
                                                                   const float* x, const float* y) {
  float sx = 0.0f;
  float sy = 0.0f;
  std::uint64_t k = begin;
  for (; k + 4 <= end; k += 4) {
    const std::uint64_t i0 = indices[k], i1 = indices[k + 1], i2 = indices[k + 2], i3 = indices[k + 3];
    const float v0 = values[k], v1 = values[k + 1], v2 = values[k + 2], v3 = values[k + 3];
    sx = sx + v0 * x[i0] + v1 * x[i1] + v2 * x[i2] + v3 * x[i3];
    sy = sy + v0 * y[i0] + v1 * y[i1] + v2 * y[i2] + v3 * y[i3];
  }
  for (; k < end; ++k) {
    sx += values[k] * x[indices[k]];
    sy += values[k] * y[indices[k]];
  }
  return {sx, sy};
}

/// `tarven_utils::all_finite(x)` four entries at a time: v·0 is ±0 for a finite v and NaN for any
/// other, and the products are summed (a sum of zeros neither rounds nor overflows), the last
/// packet ending at the last entry; fewer than four entries one by one.
bool all_finite_by_packets(std::span<const float> x) {
  const std::size_t n = x.size();
  if (n < 4) return std::all_of(x.begin(), x.end(), [](float v) { return std::isfinite(v); });
  const __m128 zero = _mm_setzero_ps();
  __m128 sum = _mm_mul_ps(_mm_loadu_ps(x.data() + n - 4), zero);
  for (std::size_t i = 0; i + 4 <= n; i += 4) sum = _mm_add_ps(sum, _mm_mul_ps(_mm_loadu_ps(x.data() + i), zero));
  return _mm_movemask_ps(_mm_cmpeq_ps(sum, zero)) == 0xf;
}

/// Faults unless `len` covers the rows' `dim` entries.
void check_len(std::uint64_t len, std::uint64_t dim) {
  if (len < dim) tarven_utils::fault("Matrix index out of bounds.");
}

/// Whether every block of H⁻¹ has fewer than eight rows (free bodies, bodies on a joint or
/// two). H⁻¹·Jᵀ is then formed from J's entries whatever the rows: a few instructions a term
/// (`entries_inverse_times_transpose`), where the blocked kernel's sums cost several times as
/// many (each row's range searched in each block, split partial sums); the two differ by
/// rounding.
bool blocks_under_eight_rows(const algebra_sparse::diagonal::DiagonalBlockMatrixView<float>& inverse) {
  const auto offsets = inverse.block_row_offsets;
  for (std::size_t k = 1; k < offsets.size(); ++k)
    if (offsets[k] - offsets[k - 1] >= 8) return false;
  return true;
}

}  // namespace

RowProducts::RowProducts(DenseArena& arena, const algebra_sparse::csm::CsrMatrixView<float>& J, std::uint64_t n,
                         bool from_entries)
    : arena_(arena), J_(J), count_(J.nrows()), dim_(n) {
  if (from_entries || count_ == 0) {
    entries_.emplace(sparse::SweepRows::of(J, n));
    return;
  }
  // The storage of J and Jᵀ is taken with the rows, expanded or not, so that the arena and
  // the pools serve the same requests on every step (a warm step allocates nothing).
  dense_.emplace(PooledMatrix::for_overwrite(arena, count_, J.num_cols()));
  transpose_.emplace(PooledMatrix::for_overwrite(arena, J.num_cols(), count_));
  kernel_rows_ = KernelOrderRows::of(J);
  if (!kernel_rows_) expand();
}

void RowProducts::expand() const {
  if (expanded_) return;
  // J and Jᵀ written from J's entries in one pass (the rows were checked: no fault here).
  (*dense_)->setZero();
  (*transpose_)->setZero();
  KernelOrderRows::of_expanding(J_, dense_->view_mut(), transpose_->view_mut());
  expanded_ = true;
}

bool RowProducts::vector_product_from_entries(std::span<const float> x, bool transposed) const {
  const std::uint64_t rows = transposed ? J_.num_cols() : count_;
  const std::uint64_t cols = transposed ? count_ : J_.num_cols();
  return kernel_rows_ && rows >= 2 && cols < 128 && all_finite_by_packets(x);
}

PooledMatrix RowProducts::inverse_inertia_times_transpose(
    const algebra_sparse::diagonal::DiagonalBlockMatrixView<float>& inverse) const {
  const std::uint64_t n = inverse.nrows();
  if (!entries_ && !blocks_under_eight_rows(inverse)) {
    PooledMatrix Y = PooledMatrix::for_overwrite(arena_, n, count_);
    // From J's entries where the kernel's sums can be reproduced from them.
    if (!kernel_rows_ || !kernel_order_block_times_transpose(inverse, *kernel_rows_, Y.view_mut())) {
      expand();
      algebra_sparse::ops::mul_bd_mat<float>(inverse, transpose_->view(), Y.view_mut());
    }
    return Y;
  }
  // The columns are sums of block columns: they start from zero.
  PooledMatrix Y(arena_, n, count_);
  check_len(n, dim_);
  check_len(inverse.row_to_block.size(), dim_);
  // The entries' bounds were checked by `entries_` (`SweepRows`), else by `KernelOrderRows`.
  entries_inverse_times_transpose(inverse, J_, Y.view_mut());
  return Y;
}

PooledMatrix RowProducts::times(const PooledMatrix& Y) const {
  const Eigen::Index cols = Y->cols();
  PooledMatrix W = PooledMatrix::for_overwrite(arena_, count_, static_cast<std::uint64_t>(cols));
  if (!entries_) {
    // J·Y from J's entries where the kernel's sums can be reproduced from them.
    if (kernel_rows_ && uses_blocked_kernel(static_cast<Eigen::Index>(count_), Y->rows(), cols)) {
      PooledMatrix scratch = PooledMatrix::for_overwrite(
          arena_, static_cast<std::uint64_t>(kernel_order_scratch_rows(cols)), static_cast<std::uint64_t>(Y->rows()));
      if (kernel_order_product(*kernel_rows_, Y.view(), W.view_mut(), scratch.view_mut())) return W;
    }
    expand();
    W->noalias() = **dense_ * *Y;
    return W;
  }
  check_len(static_cast<std::uint64_t>(Y->rows()), dim_);
  // The entries' bounds were checked by `entries_` (`SweepRows`).
  entries_times(J_, Y.view(), W.view_mut());
  return W;
}

PooledVector RowProducts::apply(std::span<const float> x) const {
  PooledVector y = PooledVector::for_overwrite(arena_, count_);
  if (!entries_) {
    check_eq(x.size(), J_.num_cols());
    if (vector_product_from_entries(x, false)) {
      // y_r = Σ J(r, j)·x_j over the row's entries in column order, from +0.
      const std::uint64_t* offsets = J_.row_offsets.data();
      for (std::uint64_t r = 0; r < count_; ++r)
        y->data()[r] = sparse::entries_dot(J_.col_indices.data(), J_.values.data(), offsets[r], offsets[r + 1], x.data());
      return y;
    }
    expand();
    algebra_sparse::ops::mul_mat_vec(dense_->view(), x, y.span());
    return y;
  }
  check_len(x.size(), dim_);
  for (std::uint64_t r = 0; r < count_; ++r) (*y)(static_cast<Eigen::Index>(r)) = entries_->dot(r, x.data());
  return y;
}

std::pair<PooledVector, PooledVector> RowProducts::apply_to_both(std::span<const float> x,
                                                                 std::span<const float> y) const {
  const bool both_from_entries = entries_ ? x.size() >= dim_ && y.size() >= dim_
                                          : x.size() == J_.num_cols() && y.size() == J_.num_cols() &&
                                                vector_product_from_entries(x, false) &&
                                                vector_product_from_entries(y, false);
  if (!both_from_entries) {
    PooledVector J_x = apply(x);
    return {std::move(J_x), apply(y)};
  }
  PooledVector J_x = PooledVector::for_overwrite(arena_, count_);
  PooledVector J_y = PooledVector::for_overwrite(arena_, count_);
  // The entries' bounds: those checked by `entries_` (`SweepRows`), else J's own (a view
  // of checked rows, as `apply` reads them).
  const std::uint64_t* offsets = J_.row_offsets.data();
  for (std::uint64_t r = 0; r < count_; ++r) {
    const auto [dot_x, dot_y] =
        entries_dots(J_.col_indices.data(), J_.values.data(), offsets[r], offsets[r + 1], x.data(), y.data());
    J_x->data()[r] = dot_x;
    J_y->data()[r] = dot_y;
  }
  return {std::move(J_x), std::move(J_y)};
}

PooledVector RowProducts::transpose_apply(std::span<const float> lambda) const {
  if (!entries_) {
    check_eq(lambda.size(), count_);
    check_eq(dim_, J_.num_cols());
    if (vector_product_from_entries(lambda, true)) {
      // y_j = Σ J(r, j)·λ_r over the rows in order, from +0: each row adds its terms.
      PooledVector y(arena_, dim_);
      const std::uint64_t* offsets = J_.row_offsets.data();
      for (std::uint64_t r = 0; r < count_; ++r)
        sparse::add_entries(J_.col_indices.data(), J_.values.data(), offsets[r], offsets[r + 1], lambda[r],
                            y->data());
      return y;
    }
    PooledVector y = PooledVector::for_overwrite(arena_, dim_);
    expand();
    algebra_sparse::ops::mul_mat_vec(transpose_->view(), lambda, y.span());
    return y;
  }
  // Each row adds its share: the sum starts from zero.
  PooledVector y(arena_, dim_);
  check_len(lambda.size(), count_);
  for (std::uint64_t r = 0; r < count_; ++r) entries_->add_to(r, lambda[r], y->data());
  return y;
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::dense
