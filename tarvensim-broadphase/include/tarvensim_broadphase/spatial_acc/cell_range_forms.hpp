#pragma once

// The cell range a box covers in a grid, in a baseline form and one on AVX2's lanes that
// gives the same range for every input.

#include <cstdint>

namespace tarvensim_broadphase::spatial_acc {

/// Inclusive cell range [u_first, u_last] × [v_first, v_last]; empty when a
/// first index exceeds its last.
struct CellRange {
  std::uint64_t u_first = 0, u_last = 0, v_first = 0, v_last = 0;
  bool is_empty() const { return u_first > u_last || v_first > v_last; }
};

/// A box's ends along the grid's two axes (lo ≤ hi unless one is NaN) and the grid's cells
/// along them: their first corner, size and count (at least one).
struct CellRangeInput {
  float lo_u = 0.0f, lo_v = 0.0f, hi_u = 0.0f, hi_v = 0.0f;
  float origin_u = 0.0f, origin_v = 0.0f, size_u = 1.0f, size_v = 1.0f;
  std::uint64_t count_u = 1, count_v = 1;
};

namespace cell_range_forms {

/// Per axis first = ⌊(lo − origin)/size⌋ raised to 0 (0 for a NaN, 2⁶³ − 1 from 2⁶³ on) and
/// last = ⌈(hi − origin)/size⌉ − 1 clamped to [0, count − 1] (0 for a NaN), a maximum on a
/// cell boundary staying out of the next cell.
CellRange baseline(const CellRangeInput& input);

/// `baseline` with the four quotients and roundings in one packet: the same divisions, so
/// the same range for every input.
CellRange wide(const CellRangeInput& input);

/// `wide` where wide vectors are chosen (`tarven_utils::has_wide_vectors`), else `baseline`.
CellRange chosen(const CellRangeInput& input);

}  // namespace cell_range_forms

}  // namespace tarvensim_broadphase::spatial_acc
