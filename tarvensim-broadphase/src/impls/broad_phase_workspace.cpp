/*
 * Drops the size-derived bounds together with the marks that tell whether they are current, then
 * the grid, the tree with its pair order, and the world bounds.
 */
#include "tarvensim_broadphase/impls/stage/broad_phase_workspace.hpp"

namespace tarvensim_broadphase::impls::stage {

void BroadPhaseWorkspace::reset() {
  size_cache_valid = false;
  applied_sizes_version.reset();
  cache_world = 0;
  root_collider_grid.reset();
  collider_local_bounds.clear();
  node_local_bounds.clear();
  grid.reset();
  bvh_tree.clear();
  bvh_tree.pair_order.reset();
  world_bounds.clear();
}

}  // namespace tarvensim_broadphase::impls::stage
