#include "row_products.hpp"

#include <utility>

#include "algebra_sparse/ops.hpp"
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
    : pools_(pools), count_(J.nrows()), dim_(n) {
  if (from_entries || count_ == 0) {
    entries_.emplace(sparse::SweepRows::of(J, n));
    return;
  }
  // J and Jᵀ written from J's entries in the pass that checks them (zeros off the stored
  // pattern), rather than the transpose copied from the expanded J.
  dense_.emplace(pools, count_, J.num_cols());
  transpose_.emplace(pools, J.num_cols(), count_);
  kernel_rows_ = KernelOrderRows::of_expanding(J, dense_->view_mut(), transpose_->view_mut());
}

PooledMatrix RowProducts::inverse_inertia_times_transpose(
    const algebra_sparse::diagonal::DiagonalBlockMatrixView<float>& inverse) const {
  const std::uint64_t n = inverse.nrows();
  if (transpose_) {
    PooledMatrix Y = PooledMatrix::for_overwrite(pools_, n, count_);
    // From J's entries where the kernel's sums can be reproduced from them.
    if (!kernel_rows_ || !kernel_order_block_times_transpose(inverse, *kernel_rows_, Y.view_mut()))
      algebra_sparse::ops::mul_bd_mat<float>(inverse, transpose_->view(), Y.view_mut());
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
  if (dense_) {
    // J·Y from J's entries where the kernel's sums can be reproduced from them.
    if (kernel_rows_ && uses_blocked_kernel(static_cast<Eigen::Index>(count_), Y->rows(), cols)) {
      PooledMatrix scratch = PooledMatrix::for_overwrite(
          pools_, static_cast<std::uint64_t>(kernel_order_scratch_rows(cols)), static_cast<std::uint64_t>(Y->rows()));
      if (kernel_order_product(*kernel_rows_, Y.view(), W.view_mut(), scratch.view_mut())) return W;
    }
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
  if (dense_) {
    algebra_sparse::ops::mul_mat_vec(dense_->view(), x, y.span());
    return y;
  }
  check_len(x.size(), dim_);
  for (std::uint64_t r = 0; r < count_; ++r) (*y)(static_cast<Eigen::Index>(r)) = entries_->dot(r, x.data());
  return y;
}

PooledVector RowProducts::transpose_apply(std::span<const float> lambda) const {
  if (transpose_) {
    PooledVector y = PooledVector::for_overwrite(pools_, dim_);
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
