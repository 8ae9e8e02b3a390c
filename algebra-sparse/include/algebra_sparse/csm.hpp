#pragma once

// Compressed sparse row (CSR) matrices: a borrowed view and an owned matrix built row by row.
//
// A matrix of r rows has r + 1 row offsets, the first 0, never decreasing; row i holds the
// entries at positions offsets[i] … offsets[i+1] − 1 of the parallel column-index and value
// arrays, columns strictly ascending, no stored zeros.

#include <cstdint>
#include <span>
#include <vector>

#include "algebra_sparse/csv.hpp"
#include "algebra_sparse/dense.hpp"

namespace algebra_sparse::csm {

/// One CSR matrix, borrowed. The row count is row_offsets.size() − 1.
template <class T>
struct CsrMatrixView {
  std::span<const std::uint64_t> row_offsets;
  std::span<const std::uint64_t> col_indices;
  std::span<const T> values;
  std::uint64_t ncols = 0;

  std::uint64_t nrows() const { return row_offsets.empty() ? 0 : row_offsets.size() - 1; }
  std::uint64_t num_cols() const { return ncols; }

  /// Row i as a sparse vector of dimension ncols. Faults when i is not a row or its offsets
  /// leave the entry arrays.
  csv::CsVecView<T> row(std::uint64_t i) const;

  /// The dense rows × ncols matrix; entries off the stored pattern are 0. Faults when a row
  /// range leaves the entry arrays, and with "Matrix index out of bounds." for a column ≥ ncols.
  DMatrix<T> to_dense() const;

  /// The same dense matrix written into `out`, which must be rows × ncols (equality assertion).
  void to_dense_into(DMatrixViewMut<T> out) const;
};

/// One owned CSR matrix; starts (and is cleared to) zero rows, row offsets [0].
template <class T>
struct CsrMatrix {
  std::vector<std::uint64_t> col_indices;
  std::vector<std::uint64_t> row_offsets{0};
  std::vector<T> values;

  /// Builder of the next row (base 0).
  csv::CsVecBuilder<T> row(T zero_threshold) {
    return csv::CsVecBuilder<T>(col_indices, row_offsets, values, 0, zero_threshold);
  }

  CsrMatrixView<T> view(std::uint64_t ncols) const { return {row_offsets, col_indices, values, ncols}; }

  /// Back to zero rows, capacity kept.
  void clear() {
    col_indices.clear();
    values.clear();
    row_offsets.assign(1, 0);
  }
};

extern template struct CsrMatrixView<float>;

}  // namespace algebra_sparse::csm
