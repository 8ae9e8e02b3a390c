#pragma once

// The products of the dense island with its rows J of one kind: H⁻¹·Jᵀ, J·Y, J·x and
// Jᵀ·λ. Eigen forms a product of small dynamic size with plain loops, each entry a sum
// of its terms in order; of a tiny island's rows (a contact's three over a free body's
// six DOFs) most terms are zeros. For such islands the products are formed from J's
// stored entries: the same nonzero terms in the same order, so the same sums, without
// expanding J to dense twice over. Larger islands expand J: J·x and Jᵀ·λ are Eigen's
// matrix–vector products with J or Jᵀ dense (`mul_mat_vec`); H⁻¹·Jᵀ and J·Y are formed
// from the stored entries with the sums of Eigen's blocked kernel where that is exact
// (`kernel_order_block_times_transpose`, `kernel_order_product`), else through Eigen too.

#include <cstdint>
#include <optional>
#include <span>

#include "../sparse/sweep_rows.hpp"
#include "algebra_sparse/csm.hpp"
#include "algebra_sparse/diagonal.hpp"
#include "pooled_dense.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/dense/kernel_order_product.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::dense {

class RowProducts {
public:
  /// The `J.nrows()` rows of J over n DOFs (J's arrays must outlive the products); with `from_entries` every product is formed
  /// from the stored entries (checked once, "Matrix index out of bounds."), else from J
  /// expanded to dense and its transpose.
  RowProducts(tarven_utils::mem::object::ObjectPoolsCell& pools, const algebra_sparse::csm::CsrMatrixView<float>& J,
              std::uint64_t n, bool from_entries);

  std::uint64_t rows() const { return count_; }

  /// H⁻¹·Jᵀ (n × rows) for the block-diagonal H⁻¹ of n rows.
  PooledMatrix inverse_inertia_times_transpose(
      const algebra_sparse::diagonal::DiagonalBlockMatrixView<float>& inverse) const;
  /// J·Y for Y of n rows.
  PooledMatrix times(const PooledMatrix& Y) const;
  /// J·x for x of n entries.
  PooledVector apply(std::span<const float> x) const;
  /// Jᵀ·λ (n entries) for λ of one entry per row.
  PooledVector transpose_apply(std::span<const float> lambda) const;

private:
  tarven_utils::mem::object::ObjectPoolsCell& pools_;
  std::uint64_t count_;
  std::uint64_t dim_;
  /// Either the checked entries or J and Jᵀ expanded, whichever the products go through.
  std::optional<sparse::SweepRows> entries_;
  std::optional<PooledMatrix> dense_;
  std::optional<PooledMatrix> transpose_;
  /// With J expanded: the rows when both kernel-order products may form from them (checked once).
  std::optional<KernelOrderRows> kernel_rows_;
};

}  // namespace tarvensim_core::algorithm::impulse_method::solver::dense
