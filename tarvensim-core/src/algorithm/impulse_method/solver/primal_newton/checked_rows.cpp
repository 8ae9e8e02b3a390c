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
  // Every row's range within both arrays, faulting as `CsrMatrixView::row` does; the ranges
  // then follow one another, so the rows' entries are [offsets(0), offsets(rows)), checked
  // in one pass.
  for (std::uint64_t i = 0; i < rows_; ++i) {
    const std::uint64_t start = offsets_[i], stop = offsets_[i + 1];
    if (start > stop) tarven_utils::fault(fmt::format("slice index starts at {} but ends at {}", start, stop));
    for (const std::uint64_t length : {J.col_indices.size(), J.values.size()})
      if (stop > length)
        tarven_utils::fault(fmt::format("range end index {} out of range for slice of length {}", stop, length));
  }
  if (rows_ == 0) return;
  const std::uint64_t first = offsets_[0], end = offsets_[rows_];
  for (std::uint64_t k = first; k < end; ++k)
    if (columns_[k] >= cols_) tarven_utils::fault("Matrix index out of bounds.");
  finite_values_ = tarven_utils::all_finite(std::span<const float>(values_ + first, end - first));
}

void CheckedRows::length_fault(std::uint64_t length) const {
  tarven_utils::fault(fmt::format("index out of bounds: the len is {} but the index is {}", length, cols_ - 1));
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton
