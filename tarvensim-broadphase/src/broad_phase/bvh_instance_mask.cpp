/*
 * Explicitly instantiates the BVH broad phase for AllPairs traversal with the collision-mask pair
 * filter.
 */
#include "tarvensim_broadphase/broad_phase/bvh_broad_phase.hpp"

namespace tarvensim_broadphase::broad_phase {

template class BvhBroadPhase<AllPairs, PairFilters<CollisionMaskPairFilter>>;

}  // namespace tarvensim_broadphase::broad_phase
