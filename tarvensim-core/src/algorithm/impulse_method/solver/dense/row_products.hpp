#pragma once

// The products of the dense island with its rows J of one kind: H⁻¹·Jᵀ, J·Y, J·x and
// Jᵀ·λ. Eigen forms a product of small dynamic size with plain loops, each entry a sum
// of its terms in order; of a tiny island's rows (a contact's three over a free body's
// six DOFs) most terms are zeros. For such islands the products are formed from J's
// stored entries: the same nonzero terms in the same order, so the same sums, without
// expanding J to dense twice over. Larger islands form their products with the sums of
// Eigen's products with J or Jᵀ dense: J·x and Jᵀ·λ those of its matrix–vector kernel
// (`mul_mat_vec`), each entry Σ_j A(i, j)·x_j in column order from +0, from the stored
// entries when x is finite (a skipped term 0·x_j is then ±0); H⁻¹·Jᵀ and J·Y those of its
// blocked kernel (`kernel_order_block_times_transpose`, `kernel_order_product`). J and Jᵀ
// are expanded to dense only for a product that cannot be formed so.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "../sparse/sweep_rows.hpp"
#include "algebra_sparse/csm.hpp"
#include "algebra_sparse/diagonal.hpp"
#include "pooled_dense.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/dense/kernel_order_product.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::dense {

class RowProducts {
public:
  /// The `J.nrows()` rows of J over n DOFs (J's arrays must outlive the products); with
  /// `from_entries` every product is formed from the stored entries, else with the sums of
  /// Eigen's products with J and Jᵀ dense. The entries are checked once, here ("Matrix index
  /// out of bounds.").
  RowProducts(DenseArena& arena, const algebra_sparse::csm::CsrMatrixView<float>& J, std::uint64_t n,
              bool from_entries);

  std::uint64_t rows() const { return count_; }

  /// H⁻¹·Jᵀ (n × rows) for the block-diagonal H⁻¹ of n rows.
  PooledMatrix inverse_inertia_times_transpose(
      const algebra_sparse::diagonal::DiagonalBlockMatrixView<float>& inverse) const;
  /// J·Y for Y of n rows.
  PooledMatrix times(const PooledMatrix& Y) const;
  /// J·x for x of n entries.
  PooledVector apply(std::span<const float> x) const;
  /// (J·x, J·y) for x and y of n entries, the sums of `apply` on each: from the stored
  /// entries in one walk over them where both may be formed so.
  std::pair<PooledVector, PooledVector> apply_to_both(std::span<const float> x, std::span<const float> y) const;
  /// Jᵀ·λ (n entries) for λ of one entry per row.
  PooledVector transpose_apply(std::span<const float> lambda) const;

private:
  /// Writes J (rows × J.num_cols(), zeros off the stored pattern) and Jᵀ unless written: at
  /// once for rows the kernel-order products cannot take, else on a product's first need.
  void expand() const;
  /// Whether J·x (`transposed` false) or Jᵀ·x may be formed from the stored entries with the
  /// sums of `mul_mat_vec`: its matrix neither a single row (a dot product in Eigen) nor of
  /// 128 columns or more (summed in blocks of columns), and x finite.
  bool vector_product_from_entries(std::span<const float> x, bool transposed) const;

  DenseArena& arena_;
  algebra_sparse::csm::CsrMatrixView<float> J_;
  std::uint64_t count_;
  std::uint64_t dim_;
  /// With `from_entries` (or no rows): the checked entries the products go through.
  std::optional<sparse::SweepRows> entries_;
  /// Otherwise: the rows when the products may be formed from their entries (checked once).
  std::optional<KernelOrderRows> kernel_rows_;
  /// Otherwise: the storage of J and Jᵀ, written when `expanded_`.
  mutable std::optional<PooledMatrix> dense_;
  mutable std::optional<PooledMatrix> transpose_;
  mutable bool expanded_ = false;
};

}  // namespace tarvensim_core::algorithm::impulse_method::solver::dense
