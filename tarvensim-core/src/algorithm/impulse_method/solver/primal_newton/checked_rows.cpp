#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/checked_rows.hpp"

#include <fmt/format.h>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/float_ops.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton {

namespace {

const std::uint64_t* offsets_of(const algebra_sparse::csm::CsrMatrixView<float>& J) {
  // A matrix of no rows may have no offsets at all; it is then walked by no loop.
  static constexpr std::uint64_t kNoRows[1] = {0};
  return J.row_offsets.empty() ? kNoRows : J.row_offsets.data();
}

}  // namespace

CheckedRows::CheckedRows(const algebra_sparse::csm::CsrMatrixView<float>& J)
    : offsets_(offsets_of(J)),
      columns_(J.col_indices.data()),
      values_(J.values.data()),
      rows_(J.nrows()),
      cols_(J.ncols) {
  for (std::uint64_t i = 0; i < rows_; ++i) {
    const algebra_sparse::csv::CsVecView<float> row = J.row(i);
    for (const std::uint64_t c : row.indices)
      if (c >= cols_) tarven_utils::fault("Matrix index out of bounds.");
    finite_values_ = finite_values_ && tarven_utils::all_finite(row.values);
  }
}

void CheckedRows::length_fault(std::uint64_t length) const {
  tarven_utils::fault(fmt::format("index out of bounds: the len is {} but the index is {}", length, cols_ - 1));
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton
