#pragma once

// The rows of one island's Jacobian checked once for a solve, so that the walks every
// Newton iteration repeats over them (J·v, J·d, g −= f·J_k) index without a check or a
// call per entry.

#include <cstdint>
#include <span>

#include "algebra_sparse/csm.hpp"
#include "algebra_sparse/csv.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton {

/// A CSR matrix whose every row range and column index was checked at construction
/// (faulting as `CsrMatrixView::row` and `CsVecView::dot` do on a bad one).
class CheckedRows {
public:
  explicit CheckedRows(const algebra_sparse::csm::CsrMatrixView<float>& J);

  std::uint64_t num_rows() const { return rows_; }

  /// Every stored value is finite: a row times 0 is then a row of zeros.
  bool finite_values() const { return finite_values_; }

  /// Row i < `num_rows()` as a sparse vector.
  algebra_sparse::csv::CsVecView<float> row(std::uint64_t i) const {
    const std::uint64_t start = offsets_[i];
    const std::uint64_t count = offsets_[i + 1] - start;
    return {{columns_ + start, count}, {values_ + start, count}, cols_};
  }

  /// J_i·x for i < `num_rows()`, summed from 0 in stored order as `CsVecView::dot`;
  /// x holds at least the matrix's columns.
  float dot(std::uint64_t i, std::span<const float> x) const {
    check_length(x.size());
    float sum = 0.0f;
    for (std::uint64_t k = offsets_[i]; k < offsets_[i + 1]; ++k) sum += values_[k] * x[columns_[k]];
    return sum;
  }

  /// g −= f·J_i for i < `num_rows()`; g holds at least the matrix's columns.
  void subtract_scaled(std::uint64_t i, float f, std::span<float> g) const {
    check_length(g.size());
    for (std::uint64_t k = offsets_[i]; k < offsets_[i + 1]; ++k) g[columns_[k]] -= f * values_[k];
  }

private:
  void check_length(std::uint64_t length) const {
    if (length < cols_) length_fault(length);
  }
  [[noreturn]] void length_fault(std::uint64_t length) const;

  const std::uint64_t* offsets_;
  const std::uint64_t* columns_;
  const float* values_;
  std::uint64_t rows_;
  std::uint64_t cols_;
  bool finite_values_ = true;
};

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton
