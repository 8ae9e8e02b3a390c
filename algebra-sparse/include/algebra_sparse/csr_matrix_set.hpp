#pragma once

// Any number of CSR matrices in one shared set of arrays, matrix after matrix, each matrix's
// row offsets counted from its own first entry (so every run of offsets starts with 0).

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "algebra_sparse/csm.hpp"
#include "algebra_sparse/csv.hpp"

namespace algebra_sparse::csr_matrix_set {

/// Where matrix k lives in the shared arrays.
struct CsrRange {
  std::uint64_t entry_start = 0;
  std::uint64_t entry_count = 0;
  std::uint64_t row_offset_start = 0;
  std::uint64_t row_offset_count = 0;

  bool operator==(const CsrRange&) const = default;
};

/// A set borrowed for reading; split by matrix index for parallel work (both halves keep
/// the whole entry and row-offset arrays, only column counts and ranges are divided).
template <class T>
struct CsrMatrixSetView {
  std::span<const std::uint64_t> col_indices;
  std::span<const T> values;
  std::span<const std::uint64_t> row_offsets;
  std::span<const std::uint64_t> col_counts;
  std::span<const CsrRange> ranges;

  std::uint64_t len() const { return ranges.size(); }

  /// Matrix k. Faults when k is not a matrix of the view or its ranges leave the arrays.
  csm::CsrMatrixView<T> view(std::uint64_t k) const;

  /// (matrices [0, mid), matrices [mid, len)); faults "mid > len" when mid exceeds len().
  std::pair<CsrMatrixSetView, CsrMatrixSetView> split_at(std::uint64_t mid) const;
};

template <class T>
class CsrMatrixBuilder;

template <class T>
struct CsrMatrixSet {
  std::vector<std::uint64_t> col_indices;
  std::vector<T> values;
  std::vector<std::uint64_t> row_offsets;
  std::vector<std::uint64_t> col_counts;
  std::vector<CsrRange> ranges;

  /// Opens the next matrix: records where it starts and appends its leading row offset 0.
  /// Only one builder may be open on a set at a time.
  CsrMatrixBuilder<T> builder(std::uint64_t ncols, T zero_threshold) {
    return CsrMatrixBuilder<T>(*this, ncols, zero_threshold);
  }

  CsrMatrixSetView<T> as_view() const { return {col_indices, values, row_offsets, col_counts, ranges}; }

  /// Matrix k (see CsrMatrixSetView::view).
  csm::CsrMatrixView<T> view(std::uint64_t k) const { return as_view().view(k); }

  std::uint64_t len() const { return ranges.size(); }

  /// Empties all five arrays, capacity kept.
  void clear() {
    col_indices.clear();
    values.clear();
    row_offsets.clear();
    col_counts.clear();
    ranges.clear();
  }
};

/// Builds the next matrix of a set. Closing it (its destructor) appends the column count and
/// the matrix's range record {entry start, entries written, row-offset start, offsets written}.
template <class T>
class CsrMatrixBuilder {
public:
  CsrMatrixBuilder(CsrMatrixSet<T>& set, std::uint64_t ncols, T zero_threshold);
  ~CsrMatrixBuilder();
  CsrMatrixBuilder(const CsrMatrixBuilder&) = delete;
  CsrMatrixBuilder& operator=(const CsrMatrixBuilder&) = delete;

  /// Builder of the next row; its offsets count from this matrix's first entry.
  csv::CsVecBuilder<T> row() {
    return csv::CsVecBuilder<T>(set_.col_indices, set_.row_offsets, set_.values, entry_start_, zero_threshold_);
  }

  /// Position of this matrix's first entry in the set's entry arrays. A writer that keeps an
  /// empty row appends set.values.size() − entry_start() to the row offsets itself.
  std::uint64_t entry_start() const { return entry_start_; }

private:
  CsrMatrixSet<T>& set_;
  std::uint64_t entry_start_;
  std::uint64_t row_offset_start_;
  std::uint64_t ncols_;
  T zero_threshold_;
};

extern template struct CsrMatrixSetView<float>;
extern template class CsrMatrixBuilder<float>;

}  // namespace algebra_sparse::csr_matrix_set
