/*
 * Flattens the grid's hashed cells into one array of colliders with a table of where each cell
 * starts, then answers box queries from those arrays. tabulate_cells must run again whenever the
 * grid's cells change: lookup reads the arrays alone and checks no more than the table's size.
 */
#include "tarvensim_broadphase/spatial_acc/root_collider_grid.hpp"

#include <algorithm>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"

namespace tarvensim_broadphase::spatial_acc {

void RootColliderGrid::tabulate_cells() {
  // One entry more than there are cells, so that cell k ends at cell_starts[k + 1] even for the
  // last one: 2 × 3 cells take 7 entries.
  cell_starts.assign(grid.occupied.empty() ? 0 : grid.count_u * grid.count_v + 1, 0);
  cell_items.clear();
  items.clear();
  if (grid.occupied.empty()) return;
  for (std::uint64_t u = 0; u < grid.count_u; ++u) {
    for (std::uint64_t v = 0; v < grid.count_v; ++v) {
      const std::uint64_t k = u * grid.count_v + v;
      cell_starts[k] = cell_items.size();
      const auto it = grid.cells.find(Cell{u, v});
      if (it == grid.cells.end()) continue;
      const std::vector<std::uint64_t>& items = it->second.first;
      cell_items.insert(cell_items.end(), items.begin(), items.end());
      const auto first = cell_items.begin() + static_cast<std::ptrdiff_t>(cell_starts[k]);
      // Sorted and made unique within this cell only, which lets lookup return a single cell's
      // list as it is.
      std::sort(first, cell_items.end());
      cell_items.erase(std::unique(first, cell_items.end()), cell_items.end());
    }
  }
  cell_starts.back() = cell_items.size();
  items = cell_items;
  std::sort(items.begin(), items.end());
  items.erase(std::unique(items.begin(), items.end()), items.end());
}

void RootColliderGrid::lookup(const Aabb3& box, std::vector<std::uint64_t>& found) const {
  found.clear();
  if (grid.occupied.empty()) return;
  if (cell_starts.size() != grid.count_u * grid.count_v + 1) {
    tarven_utils::fault(fmt::format("root collider grid of {} × {} cells with a table of {} cell starts",
                                    grid.count_u, grid.count_v, cell_starts.size()));
  }
  const CellRange range = grid.calc_cell_coords_bounds(box);
  if (range.is_empty()) return;
  for (std::uint64_t u = range.u_first; u <= range.u_last; ++u) {
    const std::uint64_t row = u * grid.count_v;
    // A row's cells lie side by side in cell_items, so v_first to v_last is one run: with count_v
    // = 4, u = 1 and v from 1 to 2 it spans cell_starts[5] to cell_starts[7].
    found.insert(found.end(), cell_items.begin() + static_cast<std::ptrdiff_t>(cell_starts[row + range.v_first]),
                 cell_items.begin() + static_cast<std::ptrdiff_t>(cell_starts[row + range.v_last + 1]));
  }
  // Ascending and once each: an order set by the colliders, not by a hash table's
  // history, and a collider spanning several cells is reported once. One cell's list
  // is so already.
  if (range.u_first == range.u_last && range.v_first == range.v_last) return;
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
}

}  // namespace tarvensim_broadphase::spatial_acc
