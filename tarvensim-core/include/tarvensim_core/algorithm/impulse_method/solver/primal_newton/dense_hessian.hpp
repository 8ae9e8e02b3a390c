#pragma once

// Contributions of rows and contacts to a dense Hessian H (n×n, column-major);
// only entries with row ≥ column are written.

#include <cstdint>
#include <span>
#include <vector>

#include "algebra_sparse/csv.hpp"
#include "algebra_sparse/dense.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/constraint_model.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton {

/// Scratch of one contact's coupled block: its rows gathered by column, the
/// block times those columns, the touched columns and one mark per column (all
/// marks false between uses).
struct ContactHessianScratch {
  algebra_sparse::DMatrix<float> rows;
  algebra_sparse::DMatrix<float> block_rows;
  std::vector<std::uint64_t> touched;
  std::vector<bool> marks;

  /// Zeroed scratch for n columns.
  explicit ContactHessianScratch(std::uint64_t n = 0);
};

/// H += w·uᵀu over the lower triangle for the sparse row u; w = ±0 adds nothing.
void add_rank_one(algebra_sparse::DMatrix<float>& H, const algebra_sparse::csv::CsVecView<float>& row, float w);

/// g −= f·u, then H += w·uᵀu as `add_rank_one`.
void add_row_force_and_rank_one(std::span<float> g, algebra_sparse::DMatrix<float>& H,
                                const algebra_sparse::csv::CsVecView<float>& row, float f, float w);

/// H += J_cᵀ·B·J_c over the columns the contact's d rows touch, B the leading d×d
/// part of the row-major 6×6 `block`.
void add_dense_contact_block_hessian(algebra_sparse::DMatrix<float>& H,
                                     const constraint::UnilateralConstraintsView& uni, std::uint64_t normal_row,
                                     const ContactTangents& group, std::span<const float> block,
                                     ContactHessianScratch& scratch);

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton
