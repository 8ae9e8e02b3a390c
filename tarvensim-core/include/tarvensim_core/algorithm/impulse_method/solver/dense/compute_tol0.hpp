#pragma once

#include <span>

#include "algebra_sparse/dense.hpp"
#include "tarven_utils/wide_vectors.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::dense {

/// Per-row tolerance scaled by the row's largest coupling: for every column i of
/// the square matrix W, m_i = max_j |W(j, i)| (from 0, NaN entries ignored) and
/// out[i] = tolerance/m_i. W is symmetric wherever it is used, so the column
/// maximum is the row maximum. A zero column gives an infinite tolerance. W must
/// be square and `out` have one entry per row (equality assertions). `wide` scans the
/// columns in 256-bit vectors (AVX2, which the processor must have), to the same values.
void compute_tol0(algebra_sparse::DMatrixView<float> W, std::span<float> out, float tolerance,
                  bool wide = tarven_utils::has_wide_vectors());

}  // namespace tarvensim_core::algorithm::impulse_method::solver::dense
