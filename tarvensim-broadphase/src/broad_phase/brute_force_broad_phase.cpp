/*
 * Offers every pair of colliders to the filter once, n(n − 1)/2 calls, and appends those accepted
 * in ascending (i, j) order.
 */
#include "tarvensim_broadphase/broad_phase/brute_force_broad_phase.hpp"

namespace tarvensim_broadphase::broad_phase {

void BruteForceBroadPhase::solve(BroadPhaseContext& ctx) const {
  const interface::QueryCollider& colliders = ctx.querier.colliders;
  const std::uint64_t n = colliders.len();
  // Written i + 1 < n because n is unsigned: with no colliders, n − 1 would wrap around.
  for (std::uint64_t i = 0; i + 1 < n; ++i) {
    for (std::uint64_t j = i + 1; j < n; ++j) {
      if (filter.accept_pair(colliders, i, j)) ctx.pairs.push_back(OrderedPair{i, j});
    }
  }
}

std::string BruteForceBroadPhase::debug() const {
  return debug_record("BruteForceBroadPhase", {{"filter", broad_phase::debug(filter)}});
}

}  // namespace tarvensim_broadphase::broad_phase
