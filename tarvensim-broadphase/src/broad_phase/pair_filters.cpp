/*
 * Renders ordered pairs and the pair filters as debug text, mostly through debug_record. Filters
 * that carry no data print as their bare name, and the ignore filter nests the text of its pairs
 * inside its own record.
 */
#include <algorithm>
#include <vector>

#include "tarven_utils/text.hpp"
#include "tarvensim_broadphase/broad_phase/pair_filters.hpp"

namespace tarvensim_broadphase::broad_phase {

std::string debug(const OrderedPair& pair) {
  return debug_record("OrderedPair",
                      {{"low", tarven_utils::text::debug(pair.low)}, {"high", tarven_utils::text::debug(pair.high)}});
}

std::string debug(const DisableSelfCollisionPairFilter& filter) {
  return debug_record("DisableSelfCollisionPairFilter",
                      {{"collider_ignore_groups", tarven_utils::text::debug(filter.collider_ignore_groups)}});
}

std::string debug(const CollisionMaskPairFilter&) { return "CollisionMaskPairFilter"; }

std::string debug(const CollisionIgnorePairFilter& filter) {
  std::vector<OrderedPair> sorted(filter.collision_ignores.begin(), filter.collision_ignores.end());
  // Sorted so that equal sets print the same text whatever order the set iterates in; the filter's
  // own set is left untouched.
  std::ranges::sort(sorted);
  std::string set = "{";
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (i > 0) set += ", ";
    set += debug(sorted[i]);
  }
  set += "}";
  return debug_record("CollisionIgnorePairFilter", {{"collision_ignores", std::move(set)}});
}

std::string debug(const AllPairs&) { return "AllPairs"; }

}  // namespace tarvensim_broadphase::broad_phase
