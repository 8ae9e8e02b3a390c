#pragma once

// Any number of sparse vectors in one shared set of arrays, each with its own dimension.

#include <cmath>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "algebra_sparse/csv.hpp"
#include "tarven_utils/index_check.hpp"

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
  ///
  /// Inline, with the fault out of line: returned from a call, the view went through memory
  /// in 8-byte stores that the caller's 16-byte loads could not take their bytes from.
  csv::CsVecView<T> get(std::uint64_t k) const {
    tarven_utils::checked_index(k, ranges.size());
    tarven_utils::checked_index(k, dims.size());
    const CsVecRange& range = ranges[k];
    check_span(range.index_start, range.count, indices.size());
    check_span(range.value_start, range.count, values.size());
    return {indices.subspan(range.index_start, range.count), values.subspan(range.value_start, range.count), dims[k]};
  }

  /// (vectors [0, mid), vectors [mid, len)); faults "mid > len" when mid exceeds len().
  std::pair<CsVecSetView, CsVecSetView> split_at(std::uint64_t mid) const;

private:
  /// [start, start + count) must lie in an array of `len` elements.
  static void check_span(std::uint64_t start, std::uint64_t count, std::uint64_t len) {
    if (start > len || count > len - start) range_outside_arrays(start + count, len);
  }
  /// "range end index {end} out of range for slice of length {len}".
  [[noreturn]] static void range_outside_arrays(std::uint64_t end, std::uint64_t len);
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

  /// Appends the vector of dimension `dim` whose entries are entry(0) … entry(count − 1),
  /// each an (index, value) pair: the builder's pushes with their checks and faults, in
  /// the same order, and its close. One loop without a builder object, whose state
  /// the compiler keeps in registers (a set takes one per damper of a step). When a
  /// push or `entry` faults, the entries before it stay in the arrays unrecorded.
  template <class Entry>
  void push_vector(std::uint64_t dim, T zero_threshold, std::uint64_t count, Entry&& entry);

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
///
/// Inline, with the faults and the growth out of line: the island assembly opens one per
/// damper of a step, most with one or two entries.
template <class T>
class CsVecSetBuilder {
public:
  CsVecSetBuilder(CsVecSet<T>& set, std::uint64_t dim, T zero_threshold)
      : set_(set), index_start_(set.indices.size()), value_start_(set.values.size()), dim_(dim),
        zero_threshold_(zero_threshold) {
    // Closing must not throw: make room for the two records it may append.
    if (set_.ranges.size() == set_.ranges.capacity() || set_.dims.size() == set_.dims.capacity()) make_room(set_);
  }
  ~CsVecSetBuilder() {
    if (entry_count_ == 0) return;
    set_.ranges.push_back(CsVecRange{index_start_, value_start_, entry_count_});
    set_.dims.push_back(dim_);
  }
  CsVecSetBuilder(const CsVecSetBuilder&) = delete;
  CsVecSetBuilder& operator=(const CsVecSetBuilder&) = delete;

  /// Appends (index, value). Faults, checked in this order:
  /// "Cannot push zero value to sparse vector" (|value| not above the threshold, or NaN),
  /// "Sparse vector indices must be in ascending order, got {index} after {previous}",
  /// "Index {index} out of bounds for vector with dim {dim}".
  void push(std::uint64_t index, T value) {
    check_entry(index, value, entry_count_ > 0 ? &set_.indices.back() : nullptr, dim_, zero_threshold_);
    set_.indices.push_back(index);
    set_.values.push_back(value);
    ++entry_count_;
  }

  std::uint64_t entry_count() const { return entry_count_; }

private:
  friend struct CsVecSet<T>;

  /// The faults of `push` for (index, value) in a vector of dimension `dim`, in their order;
  /// `previous` is the vector's last index so far, null for its first entry.
  [[gnu::always_inline]] static void check_entry(std::uint64_t index, T value, const std::uint64_t* previous,
                                                 std::uint64_t dim, T zero_threshold) {
    if (!(std::abs(value) > zero_threshold)) zero_value_pushed();
    if (previous != nullptr && *previous >= index) descending_index_pushed(index, *previous);
    if (index >= dim) index_out_of_bounds(index, dim);
  }

  /// Grows the range and dimension arrays geometrically so that closing cannot allocate.
  static void make_room(CsVecSet<T>& set);
  /// The faults of `check_entry`, formatted out of line.
  [[noreturn]] static void zero_value_pushed();
  [[noreturn]] static void descending_index_pushed(std::uint64_t index, std::uint64_t previous);
  [[noreturn]] static void index_out_of_bounds(std::uint64_t index, std::uint64_t dim);

  CsVecSet<T>& set_;
  std::uint64_t index_start_;
  std::uint64_t value_start_;
  std::uint64_t dim_;
  std::uint64_t entry_count_ = 0;
  T zero_threshold_;
};

template <class T>
template <class Entry>
void CsVecSet<T>::push_vector(std::uint64_t dim, T zero_threshold, std::uint64_t count, Entry&& entry) {
  if (count == 0) return;
  const std::uint64_t index_start = indices.size();
  const std::uint64_t value_start = values.size();
  std::uint64_t previous = 0;
  for (std::uint64_t e = 0; e < count; ++e) {
    const auto [index, value] = entry(e);
    CsVecSetBuilder<T>::check_entry(index, value, e > 0 ? &previous : nullptr, dim, zero_threshold);
    indices.push_back(index);
    values.push_back(value);
    previous = index;
  }
  ranges.push_back(CsVecRange{index_start, value_start, count});
  dims.push_back(dim);
}

extern template struct CsVecSetView<float>;
extern template class CsVecSetBuilder<float>;

}  // namespace algebra_sparse::csv_set
