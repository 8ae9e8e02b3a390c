#include "row_products.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "algebra_sparse/ops.hpp"
#include "algorithm/impulse_method/check.hpp"
#include "tarven_utils/fault.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::dense {

namespace {

using tarven_utils::mem::object::ObjectPoolsCell;

/// Faults unless `len` covers the rows' `dim` entries.
void check_len(std::uint64_t len, std::uint64_t dim) {
  if (len < dim) tarven_utils::fault("Matrix index out of bounds.");
}

}  // namespace

RowProducts::RowProducts(ObjectPoolsCell& pools, const algebra_sparse::csm::CsrMatrixView<float>& J, std::uint64_t n,
                         bool from_entries)
    : pools_(pools), J_(J), count_(J.nrows()), dim_(n) {
  if (from_entries || count_ == 0) {
    entries_.emplace(sparse::SweepRows::of(J, n));
    return;
  }
  // The storage of J and Jᵀ is taken with the rows, expanded or not, so that the pools serve
  // the same requests on every step (a warm step allocates nothing).
  dense_.emplace(PooledMatrix::for_overwrite(pools, count_, J.num_cols()));
  transpose_.emplace(PooledMatrix::for_overwrite(pools, J.num_cols(), count_));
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
  return kernel_rows_ && rows >= 2 && cols < 128 &&
         std::all_of(x.begin(), x.end(), [](float v) { return std::isfinite(v); });
}

PooledMatrix RowProducts::inverse_inertia_times_transpose(
    const algebra_sparse::diagonal::DiagonalBlockMatrixView<float>& inverse) const {
  const std::uint64_t n = inverse.nrows();
  if (!entries_) {
    PooledMatrix Y = PooledMatrix::for_overwrite(pools_, n, count_);
    // From J's entries where the kernel's sums can be reproduced from them.
    if (!kernel_rows_ || !kernel_order_block_times_transpose(inverse, *kernel_rows_, Y.view_mut())) {
      expand();
      algebra_sparse::ops::mul_bd_mat<float>(inverse, transpose_->view(), Y.view_mut());
    }
    return Y;
  }
  // The columns are sums of block columns: they start from zero.
  PooledMatrix Y(pools_, n, count_);
  check_len(n, dim_);
  check_len(inverse.row_to_block.size(), dim_);
  // Column r = Σ_j J(r, j)·H⁻¹(:, j), each term inside the block of DOF j: the block of
  // the previous entry (column-major, d × d, rows first … first + d − 1) is kept, since
  // the entries of a row mostly share it.
  const float* block = nullptr;
  Eigen::Index first = 0;
  Eigen::Index d = 0;
  for (std::uint64_t r = 0; r < count_; ++r) {
    float* column = Y->col(static_cast<Eigen::Index>(r)).data();
    entries_->for_each_entry(r, [&](std::uint64_t dof, float value) {
      const auto j = static_cast<Eigen::Index>(dof);
      if (j < first || j >= first + d) {
        const std::uint64_t b = inverse.row_to_block[dof];
        const auto view = inverse.view_block(b);
        block = view.data();
        d = view.rows();
        first = static_cast<Eigen::Index>(inverse.block_row_offsets[b]);
        if (j < first || j >= first + d) tarven_utils::fault("Matrix index out of bounds.");
      }
      Eigen::Map<Eigen::VectorXf>(column + first, d) +=
          value * Eigen::Map<const Eigen::VectorXf>(block + (j - first) * d, d);
    });
  }
  return Y;
}

PooledMatrix RowProducts::times(const PooledMatrix& Y) const {
  const Eigen::Index cols = Y->cols();
  PooledMatrix W = PooledMatrix::for_overwrite(pools_, count_, static_cast<std::uint64_t>(cols));
  if (!entries_) {
    // J·Y from J's entries where the kernel's sums can be reproduced from them.
    if (kernel_rows_ && uses_blocked_kernel(static_cast<Eigen::Index>(count_), Y->rows(), cols)) {
      PooledMatrix scratch = PooledMatrix::for_overwrite(
          pools_, static_cast<std::uint64_t>(kernel_order_scratch_rows(cols)), static_cast<std::uint64_t>(Y->rows()));
      if (kernel_order_product(*kernel_rows_, Y.view(), W.view_mut(), scratch.view_mut())) return W;
    }
    expand();
    W->noalias() = **dense_ * *Y;
    return W;
  }
  check_len(static_cast<std::uint64_t>(Y->rows()), dim_);
  for (Eigen::Index c = 0; c < cols; ++c) {
    for (std::uint64_t r = 0; r < count_; ++r) {
      (*W)(static_cast<Eigen::Index>(r), c) = entries_->dot(r, Y->col(c).data());
    }
  }
  return W;
}

PooledVector RowProducts::apply(std::span<const float> x) const {
  PooledVector y = PooledVector::for_overwrite(pools_, count_);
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

PooledVector RowProducts::transpose_apply(std::span<const float> lambda) const {
  if (!entries_) {
    check_eq(lambda.size(), count_);
    check_eq(dim_, J_.num_cols());
    if (vector_product_from_entries(lambda, true)) {
      // y_j = Σ J(r, j)·λ_r over the rows in order, from +0: each row adds its terms.
      PooledVector y(pools_, dim_);
      const std::uint64_t* offsets = J_.row_offsets.data();
      for (std::uint64_t r = 0; r < count_; ++r)
        sparse::add_entries(J_.col_indices.data(), J_.values.data(), offsets[r], offsets[r + 1], lambda[r],
                            y->data());
      return y;
    }
    PooledVector y = PooledVector::for_overwrite(pools_, dim_);
    expand();
    algebra_sparse::ops::mul_mat_vec(transpose_->view(), lambda, y.span());
    return y;
  }
  // Each row adds its share: the sum starts from zero.
  PooledVector y(pools_, dim_);
  check_len(lambda.size(), count_);
  for (std::uint64_t r = 0; r < count_; ++r) entries_->add_to(r, lambda[r], y->data());
  return y;
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::dense
