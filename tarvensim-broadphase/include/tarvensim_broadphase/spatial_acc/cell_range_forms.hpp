#pragma once

// The cell range a box covers in a grid, in a baseline form and one on AVX2's lanes that
// gives the same range for every input.

#include <algorithm>
#include <cstdint>
#include <utility>

namespace tarvensim_broadphase::spatial_acc {

/// Inclusive cell range [u_first, u_last] × [v_first, v_last]; empty when a
/// first index exceeds its last.
struct CellRange {
  std::uint64_t u_first = 0, u_last = 0, v_first = 0, v_last = 0;
  bool is_empty() const { return u_first > u_last || v_first > v_last; }
};

/// Whether two non-empty cell ranges share a cell.
inline bool ranges_meet(const CellRange& a, const CellRange& b) {
  return a.u_first <= b.u_last && b.u_first <= a.u_last && a.v_first <= b.v_last && b.v_first <= a.v_last;
}

/// The lower corner (u, v) of the common range of two ranges that meet: the cell a grid
/// reports their pair from, once.
inline std::pair<std::uint64_t, std::uint64_t> common_corner(const CellRange& a, const CellRange& b) {
  return {std::max(a.u_first, b.u_first), std::max(a.v_first, b.v_first)};
}

namespace cell_range_forms {

/// The range of a box with ends [lo, hi] along the grid's two axes (lo ≤ hi unless one is
/// NaN), in cells of `size` from `origin`, `count` of them (at least one), along each. Per
/// axis first = ⌊(lo − origin)/size⌋ raised to 0 (0 for a NaN, 2⁶³ − 1 from 2⁶³ on) and last =
/// ⌈(hi − origin)/size⌉ − 1 clamped to [0, count − 1] (0 for a NaN), a maximum on a cell
/// boundary staying out of the next cell. The inputs come one by one, in registers: a record
/// written a field at a time and read back a packet at a time waits for its stores.
CellRange baseline(float lo_u, float lo_v, float hi_u, float hi_v, float origin_u, float origin_v, float size_u,
                   float size_v, std::uint64_t count_u, std::uint64_t count_v);

/// `baseline` with the four quotients and roundings in one packet: the same divisions, so
/// the same range for every input.
CellRange wide(float lo_u, float lo_v, float hi_u, float hi_v, float origin_u, float origin_v, float size_u,
               float size_v, std::uint64_t count_u, std::uint64_t count_v);

}  // namespace cell_range_forms

}  // namespace tarvensim_broadphase::spatial_acc
