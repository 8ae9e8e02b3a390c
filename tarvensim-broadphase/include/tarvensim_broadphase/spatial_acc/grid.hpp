#pragma once

// A uniform 2-D grid flattened along the scene's thinnest axis, and the candidate
// pair search over it.

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/index_check.hpp"
#include "tarven_utils/mem/unordered_node_stash.hpp"
#include "tarvensim_broadphase/interface/aabb.hpp"
#include "tarvensim_broadphase/spatial_acc/cell_range_forms.hpp"
#include "tarvensim_core/utils/ordered_pair.hpp"

namespace tarvensim_broadphase::spatial_acc {

using interface::Aabb3;
using interface::OptionalAabb;
using tarvensim_core::utils::OrderedPair;

/// Anything that gives an optional world box per item index.
template <class S>
concept GetWorldAabb = requires(const S& s, std::uint64_t i) {
  { s.get_world_aabb(i) } -> std::convertible_to<OptionalAabb>;
};

/// A cell: (u index, v index).
struct Cell {
  std::uint64_t u = 0;
  std::uint64_t v = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct CellHash {
  std::size_t operator()(const Cell& c) const noexcept {
    return std::hash<std::uint64_t>{}(c.u * 0x9E3779B97F4A7C15ull ^ c.v);
  }
};

struct CellEntry {
  std::vector<std::uint64_t> first;
  std::vector<std::uint64_t> second;
};

/// Where a cell's items begin, for the pair search of a cell whose items cover other
/// cells too (see `GridSolver`); kept with the grid so that a search allocates only
/// when it meets more items in a cell than before.
struct CellCorners {
  /// Per item of the cell, in list order: bit 0 set when its cell range starts at the
  /// cell's u, bit 1 when it starts at the cell's v.
  std::vector<std::uint8_t> kinds;
  /// For need = 1, 2, 3 (entry need − 1): the list positions whose kind has every bit
  /// of need, ascending.
  std::array<std::vector<std::uint32_t>, 3> with;
};

/// The grid: axis `axis` is flattened, cells cover the other two axes (u, v):
/// (Y, Z) for X, (X, Z) for Y, (X, Y) for Z.
struct GridInfo {
  std::uint64_t axis = 2;
  std::unordered_map<Cell, CellEntry, CellHash> cells;
  /// The cells that received at least one item since the last reset, in the order
  /// they received their first: the pair search walks them in this order, which
  /// depends on the items alone (a hash set's order would also depend on what the
  /// grid held before, and one grid serves every world a thread steps).
  std::vector<Cell> occupied;
  float origin_u = 0.0f, origin_v = 0.0f, max_u = 0.0f, max_v = 0.0f;
  std::uint64_t count_v = 0, count_u = 0;
  float cell_size_u = 0.0f, cell_size_v = 0.0f;
  bool bipartite = false;
  /// The cell range of every item placed since the last reset, by item index.
  std::vector<CellRange> item_ranges;
  /// Scratch of the pair search.
  CellCorners corners;

  /// Back to the empty state (axis 2, no cells, zero extent and counts, not
  /// bipartite); cell sizes are kept. The cell nodes, with the emptied cell lists
  /// and their capacity, are kept aside and serve the next layout's cells, so a
  /// grid refilled every step allocates only when it grows.
  void reset();

  /// Lays the grid out over the union box U of n items:
  ///   flattened axis = the thinnest extent of U (ties prefer X, then Y);
  ///   extent_u,v = max(hi − lo, 0.001); c = ⌈n/10⌉;
  ///   n_u = min(⌈√(extent_u / extent_v · c)⌉, 16·c), n_v = ⌈c / n_u⌉;
  ///   count = max(n, 2), cell size = extent / count.
  /// n_u = 0 faults with "attempt to divide by zero".
  void layout(const Aabb3& u, std::uint64_t n);

  /// The inclusive cell range a box covers; a maximum on a cell boundary does not
  /// reach into the next cell.
  CellRange calc_cell_coords_bounds(const Aabb3& box) const;

  /// Places every item with a box into the cells it covers, into the first lists,
  /// or into the second lists (and marks the grid bipartite) when `second` is set.
  template <GetWorldAabb S>
  void insert_set(std::span<const std::uint64_t> items, bool second, const S& source) {
    // Room for every item's range at once: grown an item at a time, a list refilled
    // every step after a reset took a call per item.
    if (!items.empty()) {
      const std::uint64_t last = *std::ranges::max_element(items);
      if (last >= item_ranges.size()) item_ranges.resize(last + 1);
    }
    for (const std::uint64_t item : items) {
      const OptionalAabb box = source.get_world_aabb(item);
      if (!box) continue;
      const CellRange range = calc_cell_coords_bounds(*box);
      item_ranges[item] = range;
      for (std::uint64_t u = range.u_first; u <= range.u_last && !range.is_empty(); ++u) {
        for (std::uint64_t v = range.v_first; v <= range.v_last; ++v) insert_item(Cell{u, v}, item, second);
      }
    }
  }

  /// Whether two items found together in `cell` are reported from it: only from the
  /// lower corner of their common cell range (u = max of the u firsts, v = max of the
  /// v firsts), so that a pair sharing several cells is reported once; from any cell
  /// when their ranges do not overlap. Both items were placed since the last reset
  /// (their ranges are the ones `insert_set` found). Inline: asked for every pair
  /// of items that share a cell.
  bool reports_pair_in(const Cell& cell, std::uint64_t a, std::uint64_t b) const {
    const CellRange& ra = tarven_utils::at_checked(item_ranges, a);
    const CellRange& rb = tarven_utils::at_checked(item_ranges, b);
    if (!ranges_meet(ra, rb)) return true;
    // Both items share every cell of the overlap: report from its lower corner only.
    const auto [u, v] = common_corner(ra, rb);
    return cell == Cell{u, v};
  }

  /// The grid axes (u, v) of the flattened axis.
  std::pair<int, int> grid_axes() const;

private:
  void insert_item(const Cell& cell, std::uint64_t item, bool second);

  /// Nodes emptied by `reset`, reused by the cells created next.
  tarven_utils::mem::UnorderedNodeStash<std::unordered_map<Cell, CellEntry, CellHash>> spare_cells_;
};

/// Pushes the profiler's "grid_pairs" metric when the profiler switch is on.
void report_grid_pairs(std::size_t count);

struct GridSolver {
  /// Appends candidate pairs of items sharing a cell: within `a` when `b` is
  /// absent, else across `a` and `b` only. Each pair is reported once, from the
  /// lower corner of the two items' common cell range. No box test and no filter:
  /// callers test the candidates.
  template <GetWorldAabb S>
  static void solve(const S& source, std::span<const std::uint64_t> a, const std::span<const std::uint64_t>* b,
                    GridInfo& grid, std::vector<OrderedPair>& out) {
    grid.reset();
    OptionalAabb all;
    for (const std::uint64_t i : a) {
      if (const OptionalAabb box = source.get_world_aabb(i)) interface::include_aabb(all, *box);
    }
    if (b != nullptr) {
      for (const std::uint64_t i : *b) {
        if (const OptionalAabb box = source.get_world_aabb(i)) interface::include_aabb(all, *box);
      }
    }
    if (!all) return;
    grid.layout(*all, a.size() + (b != nullptr ? b->size() : 0));
    grid.insert_set(a, false, source);
    if (b != nullptr) grid.insert_set(*b, true, source);
    for (const Cell& cell : grid.occupied) {
      const auto it = grid.cells.find(cell);
      if (it == grid.cells.end()) tarven_utils::fault("never fail");
      const CellEntry& entry = it->second;
      if (b != nullptr) {
        pairs_across(grid, cell, entry.first, entry.second, out);
      } else {
        pairs_within(grid, cell, entry.first, out);
      }
    }
    report_grid_pairs(out.size());
  }

private:
  // Two items of a cell both cover it, so their common range's lower corner is this
  // cell exactly when one of them starts at its u and one at its v: when their kinds
  // (`CellCorners::kinds`) together make 3. Items that cover many cells (boxes that
  // overlap one another, n² pairs) meet in every one of those cells; the search of a
  // cell visits only the partners that can complete an item's kind, in list order, so
  // it reports the same pairs in the same order at a cost of the pairs it reports.
  // Every pair it visits is one `GridInfo::reports_pair_in` accepts (their ranges
  // overlap in this cell, whose corner they make), so it is reported without that test.

