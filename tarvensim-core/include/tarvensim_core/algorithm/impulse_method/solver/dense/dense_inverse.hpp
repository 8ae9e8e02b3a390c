#pragma once

#include <optional>

#include "algebra_sparse/dense.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::dense {

/// The inverse of a square matrix, or none when it is singular: 1×1 by the
/// reciprocal, 2×2 to 4×4 by cofactors (singular when the determinant is exactly
/// zero), larger by Gauss–Jordan elimination (LU) with partial pivoting
/// (singular when a pivot is exactly zero).
std::optional<algebra_sparse::DMatrix<float>> try_inverse(const algebra_sparse::DMatrix<float>& m);

/// `try_inverse` written into `inverse` (n × n, like m) without allocating:
/// `work` (n × n) holds the elimination of a matrix larger than 4×4. False, with
/// `inverse` undefined, when m is singular.
bool try_inverse_into(algebra_sparse::DMatrixView<float> m, algebra_sparse::DMatrixViewMut<float> inverse,
                      algebra_sparse::DMatrixViewMut<float> work);

}  // namespace tarvensim_core::algorithm::impulse_method::solver::dense
