#pragma once

#include <optional>

#include "algebra_sparse/dense.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::dense {

/// The inverse of a square matrix, or none when it is singular: 1×1 by the
/// reciprocal, 2×2 to 4×4 by cofactors (singular when the determinant is exactly
/// zero), larger by Gauss–Jordan elimination (LU) with partial pivoting
/// (singular when a pivot is exactly zero).
std::optional<algebra_sparse::DMatrix<float>> try_inverse(const algebra_sparse::DMatrix<float>& m);

}  // namespace tarvensim_core::algorithm::impulse_method::solver::dense
