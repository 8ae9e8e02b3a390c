#pragma once

// J·Y and B·Jᵀ for sparse rows J with the sums Eigen's blocked matrix-multiply kernel
// forms for J expanded to dense: each row of a contact's J touches the DOFs of one or two
// chains, so most of the dense kernel's terms are zeros. Skipping a term J(i, k)·Y(k, j)
// with J(i, k) = 0 is exact when Y(k, j) is finite: the term is ±0, and every partial sum
// starts at +0 and so is never −0 in round-to-nearest, so adding ±0 leaves it as it is.

#include <optional>

#include "algebra_sparse/csm.hpp"
#include "algebra_sparse/dense.hpp"
#include "algebra_sparse/diagonal.hpp"
#include "tarven_utils/wide_vectors.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::dense {

/// Rows J that the products below can form from their stored entries: every row's columns
/// ascend strictly and every stored value is finite (a sum of finite values may overflow: that
/// only turns a product down). Checked once for all the products with the same rows.
class KernelOrderRows {
public:
  /// The rows when they pass, else none. Faults "Matrix index out of bounds." when a row range
  /// leaves the entry arrays or a column is not below J.num_cols(). `wide` reads the columns
  /// in 256-bit vectors (AVX2, which the processor must have), to the same answer.
  static std::optional<KernelOrderRows> of(const algebra_sparse::csm::CsrMatrixView<float>& J,
                                           bool wide = tarven_utils::has_wide_vectors());

  /// `of`, writing every stored entry of J into `dense` (J.nrows() × J.num_cols(), zeros
  /// off the entries) and `transpose` (its transpose) in the same pass over the entries, so
  /// that the rows are checked and expanded at once; the entries are written whether the rows
  /// pass or not (before a fault, those of the rows checked so far). Sizes are equality
  /// assertions.
  static std::optional<KernelOrderRows> of_expanding(const algebra_sparse::csm::CsrMatrixView<float>& J,
                                                     algebra_sparse::DMatrixViewMut<float> dense,
                                                     algebra_sparse::DMatrixViewMut<float> transpose);

  const algebra_sparse::csm::CsrMatrixView<float>& rows() const { return rows_; }

private:
  explicit KernelOrderRows(const algebra_sparse::csm::CsrMatrixView<float>& J) : rows_(J) {}

  algebra_sparse::csm::CsrMatrixView<float> rows_;
};

/// Whether Eigen evaluates a product of `rows` × `depth` by `depth` × `cols` dynamic matrices
/// (into a new matrix) in its blocked kernel: not with plain loops (depth + rows + cols below
/// EIGEN_GEMM_TO_COEFFBASED_THRESHOLD), not as a matrix–vector product (one row or column),
/// and not for an empty depth.
bool uses_blocked_kernel(Eigen::Index rows, Eigen::Index depth, Eigen::Index cols);

/// The rows of the scratch `kernel_order_product` takes for `cols` columns of Y: cols
/// rounded up to a multiple of four (its columns: one per depth).
Eigen::Index kernel_order_scratch_rows(Eigen::Index cols);

/// W = J·Y from J's stored entries with, bit for bit, the sums of Eigen's `W = J_dense·Y`
/// (J_dense the rows expanded with zeros off the stored pattern; Y depth × cols, depth =
/// J.num_cols()), over `scratch` of `kernel_order_scratch_rows(cols)` × depth. Forms
/// nothing (W as it was) and returns false when that cannot be guaranteed: a shape Eigen
/// does not send to its blocked kernel (`uses_blocked_kernel`) or a non-finite entry of Y.
/// W must be J.nrows() × cols (equality assertions). `wide` sums in 256-bit vectors (AVX2,
/// which the processor must have), to the same bits.
bool kernel_order_product(const KernelOrderRows& J, algebra_sparse::DMatrixView<float> Y,
                          algebra_sparse::DMatrixViewMut<float> W, algebra_sparse::DMatrixViewMut<float> scratch,
                          bool wide = tarven_utils::has_wide_vectors());

/// out = B·Jᵀ for the block-diagonal B (n × n) and the rows J over n columns, from J's
/// stored entries with, bit for bit, the sums of Eigen's `out_b += B_b·J_bᵀ` onto zeros for
/// each block (rows and columns of the block; J_bᵀ dense). Forms nothing (out as it was) and
/// returns false when that cannot be guaranteed: J not over n columns, blocks that do not
/// follow one another from row 0 to n, a block below 4 rows or not in the blocked kernel, a cache blocking that splits
/// a block's depth or ends a panel inside a register block, or a non-finite entry of B. out
/// must be n × J.nrows() (equality assertions). `wide` as for `kernel_order_product`.
bool kernel_order_block_times_transpose(const algebra_sparse::diagonal::DiagonalBlockMatrixView<float>& blocks,
                                        const KernelOrderRows& J, algebra_sparse::DMatrixViewMut<float> out,
                                        bool wide = tarven_utils::has_wide_vectors());

}  // namespace tarvensim_core::algorithm::impulse_method::solver::dense
