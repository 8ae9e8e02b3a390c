#pragma once

// Products of a block-diagonal matrix with dense vectors and matrices, and of a dense matrix
// with a vector.

#include <span>
#include <type_traits>

#include "algebra_sparse/dense.hpp"
#include "algebra_sparse/diagonal.hpp"

namespace algebra_sparse::ops {

/// y ← B·x, block by block: y[p … p+d−1] = Σ_j x[p+j]·(column j of the block), accumulated
/// column after column. Positions are accumulated from the block sizes, so the blocks must be
/// packed. x and y must have n = B.nrows() entries (equality assertion); a block's values
/// must lie inside B's values and its rows inside n ("Matrix slicing out of bounds.").
template <class T>
void mul_bd_vec(const diagonal::DiagonalBlockMatrixView<T>& b, std::type_identity_t<std::span<const T>> x,
                std::type_identity_t<std::span<T>> y);

/// y ← A·x with, bit for bit, the sums of Eigen's `y.noalias() = A * x` for a column-major A
/// with any column stride: below 128 columns Eigen's matrix–vector kernel makes each entry
/// Σ_j A(i, j)·x_j in column order from +0, which for at least 8 rows is formed here in
/// 256-bit vectors where the processor has AVX2; any other shape goes through Eigen. x must
/// have A.cols() entries and y A.rows() (equality assertions).
void mul_mat_vec(DMatrixView<float> a, std::span<const float> x, std::span<float> y);

/// B·x as a new vector of n entries (zero-filled, then mul_bd_vec); x's storage is released.
template <class T>
DVector<T> bd_mul_vec(const diagonal::DiagonalBlockMatrixView<T>& b, DVector<T> x);

/// B·M as a new n × m matrix, M being n × m with any column stride; rows outside every block
/// stay 0. A block that ends beyond n or beyond M's rows faults "Matrix slicing out of bounds.".
template <class T>
DMatrix<T> bd_mul_mat(const diagonal::DiagonalBlockMatrixView<T>& b, std::type_identity_t<DMatrixView<T>> m);

/// out ← B·M as `bd_mul_mat` computes it, into an n × m matrix the caller owns: every row is
/// written, rows outside every block with 0.
template <class T>
void mul_bd_mat(const diagonal::DiagonalBlockMatrixView<T>& b, std::type_identity_t<DMatrixView<T>> m,
                std::type_identity_t<DMatrixViewMut<T>> out);

extern template void mul_bd_vec<float>(const diagonal::DiagonalBlockMatrixView<float>&, std::span<const float>,
                                       std::span<float>);
extern template DVector<float> bd_mul_vec<float>(const diagonal::DiagonalBlockMatrixView<float>&, DVector<float>);
extern template DMatrix<float> bd_mul_mat<float>(const diagonal::DiagonalBlockMatrixView<float>&,
                                                 DMatrixView<float>);
extern template void mul_bd_mat<float>(const diagonal::DiagonalBlockMatrixView<float>&, DMatrixView<float>,
                                       DMatrixViewMut<float>);

}  // namespace algebra_sparse::ops
