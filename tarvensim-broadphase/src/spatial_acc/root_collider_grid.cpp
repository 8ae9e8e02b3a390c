#include "tarvensim_broadphase/spatial_acc/root_collider_grid.hpp"

#include <algorithm>

namespace tarvensim_broadphase::spatial_acc {

void RootColliderGrid::lookup(const Aabb3& box, std::vector<std::uint64_t>& found) const {
  found.clear();
  if (grid.occupied.empty()) return;
  const CellRange range = grid.calc_cell_coords_bounds(box);
  if (range.is_empty()) return;
  for (std::uint64_t u = range.u_first; u <= range.u_last; ++u) {
    for (std::uint64_t v = range.v_first; v <= range.v_last; ++v) {
      const auto it = grid.cells.find(Cell{u, v});
      if (it == grid.cells.end()) continue;
      found.insert(found.end(), it->second.first.begin(), it->second.first.end());
    }
  }
  // Ascending and once each: an order set by the colliders, not by a hash table's
  // history, and a collider spanning several cells is reported once.
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
}

}  // namespace tarvensim_broadphase::spatial_acc
