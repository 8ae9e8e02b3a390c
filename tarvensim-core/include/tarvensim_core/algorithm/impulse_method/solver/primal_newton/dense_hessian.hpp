#pragma once

// Contributions of rows to a dense Hessian H (n×n, column-major);
// only entries with row ≥ column are written.

#include <cstdint>
#include <span>

#include "algebra_sparse/csv.hpp"
#include "algebra_sparse/dense.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton {

/// H += w·uᵀu over the lower triangle for the sparse row u; w = ±0 adds nothing.
void add_rank_one(algebra_sparse::DMatrix<float>& H, const algebra_sparse::csv::CsVecView<float>& row, float w);

/// g −= f·u, then H += w·uᵀu as `add_rank_one`.
void add_row_force_and_rank_one(std::span<float> g, algebra_sparse::DMatrix<float>& H,
                                const algebra_sparse::csv::CsVecView<float>& row, float f, float w);

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton
