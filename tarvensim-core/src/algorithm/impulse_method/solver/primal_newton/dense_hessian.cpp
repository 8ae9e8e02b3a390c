/*
 * Adds sparse constraint rows to a dense Hessian as w·JᵀJ, and optionally each row's force to the
 * gradient, writing one triangle only.
 */
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/dense_hessian.hpp"

#include "algorithm/impulse_method/check.hpp"
#include "algorithm/impulse_method/solver/primal_newton/eigen_index.hpp"
#include "tarven_utils/index_check.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton {

namespace {

using eigen_index::ix;

// Index c needs c + 1 columns. Only columns are compared, so H is taken to be square.
void check_columns(const algebra_sparse::DMatrix<float>& H, const algebra_sparse::csv::CsVecView<float>& row) {
  for (const std::uint64_t c : row.indices) check_len_at_least(static_cast<std::uint64_t>(H.cols()), c + 1);
}

}  // namespace

void add_rank_one(algebra_sparse::DMatrix<float>& H, const algebra_sparse::csv::CsVecView<float>& row, float w) {
  if (w == 0.0f) return;
  check_columns(H, row);
  for (std::uint64_t a = 0; a < row.nnz(); ++a) {
    const float wa = w * row.values[a];
    // Starting at b = a fills the lower triangle, provided the row's indices ascend: indices 2 and
    // 5 write (2,2), (5,2) and (5,5).
    for (std::uint64_t b = a; b < row.nnz(); ++b) H(ix(row.indices[b]), ix(row.indices[a])) += wa * row.values[b];
  }
}

void add_row_force_and_rank_one(std::span<float> g, algebra_sparse::DMatrix<float>& H,
                                const algebra_sparse::csv::CsVecView<float>& row, float f, float w) {
  for (std::uint64_t a = 0; a < row.nnz(); ++a) tarven_utils::at_checked(g, row.indices[a]) -= f * row.values[a];
  // A zero w leaves H alone, but the gradient has already taken the force.
  add_rank_one(H, row, w);
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton
