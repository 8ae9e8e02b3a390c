#include "tarvensim_broadphase/spatial_acc/root_collider_grid.hpp"

namespace tarvensim_broadphase::spatial_acc {

void RootColliderGrid::lookup(const Aabb3& box, std::unordered_set<std::uint64_t>& found) const {
  if (grid.occupied.empty()) return;
  const CellRange range = grid.calc_cell_coords_bounds(box);
  if (range.is_empty()) return;
  for (std::uint64_t u = range.u_first; u <= range.u_last; ++u) {
    for (std::uint64_t v = range.v_first; v <= range.v_last; ++v) {
      const auto it = grid.cells.find(Cell{u, v});
      if (it == grid.cells.end()) continue;
      found.insert(it->second.first.begin(), it->second.first.end());
    }
  }
}

}  // namespace tarvensim_broadphase::spatial_acc
