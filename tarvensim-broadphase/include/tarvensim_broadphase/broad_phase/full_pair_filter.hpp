#pragma once

#include "tarvensim_broadphase/broad_phase/pair_filters.hpp"

namespace tarvensim_broadphase::broad_phase {

/// Every pair rule, cheapest first: ignore groups, collision masks, the ignore set.
/// The grid and brute-force algorithms always carry all three.
using FullPairFilter = PairFilters<DisableSelfCollisionPairFilter, CollisionMaskPairFilter, CollisionIgnorePairFilter>;

}  // namespace tarvensim_broadphase::broad_phase
