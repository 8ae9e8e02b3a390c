#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <ranges>
#include <span>
#include <utility>
#include <vector>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/mem/append_array.hpp"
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

/// Which entries of a row the buffer keeps. A row whose entries are all of magnitude
/// 1e-4 or less adds nothing under either.
enum class EntryFloor : std::uint8_t {
  /// Those of magnitude above 1e-4.
  Absolute,
  /// Also those at or below 1e-4 that exceed 1e-6 of the row's largest magnitude:
  /// every coefficient but those zero to the rounding of the row's sums (see
  /// `GenericConstraintBuffer::kRelativeEntryThreshold`).
  RowRelative,
};

/// The rows one kind of constraint plug-in contributes in a step: a compressed
/// sparse row matrix over the scene's degrees of freedom, with one parameter
/// record P and one warm-start impulse per row. Cleared, not freed, every step.
template <class P>
class GenericConstraintBuffer {
public:
  /// Entries whose magnitude is at or below this are dropped from a row
  /// (`EntryFloor::Absolute`), and a row with no entry above it adds nothing.
  static constexpr float kEntryThreshold = 1e-4f;
  /// Under `EntryFloor::RowRelative`, an entry at or below kEntryThreshold stays when
  /// it exceeds this share of its row's largest magnitude. Below that it is zero to
  /// the rounding of the row's sums (each a few ulps, 1.2e-7 apiece, of its largest
  /// terms): a degree of freedom the row does not move, such as a hinge whose axis
  /// lies along the row's direction. A larger one is a real lever arm or direction
  /// component: a point row's Jᵀλ is the force λ·u at its point only with it.
  static constexpr float kRelativeEntryThreshold = 1e-6f;

  /// The magnitude at or below which an entry of a row whose largest magnitude is
  /// `largest` is dropped under `EntryFloor::RowRelative`:
  /// min(kEntryThreshold, kRelativeEntryThreshold·largest), or every entry where
  /// largest ≤ kEntryThreshold (NaN included). Above 1e-10 in a row that is kept
  /// (1e-6 × the next float above 1e-4), so every entry kept passes the island rows'
  /// threshold.
  static float relative_entry_floor(float largest) {
    if (!(largest > kEntryThreshold)) return std::numeric_limits<float>::infinity();
    return std::min(kEntryThreshold, kRelativeEntryThreshold * largest);
  }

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

  /// Appends the row made of the source's entries that `floor` keeps (NaN entries
  /// dropped), in source order, with its parameters and warm-start impulse. Returns
  /// whether the row was added and the index it has (or would have had): a source
  /// whose every entry is dropped adds nothing. A friction row must name an earlier
  /// normal row ("assertion failed: friction.normal_jacobi_index < constraint_index").
  /// The source is read once: under `RowRelative` its nonzero entries are appended,
  /// then those under the row's floor taken out.
  template <JacobianSource S>
  std::pair<bool, std::uint64_t> push(S&& source, const P& row_params, float initial_impulse,
                                      EntryFloor floor = EntryFloor::Absolute) {
    const std::size_t first = values.size();
    if (floor == EntryFloor::Absolute) {
      for (const JacobianEntry entry : source) {
        if (std::fabs(entry.value) > kEntryThreshold) append(entry.column, entry.value);
      }
      return close_row(first, row_params, initial_impulse);
    }
    float largest = 0.0f;
    for (const JacobianEntry entry : source) {
      const float magnitude = std::fabs(entry.value);
      if (magnitude > 0.0f) {
        append(entry.column, entry.value);
        largest = std::max(largest, magnitude);
      }
    }
    drop_entries_under(first, relative_entry_floor(largest));
    return close_row(first, row_params, initial_impulse);
  }

  /// `push` of the entries (columns[k], entry_values[k]), with the same row and faults,
  /// for a writer that holds its rows' columns and values in two arrays (one row
  /// source type, so that the appends inline once). `entry_values` holds
  /// columns.size() values.
  std::pair<bool, std::uint64_t> push_entries(std::span<const std::uint64_t> columns,
                                              std::span<const float> entry_values, const P& row_params,
                                              float initial_impulse, EntryFloor floor = EntryFloor::Absolute) {
    const std::size_t first = values.size();
    const std::size_t n = columns.size();
    if (entry_values.size() != n) {
      tarven_utils::fault(fmt::format("{} values for {} columns", entry_values.size(), n));
    }
    float least_kept = kEntryThreshold;
    if (floor == EntryFloor::RowRelative) {
      float largest = 0.0f;
      for (std::size_t k = 0; k < n; ++k) largest = std::max(largest, std::fabs(entry_values[k]));
      least_kept = relative_entry_floor(largest);
    }
    // Room for every entry, the kept ones written through pointers and counted in
    // once: two `push_back`s an entry read each array's end and capacity again
    // after every store.
    std::uint64_t* const first_column = col_indices.room(n);
    float* const first_value = values.room(n);
    std::uint64_t* column = first_column;
    float* value = first_value;
    for (std::size_t k = 0; k < n; ++k) {
      if (std::fabs(entry_values[k]) > least_kept) {
        *column++ = columns[k];
        *value++ = entry_values[k];
      }
    }
    col_indices.add_written(static_cast<std::size_t>(column - first_column));
    values.add_written(static_cast<std::size_t>(value - first_value));
    return close_row(first, row_params, initial_impulse);
  }

  /// The degree of freedom of every stored entry, row after row.
  tarven_utils::mem::AppendArray<std::uint64_t> col_indices;
  /// Row r owns entries row_offsets[r] … row_offsets[r + 1] − 1; starts as [0].
  std::vector<std::uint64_t> row_offsets{0};
  /// Parallel to `col_indices`.
  tarven_utils::mem::AppendArray<float> values;
  /// The scene's degree-of-freedom count.
  std::uint64_t ncols = 0;
  std::vector<P> params;
  /// Warm-start impulse of each row.
  std::vector<float> initial_impulses;

private:
  void append(std::uint64_t column, float value) {
    col_indices.push_back(column);
    values.push_back(value);
  }

  /// Takes the entries from `first` on whose magnitude is at or below `least_kept`
  /// out of the arrays, keeping the order of the rest.
  void drop_entries_under(std::size_t first, float least_kept) {
    std::size_t kept = first;
    for (std::size_t k = first; k < values.size(); ++k) {
      if (std::fabs(values[k]) > least_kept) {
        col_indices[kept] = col_indices[k];
        values[kept] = values[k];
        ++kept;
      }
    }
    col_indices.truncate(kept);
    values.truncate(kept);
  }

  /// Ends the row whose entries start at `first`; see `push`. Inline: a call cost a
  /// tenth of a contact row.
  [[gnu::always_inline]] std::pair<bool, std::uint64_t> close_row(std::size_t first, const P& row_params, float initial_impulse) {
    const std::uint64_t row = row_count();
    if (values.size() == first) return {false, row};
    if constexpr (std::same_as<P, force::UnilateralForceParams>) {
      if (row_params.is_friction() && row_params.normal_jacobi_index >= row) {
        col_indices.truncate(first);
        values.truncate(first);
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