  /// The pairs of `items` reported from `cell`, in list order (p < q).
  static void pairs_within(GridInfo& grid, const Cell& cell, std::span<const std::uint64_t> items,
                           std::vector<OrderedPair>& out) {
    const bool all_start_here = classify(grid, cell, items);
    for (std::size_t p = 0; p < items.size(); ++p) {
      const std::uint8_t need = all_start_here ? 0 : 3 & ~grid.corners.kinds[p];
      if (need == 0) {
        for (std::size_t q = p + 1; q < items.size(); ++q) report(items[p], items[q], out);
        continue;
      }
      const std::vector<std::uint32_t>& partners = grid.corners.with[need - 1];
      for (auto q = std::upper_bound(partners.begin(), partners.end(), p); q != partners.end(); ++q) {
        report(items[p], items[*q], out);
      }
    }
  }

  /// The pairs across `first` and `second` reported from `cell`, in list order.
  static void pairs_across(GridInfo& grid, const Cell& cell, std::span<const std::uint64_t> first,
                           std::span<const std::uint64_t> second, std::vector<OrderedPair>& out) {
    const bool all_start_here = classify(grid, cell, second);
    for (const std::uint64_t x : first) {
      const std::uint8_t need = all_start_here ? 0 : 3 & ~corner_kind(grid, cell, x);
      if (need == 0) {
        for (const std::uint64_t y : second) report(x, y, out);
        continue;
      }
      for (const std::uint32_t q : grid.corners.with[need - 1]) report(x, second[q], out);
    }
  }

  /// The kind of `item` in `cell` (see `CellCorners::kinds`).
  static std::uint8_t corner_kind(const GridInfo& grid, const Cell& cell, std::uint64_t item) {
    const CellRange& range = tarven_utils::at_checked(grid.item_ranges, item);
    return static_cast<std::uint8_t>((range.u_first == cell.u ? 1 : 0) | (range.v_first == cell.v ? 2 : 0));
  }

  /// Whether every item of `items` starts at `cell` (kind 3, the usual case of small
  /// items: every pair may be reported). Otherwise fills `grid.corners` for them.
  static bool classify(GridInfo& grid, const Cell& cell, std::span<const std::uint64_t> items) {
    const bool all_start_here = std::ranges::all_of(items, [&](std::uint64_t item) {
      return corner_kind(grid, cell, item) == 3;
    });
    if (all_start_here) return true;
    CellCorners& corners = grid.corners;
    corners.kinds.clear();
    for (auto& list : corners.with) list.clear();
    for (std::size_t p = 0; p < items.size(); ++p) {
      const std::uint8_t kind = corner_kind(grid, cell, items[p]);
      corners.kinds.push_back(kind);
      for (std::uint8_t need = 1; need <= 3; ++need) {
        if ((kind & need) == need) corners.with[need - 1].push_back(static_cast<std::uint32_t>(p));
      }
    }
    return false;
  }

  static void report(std::uint64_t a, std::uint64_t b, std::vector<OrderedPair>& out) {
    out.push_back(OrderedPair::from({a, b}));
  }
};

}  // namespace tarvensim_broadphase::spatial_acc
