#pragma once

// Any number of sparse vectors in one shared set of arrays, each with its own dimension.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "algebra_sparse/csv.hpp"

namespace algebra_sparse::csv_set {

/// Where vector k lives in the shared arrays.
struct CsVecRange {
  std::uint64_t index_start = 0;
  std::uint64_t value_start = 0;
  std::uint64_t count = 0;

  bool operator==(const CsVecRange&) const = default;
};

/// A set borrowed for reading, splittable by vector index.
template <class T>
struct CsVecSetView {
  std::span<const std::uint64_t> indices;
  std::span<const T> values;
  std::span<const std::uint64_t> dims;
  std::span<const CsVecRange> ranges;

  std::uint64_t len() const { return ranges.size(); }

  /// Vector k with its dimension. Faults when k is not a vector of the view or its range
  /// leaves the arrays.
  csv::CsVecView<T> get(std::uint64_t k) const;

  /// (vectors [0, mid), vectors [mid, len)); faults "mid > len" when mid exceeds len().
  std::pair<CsVecSetView, CsVecSetView> split_at(std::uint64_t mid) const;
};

template <class T>
class CsVecSetBuilder;

template <class T>
struct CsVecSet {
  std::vector<std::uint64_t> indices;
  std::vector<T> values;
  std::vector<std::uint64_t> dims;
  std::vector<CsVecRange> ranges;

  /// Opens the next vector, of dimension `dim`.
  CsVecSetBuilder<T> builder(std::uint64_t dim, T zero_threshold) {
    return CsVecSetBuilder<T>(*this, dim, zero_threshold);
  }

  CsVecSetView<T> as_view() const { return {indices, values, dims, ranges}; }

  /// Vector k (see CsVecSetView::get).
  csv::CsVecView<T> get(std::uint64_t k) const { return as_view().get(k); }

  std::uint64_t len() const { return ranges.size(); }

  /// Empties all four arrays, capacity kept.
  void clear() {
    indices.clear();
    values.clear();
    dims.clear();
    ranges.clear();
  }
};

/// Builds the next vector of a set. Closing it (its destructor) records the range and the
/// dimension, but only when an entry was pushed: a vector without entries is not recorded.
template <class T>
class CsVecSetBuilder {
public:
  CsVecSetBuilder(CsVecSet<T>& set, std::uint64_t dim, T zero_threshold);
  ~CsVecSetBuilder();
  CsVecSetBuilder(const CsVecSetBuilder&) = delete;
  CsVecSetBuilder& operator=(const CsVecSetBuilder&) = delete;

  /// Appends (index, value). Faults, checked in this order:
  /// "Cannot push zero value to sparse vector" (|value| not above the threshold, or NaN),
  /// "Sparse vector indices must be in ascending order, got {index} after {previous}",
  /// "Index {index} out of bounds for vector with dim {dim}".
  void push(std::uint64_t index, T value);

  std::uint64_t entry_count() const { return entry_count_; }

private:
  CsVecSet<T>& set_;
  std::uint64_t index_start_;
  std::uint64_t value_start_;
  std::uint64_t dim_;
  std::uint64_t entry_count_ = 0;
  T zero_threshold_;
};

extern template struct CsVecSetView<float>;
extern template class CsVecSetBuilder<float>;

}  // namespace algebra_sparse::csv_set
