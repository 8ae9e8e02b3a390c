#pragma once

#include <array>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <ranges>
#include <span>
#include <utility>
#include <vector>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarvensim_core/pipeline/constraints/force/force_params.hpp"

namespace tarvensim_core::pipeline::constraints::buffer {

/// One coefficient of a Jacobian row: the degree of freedom and its value.
struct JacobianEntry {
  std::uint64_t column = 0;
  float value = 0.0f;
};

/// A Jacobian source: any range of entries, in the order they go into the row.
template <class S>
concept JacobianSource =
    std::ranges::input_range<S> && std::convertible_to<std::ranges::range_reference_t<S>, JacobianEntry>;

/// The single entry (column, value): a row on one degree of freedom.
inline std::array<JacobianEntry, 1> single_entry(std::uint64_t column, float value) { return {{{column, value}}}; }

/// The entries (offset + k, slice[k]) for k in [first, end): a dense run of a
/// row written into a degree-of-freedom-indexed slice.
inline auto dense_segment(std::span<const float> slice, std::uint64_t first, std::uint64_t end, std::uint64_t offset) {
  return std::views::iota(first, end) | std::views::transform([slice, offset](std::uint64_t k) {
           return JacobianEntry{offset + k, slice[k]};
         });
}

/// The rows one kind of constraint plug-in contributes in a step: a compressed
/// sparse row matrix over the scene's degrees of freedom, with one parameter
/// record P and one warm-start impulse per row. Cleared, not freed, every step.
template <class P>
class GenericConstraintBuffer {
public:
  /// Entries whose magnitude is at or below this are dropped from a row.
  static constexpr float kEntryThreshold = 1e-4f;

  /// No rows; `ncols` columns.
  void reset(std::uint64_t columns) {
    col_indices.clear();
    row_offsets.assign(1, 0);
    values.clear();
    ncols = columns;
    params.clear();
    initial_impulses.clear();
  }

  std::uint64_t row_count() const { return row_offsets.size() - 1; }

  /// Columns and values of row r.
  std::span<const std::uint64_t> row_columns(std::uint64_t r) const {
    return std::span(col_indices).subspan(row_offsets[r], row_offsets[r + 1] - row_offsets[r]);
  }
  std::span<const float> row_values(std::uint64_t r) const {
    return std::span(values).subspan(row_offsets[r], row_offsets[r + 1] - row_offsets[r]);
  }

  /// Appends the row made of the source's entries of magnitude above 1e-4, in
  /// source order, with its parameters and warm-start impulse. Returns whether
  /// the row was added and the index it has (or would have had): a source whose
  /// every entry is dropped adds nothing. A friction row must name an earlier
  /// normal row ("assertion failed: friction.normal_jacobi_index < constraint_index").
  template <JacobianSource S>
  std::pair<bool, std::uint64_t> push(S&& source, const P& row_params, float initial_impulse) {
    const std::size_t first = values.size();
    for (const JacobianEntry entry : source) {
      if (std::fabs(entry.value) > kEntryThreshold) {
        col_indices.push_back(entry.column);
        values.push_back(entry.value);
      }
    }
    return close_row(first, row_params, initial_impulse);
  }

  /// `push` of the entries (columns[k], entry_values[k]), with the same row and faults,
  /// for a writer that holds its rows' columns and values in two arrays (one row
  /// source type, so that the appends inline once). `entry_values` holds
  /// columns.size() values.
  std::pair<bool, std::uint64_t> push_entries(std::span<const std::uint64_t> columns,
                                              std::span<const float> entry_values, const P& row_params,
                                              float initial_impulse) {
    const std::size_t first = values.size();
    const std::size_t n = columns.size();
    if (entry_values.size() != n) {
      tarven_utils::fault(fmt::format("{} values for {} columns", entry_values.size(), n));
    }
    for (std::size_t k = 0; k < n; ++k) {
      if (std::fabs(entry_values[k]) > kEntryThreshold) {
        col_indices.push_back(columns[k]);
        values.push_back(entry_values[k]);
      }
    }
    return close_row(first, row_params, initial_impulse);
  }

  /// The degree of freedom of every stored entry, row after row.
  std::vector<std::uint64_t> col_indices;
  /// Row r owns entries row_offsets[r] … row_offsets[r + 1] − 1; starts as [0].
  std::vector<std::uint64_t> row_offsets{0};
  /// Parallel to `col_indices`.
  std::vector<float> values;
  /// The scene's degree-of-freedom count.
  std::uint64_t ncols = 0;
  std::vector<P> params;
  /// Warm-start impulse of each row.
  std::vector<float> initial_impulses;

private:
  /// Ends the row whose entries start at `first`; see `push`. Inline: a call cost a
  /// tenth of a contact row.
  [[gnu::always_inline]] std::pair<bool, std::uint64_t> close_row(std::size_t first, const P& row_params, float initial_impulse) {
    const std::uint64_t row = row_count();
    if (values.size() == first) return {false, row};
    if constexpr (std::same_as<P, force::UnilateralForceParams>) {
      if (row_params.is_friction() && row_params.normal_jacobi_index >= row) {
        col_indices.resize(first);
        values.resize(first);
        tarven_utils::fault("assertion failed: friction.normal_jacobi_index < constraint_index");
      }
    }
    row_offsets.push_back(values.size());
    params.push_back(row_params);
    initial_impulses.push_back(initial_impulse);
    return {true, row};
  }
};

using UnilateralBuffer = GenericConstraintBuffer<force::UnilateralForceParams>;
using EqualityBuffer = GenericConstraintBuffer<force::ForceParams>;

}  // namespace tarvensim_core::pipeline::constraints::buffer
