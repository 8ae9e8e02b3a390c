#pragma once

// Compressed sparse vectors: a borrowed view (ascending indices, parallel values) and the
// builder that appends one row at the end of borrowed compressed-row arrays.

#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

namespace algebra_sparse::csv {

/// One sparse vector, borrowed. `dim` is the vector's dimension (the column count for a
/// matrix row); every index is below it.
template <class T>
struct CsVecView {
  std::span<const std::uint64_t> indices;
  std::span<const T> values;
  std::uint64_t dim = 0;

  std::uint64_t nnz() const { return indices.size(); }

  /// Σ values[k]·x[indices[k]] in stored order, accumulated from 0 with one multiply and
  /// one add per entry. Faults "Matrix index out of bounds." for an index outside x.
  T dot(std::span<const T> x) const;
};

/// Writes one row at the end of an owner's compressed-row arrays.
///
/// The row's entries go to `col_indices`/`values`; closing the builder (its destructor, also
/// while an exception unwinds) appends the row end, values.size() − base, to `row_offsets`,
/// but only when the row received an entry: a row without entries does not exist.
template <class T>
class CsVecBuilder {
public:
  CsVecBuilder(std::vector<std::uint64_t>& col_indices, std::vector<std::uint64_t>& row_offsets,
               std::vector<T>& values, std::uint64_t base, T zero_threshold);
  ~CsVecBuilder();
  CsVecBuilder(const CsVecBuilder&) = delete;
  CsVecBuilder& operator=(const CsVecBuilder&) = delete;

  /// Appends (column, value). Faults "Cannot push zero value to Sparse Vec" when |value| is
  /// not above the zero threshold (NaN included) and "sparse element indices must be in
  /// ascending order" when the row already ends at a column ≥ `column`.
  /// Inline: island row writers push every Jacobian entry of a step through it.
  void push(std::uint64_t column, T value) {
    if (!(std::abs(value) > zero_threshold_)) zero_value_pushed();
    if (entry_count_ > 0 && col_indices_.back() >= column) descending_index_pushed();
    col_indices_.push_back(column);
    values_.push_back(value);
    ++entry_count_;
  }

  /// Entries pushed into this row so far.
  std::uint64_t entry_count() const { return entry_count_; }

private:
  /// The two faults of `push`, out of line.
  [[noreturn]] static void zero_value_pushed();
  [[noreturn]] static void descending_index_pushed();

  std::vector<std::uint64_t>& col_indices_;
  std::vector<std::uint64_t>& row_offsets_;
  std::vector<T>& values_;
  std::uint64_t base_;
  std::uint64_t entry_count_ = 0;
  T zero_threshold_;
};

extern template struct CsVecView<float>;
extern template class CsVecBuilder<float>;

}  // namespace algebra_sparse::csv
