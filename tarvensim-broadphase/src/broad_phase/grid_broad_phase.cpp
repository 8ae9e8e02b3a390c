/*
 * Finds candidate pairs in two passes that append to the same ctx.pairs. Colliders with a world
 * box meet through the cells of a grid; infinite colliders are then tested one by one against the
 * boxes of the others. In both passes the pair filter comes last, after the geometric test, and
 * both need world bounds that are already current.
 */
#include <numeric>
#include <vector>

#include "tarven_utils/fault.hpp"
#include "tarvensim_broadphase/broad_phase/grid_broad_phase.hpp"
#include "tarvensim_broadphase/broad_phase/plane_reach.hpp"

namespace tarvensim_broadphase::broad_phase {

using tarven_utils::mem::object::ObjectPools;

void GridBroadPhase::solve(BroadPhaseContext& ctx) const {
  ctx.grid.reset();
  if (ctx.querier.colliders.len() > 0) pair_through_grid(ctx);
  pair_with_planes(ctx);
}

void GridBroadPhase::pair_through_grid(BroadPhaseContext& ctx) const {
  const interface::ColliderWorldBoundCache& bounds = ctx.world_bounds;
  const std::uint64_t n = ctx.querier.colliders.len();
  interface::OptionalAabb all;
  for (std::uint64_t c = 0; c < n; ++c) {
    if (const interface::OptionalAabb box = bounds.get_world_aabb(c)) interface::include_aabb(all, *box);
  }
  // With no box at all, as in a scene of planes, there is no extent to lay a grid over; solve
  // still goes on to the plane pass.
  if (!all) return;

  spatial_acc::GridInfo& grid = ctx.grid;
  grid.layout(*all, n);  // planes count towards n too
  auto items = ObjectPools::take_sized<std::vector<std::uint64_t>>(ctx.object_pools, n);
  std::iota(items->begin(), items->end(), std::uint64_t{0});
  grid.insert_set(*items, false, bounds);

  for (const spatial_acc::Cell& cell : grid.occupied) {
    const auto entry = grid.cells.find(cell);
    // Each cell in grid.occupied must also be a key of grid.cells; a miss means the grid is
    // inconsistent.
    if (entry == grid.cells.end()) tarven_utils::fault("never fail");
    const std::vector<std::uint64_t>& list = entry->second.first;
    for (std::size_t p = 0; p < list.size(); ++p) {
      for (std::size_t q = p + 1; q < list.size(); ++q) {
        const std::uint64_t a = list[p], b = list[q];
        // Two colliders can share several cells, so the grid is asked whether this cell is the one
        // to report them.
        if (a == b || !grid.reports_pair_in(cell, a, b)) continue;
        if (filter.accept_pair(ctx.querier.colliders, a, b)) ctx.pairs.push_back(OrderedPair::from({a, b}));
      }
    }
  }
  // Taken before the plane pass, so plane pairs are not in this count.
  spatial_acc::report_grid_pairs(ctx.pairs.size());
}

void GridBroadPhase::pair_with_planes(BroadPhaseContext& ctx) const {
  const interface::QueryCollider& colliders = ctx.querier.colliders;
  for (const std::uint64_t p : ctx.infinite_colliders) {
    const PlaneReach plane = PlaneReach::of(p, colliders, ctx.world_bounds, ctx.plane_axis);
    for (std::uint64_t j = 0; j < colliders.len(); ++j) {
      if (j == p) continue;
      const interface::OptionalAabb box = ctx.world_bounds.get_world_aabb(j);
      // A collider without a world box is skipped, so it gets no pair from this pass.
      if (box && plane.touches(*box) && filter.accept_pair(colliders, p, j)) {
        ctx.pairs.push_back(OrderedPair::from({p, j}));
      }
    }
  }
}

std::string GridBroadPhase::debug() const {
  return debug_record("GridBroadPhase", {{"filter", broad_phase::debug(filter)}});
}

}  // namespace tarvensim_broadphase::broad_phase
