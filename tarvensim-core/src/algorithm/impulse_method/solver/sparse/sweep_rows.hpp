#pragma once

// Sparse rows as the Gauss–Seidel sweeps read them: a sweep visits every row once per
// iteration, so the row ranges and column indices are checked once, when the rows are
// taken, and the sweeps index the raw arrays without checks.

#include <cstdint>
#include <span>

#include "algebra_sparse/csm.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/sparse/impulse_response_cache.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::sparse {

/// Compressed rows (offsets, ascending column indices, values) whose columns index a
/// vector of `dim` entries.
class SweepRows {
public:
  /// Faults "Matrix index out of bounds." when a row range leaves the entry arrays or
  /// a column is not below `dim`.
  SweepRows(std::span<const std::uint64_t> offsets, std::span<const std::uint64_t> indices,
            std::span<const float> values, std::uint64_t dim)
      : offsets_(offsets.data()), indices_(indices.data()), values_(values.data()) {
    std::uint64_t previous = offsets.empty() ? 0 : offsets.front();
    for (const std::uint64_t end : offsets) {
      if (end < previous || end > indices.size() || end > values.size())
        tarven_utils::fault("Matrix index out of bounds.");
      previous = end;
    }
    for (const std::uint64_t column : indices.first(offsets.empty() ? 0 : offsets.back()))
      if (column >= dim) tarven_utils::fault("Matrix index out of bounds.");
  }

  static SweepRows of(const algebra_sparse::csm::CsrMatrixView<float>& matrix, std::uint64_t dim) {
    return {matrix.row_offsets, matrix.col_indices, matrix.values, dim};
  }

  static SweepRows of(const ImpulseResponseCache& cache, std::uint64_t dim) {
    return {cache.row_offsets, cache.indices, cache.values, dim};
  }

  /// Σ values[k]·x[column k] of row i in stored order from 0, one multiply and one add
  /// per entry (the sum CsVecView::dot forms).
  float dot(std::uint64_t i, const float* x) const {
    float sum = 0.0f;
    for (std::uint64_t k = offsets_[i]; k < offsets_[i + 1]; ++k) sum += values_[k] * x[indices_[k]];
    return sum;
  }

  /// f(column, value) for each entry of row i, in stored order.
  template <class F>
  void for_each_entry(std::uint64_t i, F&& f) const {
    for (std::uint64_t k = offsets_[i]; k < offsets_[i + 1]; ++k) f(indices_[k], values_[k]);
  }

  /// x += delta·(row i), entry by entry (as ImpulseResponseCache::add_row_to).
  void add_to(std::uint64_t i, float delta, float* x) const {
    for (std::uint64_t k = offsets_[i]; k < offsets_[i + 1]; ++k) x[indices_[k]] += delta * values_[k];
  }

private:
  const std::uint64_t* offsets_;
  const std::uint64_t* indices_;
  const float* values_;
};

}  // namespace tarvensim_core::algorithm::impulse_method::solver::sparse
