#pragma once

// Collider pair filters: every candidate pair passes one before it is output.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "tarvensim_broadphase/broad_phase/debug_form.hpp"
#include "tarvensim_broadphase/interface/query_collider.hpp"
#include "tarvensim_core/utils/ordered_pair.hpp"

namespace tarvensim_broadphase::broad_phase {

using tarvensim_core::utils::OrderedPair;

/// A link of the user-facing link list; colliders of one group never collide.
using IgnoreCollisionGroup = std::uint64_t;

struct OrderedPairHash {
  std::size_t operator()(const OrderedPair& p) const noexcept {
    return std::hash<std::uint64_t>{}(p.low * 0x9E3779B97F4A7C15ull ^ p.high);
  }
};
using CollisionIgnoreSet = std::unordered_set<OrderedPair, OrderedPairHash>;

/// Refuses two colliders of the same ignore group.
struct DisableSelfCollisionPairFilter {
  std::vector<std::optional<IgnoreCollisionGroup>> collider_ignore_groups;

  bool accept_pair(const interface::QueryCollider&, std::uint64_t a, std::uint64_t b) const {
    const auto& ga = collider_ignore_groups.at(a);
    const auto& gb = collider_ignore_groups.at(b);
    return !(ga && gb && *ga == *gb);
  }
};

/// Accepts when (group_a & with_b) | (with_a & group_b) ≠ 0: one direction suffices.
struct CollisionMaskPairFilter {
  bool accept_pair(const interface::QueryCollider& colliders, std::uint64_t a, std::uint64_t b) const {
    const auto& ma = colliders.collider(a).collision_mask;
    const auto& mb = colliders.collider(b).collision_mask;
    return ((ma.collide_group & mb.collide_with) | (ma.collide_with & mb.collide_group)) != 0;
  }
};

/// Refuses the pairs of the model's ignore set (not consulted when it is empty).
struct CollisionIgnorePairFilter {
  CollisionIgnoreSet collision_ignores;

  bool accept_pair(const interface::QueryCollider&, std::uint64_t a, std::uint64_t b) const {
    if (collision_ignores.empty()) return true;
    return !collision_ignores.contains(OrderedPair::from({a, b}));
  }
};

/// The filter that accepts everything: as a pair filter and as a traversal filter.
struct AllPairs {
  bool accept_pair(const interface::QueryCollider&, std::uint64_t, std::uint64_t) const { return true; }
  bool accept_subtree(std::uint64_t) const { return true; }
  bool accept_node_vs_subtree(std::uint64_t, std::uint64_t) const { return true; }
  bool accept_subtree_vs_subtree(std::uint64_t, std::uint64_t) const { return true; }
  bool accept_node_vs_node(std::uint64_t, std::uint64_t) const { return true; }
};

/// A tuple of pair filters: members asked in order, the first refusal decides.
template <class... Filters>
struct PairFilters {
  std::tuple<Filters...> filters;

  bool accept_pair(const interface::QueryCollider& colliders, std::uint64_t a, std::uint64_t b) const {
    return std::apply([&](const auto&... f) { return (f.accept_pair(colliders, a, b) && ...); }, filters);
  }
};

/// "OrderedPair { low: 3, high: 7 }".
std::string debug(const OrderedPair& pair);
/// "DisableSelfCollisionPairFilter { collider_ignore_groups: [Some(1), None] }".
std::string debug(const DisableSelfCollisionPairFilter& filter);
/// "CollisionMaskPairFilter".
std::string debug(const CollisionMaskPairFilter& filter);
/// "CollisionIgnorePairFilter { collision_ignores: {OrderedPair { low: 3, high: 7 }} }", the
/// pairs in ascending order so that the text does not depend on the hash order.
std::string debug(const CollisionIgnorePairFilter& filter);
/// "AllPairs".
std::string debug(const AllPairs& filter);

/// The members' texts as a tuple: "(CollisionMaskPairFilter,)".
template <class... Filters>
std::string debug(const PairFilters<Filters...>& filters) {
  return debug_tuple(filters.filters);
}

}  // namespace tarvensim_broadphase::broad_phase
