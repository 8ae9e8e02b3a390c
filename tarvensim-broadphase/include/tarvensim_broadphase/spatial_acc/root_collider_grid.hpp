#pragma once

// The colliders fixed to the world, indexed once in a uniform grid.

#include <cstdint>
#include <span>
#include <vector>

#include "tarvensim_broadphase/spatial_acc/grid.hpp"

namespace tarvensim_broadphase::spatial_acc {

struct RootColliderGrid {
  GridInfo grid;
  /// Union of the root colliders' world boxes; absent when none has one.
  OptionalAabb bounds;
  /// The grid's cells as one table, cell (u, v) at k = u · count_v + v: its colliders
  /// are cell_items[cell_starts[k] … cell_starts[k + 1]), ascending, each once. A lookup
  /// reads them by index, where the grid's own cells are a hash table (a hash and a
  /// probe per cell a lookup, for every child collider every step).
  std::vector<std::uint64_t> cell_starts;
  std::vector<std::uint64_t> cell_items;
  /// Every collider the cells list, ascending, each once: a lookup finds only these.
  std::vector<std::uint64_t> items;

  /// Bounds and grid over `roots`, whose boxes `aabbs` gives (absent for an
  /// infinite or unusable one). The grid keeps its cells; the pairs its search
  /// finds are dropped: two root colliders are never paired.
  template <GetWorldAabb S>
  static RootColliderGrid make(std::span<const std::uint64_t> roots, const S& aabbs) {
    RootColliderGrid out;
    for (const std::uint64_t r : roots) {
      if (const OptionalAabb box = aabbs.get_world_aabb(r)) interface::include_aabb(out.bounds, *box);
    }
    std::vector<OrderedPair> discarded;
    GridSolver::solve(aabbs, roots, nullptr, out.grid, discarded);
    out.tabulate_cells();
    return out;
  }

  /// Replaces `found` with every root collider listed in a cell `box` covers, in
  /// ascending order and each once, whatever the number of cells it spans. An
  /// empty grid finds nothing.
  void lookup(const Aabb3& box, std::vector<std::uint64_t>& found) const;

  /// The empty grid: no bounds, no cells.
  void reset() {
    grid.reset();
    bounds.reset();
    cell_starts.clear();
    cell_items.clear();
    items.clear();
  }

private:
  /// Fills `cell_starts` and `cell_items` from the grid's cells.
  void tabulate_cells();
};

}  // namespace tarvensim_broadphase::spatial_acc
