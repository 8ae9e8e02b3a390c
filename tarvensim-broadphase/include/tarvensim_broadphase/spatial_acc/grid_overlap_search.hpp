#pragma once

// The grid search's candidate pairs within one list that also overlap, found by a sweep
// over the items' boxes instead of the grid's cells, in the grid search's order.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "tarven_utils/x86_lanes.hpp"
#include "tarvensim_broadphase/spatial_acc/grid.hpp"

namespace tarvensim_broadphase::spatial_acc {

/// `GridSolver::solve(source, items, nullptr, grid, all)` followed by the strict box test
/// (`interface::overlaps`) of each pair, without filling the grid's cells: a grid of ten
/// items a cell hands on some ten candidates for each pair that overlaps.
///
/// The grid reports a pair of placed items (a box, a non-empty cell range) whose ranges
/// meet, once, from the lower corner of their common range (`GridInfo::reports_pair_in`):
/// its cells in the order they first received an item, within a cell the pairs in list
/// order. Items are placed in list order, so a cell's list is in list order too: the pairs
/// come in the order of (the corner's rank, first position, second position). The sweep
/// finds the overlapping pairs, keeps those whose ranges meet, and sorts them by that key.
///
/// Kept with the tree whose node lists it searches: the items' order along the sweep axis
/// changes little from step to step, and the next search sorts from it.
class GridOverlapSearch {
public:
  /// The most items a search takes: positions and cell ranks fit 32 bits (a grid has at
  /// most some 3.2 cells an item).
  static constexpr std::size_t kMostItems = std::size_t{1} << 28;
  /// The most overlapping pairs a search keeps, per item. A list whose boxes mostly
  /// overlap (a crowd laid at one place: n(n − 1)/2 pairs) gains nothing from the sweep,
  /// as nearly all of the grid's candidates overlap, and would hold each pair three times
  /// over before handing it on; the grid takes it instead.
  static constexpr std::size_t kMostOverlapsAnItem = 16;

  /// Appends the pairs to `out` and returns true, or returns false with `out` unchanged
  /// once more than kMostOverlapsAnItem · items.size() pairs of boxes overlap.
  template <GetWorldAabb S>
  bool solve(const S& source, std::span<const std::uint64_t> items, GridInfo& grid, std::vector<OrderedPair>& out) {
    grid.reset();
    boxes_.clear();
    OptionalAabb all;
    for (const std::uint64_t i : items) {
      const OptionalAabb box = source.get_world_aabb(i);
      if (box) interface::include_aabb(all, *box);
      boxes_.push_back(box);
    }
    if (!all) return true;
    grid.layout(*all, items.size());
    return search(grid, items, out);
  }

private:
  static constexpr std::uint32_t kNoRank = ~std::uint32_t{0};

  /// A pair found by the sweep: the rank of its corner cell and the two list positions
  /// (first < second).
  struct Found {
    std::uint32_t rank, first, second;
  };

  /// A placed item's box in sweep order, each corner in a packet's three low lanes, and
  /// its ends along the sweep axis.
  struct SweptBox {
    __m128 min, max;
    float least, greatest;
    std::uint32_t position;
  };
  /// Two list positions whose boxes overlap (the entries past the last search's count
  /// are room).
  struct Met {
    std::uint32_t first, second;
  };

  /// The search once `boxes_` holds the items' boxes and `grid` is laid out over them
  /// (see `solve`).
  bool search(const GridInfo& grid, std::span<const std::uint64_t> items, std::vector<OrderedPair>& out);
  /// `order_` sorted by `least_`: by insertion from the last search's order, by
  /// `std::sort` once it has moved more than a few entries per item.
  void sort_order();

  /// By list position: the item's box, its cell range, and the least coordinate along
  /// the sweep axis (+∞ for an item that is not placed or has no ordered least).
  std::vector<OptionalAabb> boxes_;
  std::vector<CellRange> ranges_;
  std::vector<float> least_;
  /// List positions by least coordinate.
  std::vector<std::uint32_t> order_;
  /// Each cell's rank (u · count_v + v) in the order it first received an item.
  std::vector<std::uint32_t> cell_rank_;
  std::vector<SweptBox> swept_;
  std::vector<Met> met_;
  std::vector<Found> found_;
  std::vector<Found> sorted_;
  std::vector<std::uint32_t> counts_;
};

}  // namespace tarvensim_broadphase::spatial_acc
