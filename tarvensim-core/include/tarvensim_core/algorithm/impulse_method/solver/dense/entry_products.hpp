#pragma once

// H⁻¹·Jᵀ and J·Y of a small island's rows J formed from J's stored entries, the products
// `RowProducts` takes where Eigen sums its products term by term: each sum runs over a row's
// entries in stored order. The entries must have been checked against the matrices (row
// ranges inside the entry arrays, columns below the DOFs: `sparse::SweepRows`); only the
// blocks of H⁻¹ are checked here.

#include "algebra_sparse/csm.hpp"
#include "algebra_sparse/dense.hpp"
#include "algebra_sparse/diagonal.hpp"
#include "tarven_utils/wide_vectors.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::dense {

/// Y(:, r) ← Y(:, r) + J(r, j)·H⁻¹(:, j) for the entries j of every row r in stored order, each
/// term over the block of DOF j as Eigen's `y += w·x` forms it (Y has J's columns as rows and
/// one column per row of J). Faults "Matrix index out of bounds." when a DOF lies outside the
/// block it is mapped to. `wide` forms the blocks of five to seven rows in 256-bit vectors
/// (AVX2, which the processor must have), to the same bits.
void entries_inverse_times_transpose(const algebra_sparse::diagonal::DiagonalBlockMatrixView<float>& inverse,
                                     const algebra_sparse::csm::CsrMatrixView<float>& J,
                                     algebra_sparse::DMatrixViewMut<float> Y,
                                     bool wide = tarven_utils::has_wide_vectors());

/// W = J·Y: W(r, c) = Σ J(r, j)·Y(j, c) over row r's entries j in stored order, from +0 (the sums
/// of `sparse::entries_dot`); W has J's rows and Y's columns.
void entries_times(const algebra_sparse::csm::CsrMatrixView<float>& J, algebra_sparse::DMatrixView<float> Y,
                   algebra_sparse::DMatrixViewMut<float> W);

}  // namespace tarvensim_core::algorithm::impulse_method::solver::dense
