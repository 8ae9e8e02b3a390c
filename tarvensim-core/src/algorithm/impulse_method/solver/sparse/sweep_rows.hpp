#pragma once

// Sparse rows as the Gauss–Seidel sweeps read them: a sweep visits every row once per
// iteration, so the row ranges and column indices are checked once, when the rows are
// taken, and the sweeps index the raw arrays without checks.

#include <cstdint>
#include <span>

#include "algebra_sparse/csm.hpp"
#include "tarven_utils/fault.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::sparse {

/// Σ values[k]·x[indices[k]] over k in [begin, end), in order from +0: one multiply and
/// one add per entry (the sum CsVecView::dot forms). Four entries per pass, their
/// products added in order: the same sum with a quarter of the loop's bookkeeping (a
/// contact row between two free bodies has twelve entries).
[[gnu::always_inline]] inline float entries_dot(const std::uint64_t* indices, const float* values, std::uint64_t begin,
                                                std::uint64_t end, const float* x) {
  float sum = 0.0f;
  std::uint64_t k = begin;
  for (; k + 4 <= end; k += 4) {
    const float p0 = values[k] * x[indices[k]];
    const float p1 = values[k + 1] * x[indices[k + 1]];
    const float p2 = values[k + 2] * x[indices[k + 2]];
    const float p3 = values[k + 3] * x[indices[k + 3]];
    sum = sum + p0 + p1 + p2 + p3;
  }
  for (; k < end; ++k) sum += values[k] * x[indices[k]];
  return sum;
}

/// Σ values[k]·x[indices[k]] over k in [begin, end) as four partial sums, entry k into sum
/// k mod 4 (each from +0), then (s₀ + s₁) + (s₂ + s₃). A Gauss–Seidel row's sum waits for the
/// velocity the row before moved: in partial sums it waits on ⌈n/4⌉ + 2 additions, not n.
[[gnu::always_inline]] inline float entries_dot_in_partial_sums(const std::uint64_t* indices, const float* values,
                                                                std::uint64_t begin, std::uint64_t end,
                                                                const float* x) {
  float s0 = 0.0f;
  float s1 = 0.0f;
  float s2 = 0.0f;
  float s3 = 0.0f;
  std::uint64_t k = begin;
  for (; k + 4 <= end; k += 4) {
    s0 += values[k] * x[indices[k]];
    s1 += values[k + 1] * x[indices[k + 1]];
    s2 += values[k + 2] * x[indices[k + 2]];
    s3 += values[k + 3] * x[indices[k + 3]];
  }
  if (k < end) s0 += values[k] * x[indices[k]];
  if (k + 1 < end) s1 += values[k + 1] * x[indices[k + 1]];
  if (k + 2 < end) s2 += values[k + 2] * x[indices[k + 2]];
  return (s0 + s1) + (s2 + s3);
}

/// x[indices[k]] += delta·values[k] over k in [begin, end), entry by entry (as
/// ImpulseResponseCache::add_row_to), four entries per pass.
[[gnu::always_inline]] inline void add_entries(const std::uint64_t* indices, const float* values, std::uint64_t begin,
                                               std::uint64_t end, float delta, float* x) {
  std::uint64_t k = begin;
  for (; k + 4 <= end; k += 4) {
    x[indices[k]] += delta * values[k];
    x[indices[k + 1]] += delta * values[k + 1];
    x[indices[k + 2]] += delta * values[k + 2];
    x[indices[k + 3]] += delta * values[k + 3];
  }
  for (; k < end; ++k) x[indices[k]] += delta * values[k];
}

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

  /// Σ values[k]·x[column k] of row i in stored order from 0 (`entries_dot`).
  float dot(std::uint64_t i, const float* x) const {
    return entries_dot(indices_, values_, offsets_[i], offsets_[i + 1], x);
  }

  /// Σ values[k]·x[column k] of row i in four partial sums (`entries_dot_in_partial_sums`).
  float dot_in_partial_sums(std::uint64_t i, const float* x) const {
    return entries_dot_in_partial_sums(indices_, values_, offsets_[i], offsets_[i + 1], x);
  }

  /// f(column, value) for each entry of row i, in stored order.
  template <class F>
  void for_each_entry(std::uint64_t i, F&& f) const {
    for (std::uint64_t k = offsets_[i]; k < offsets_[i + 1]; ++k) f(indices_[k], values_[k]);
  }

  /// x += delta·(row i), entry by entry (`add_entries`).
  [[gnu::always_inline]] void add_to(std::uint64_t i, float delta, float* x) const {
    add_entries(indices_, values_, offsets_[i], offsets_[i + 1], delta, x);
  }

private:
  const std::uint64_t* offsets_;
  const std::uint64_t* indices_;
  const float* values_;
};

}  // namespace tarvensim_core::algorithm::impulse_method::solver::sparse
