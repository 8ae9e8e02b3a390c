#pragma once

// Traversal filters prune whole subtrees of the BVH search by ignore-group summaries.

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "tarvensim_broadphase/broad_phase/pair_filters.hpp"

namespace tarvensim_broadphase::broad_phase {

/// The ignore groups of a set of colliders.
struct IgnoreGroupSummary {
  enum class Kind : std::uint8_t { Empty, Ungrouped, Single, Mixed };
  Kind kind = Kind::Empty;
  /// The group, for `Single`.
  IgnoreCollisionGroup group = 0;

  static IgnoreGroupSummary empty() { return {}; }
  static IgnoreGroupSummary ungrouped() { return {Kind::Ungrouped, 0}; }
  static IgnoreGroupSummary single(IgnoreCollisionGroup g) { return {Kind::Single, g}; }
  static IgnoreGroupSummary mixed() { return {Kind::Mixed, 0}; }

  /// Empty ∨ x = x; Ungrouped ∨ Ungrouped = Ungrouped; Single(g) ∨ Single(g) =
  /// Single(g); anything else is Mixed.
  IgnoreGroupSummary join(const IgnoreGroupSummary& other) const {
    if (kind == Kind::Empty) return other;
    if (other.kind == Kind::Empty) return *this;
    if (kind == Kind::Ungrouped && other.kind == Kind::Ungrouped) return ungrouped();
    if (kind == Kind::Single && other.kind == Kind::Single && group == other.group) return *this;
    return mixed();
  }
  /// Both `Single` with the same group: no pair between the two sets can collide.
  bool same_single_group(const IgnoreGroupSummary& other) const {
    return kind == Kind::Single && other.kind == Kind::Single && group == other.group;
  }
  friend bool operator==(const IgnoreGroupSummary&, const IgnoreGroupSummary&) = default;
};

/// Skips subtrees and node pairs whose colliders all share one ignore group.
struct BvhDisableSelfCollisionFilter {
  std::vector<std::optional<IgnoreCollisionGroup>> collider_ignore_groups;
  std::vector<IgnoreGroupSummary> node_self_summaries;
  std::vector<IgnoreGroupSummary> node_subtree_summaries;

  bool accept_subtree(std::uint64_t n) const {
    const auto k = node_subtree_summaries.at(n).kind;
    return k == IgnoreGroupSummary::Kind::Ungrouped || k == IgnoreGroupSummary::Kind::Mixed;
  }
  bool accept_node_vs_subtree(std::uint64_t a, std::uint64_t b) const {
    return !node_self_summaries.at(a).same_single_group(node_subtree_summaries.at(b));
  }
  bool accept_subtree_vs_subtree(std::uint64_t a, std::uint64_t b) const {
    return !node_subtree_summaries.at(a).same_single_group(node_subtree_summaries.at(b));
  }
  bool accept_node_vs_node(std::uint64_t a, std::uint64_t b) const {
    return !node_self_summaries.at(a).same_single_group(node_self_summaries.at(b));
  }
};

/// "Empty", "Ungrouped", "Single(3)", "Mixed".
std::string debug(const IgnoreGroupSummary& summary);
/// "BvhDisableSelfCollisionFilter { collider_ignore_groups: [..], node_self_summaries: [..],
/// node_subtree_summaries: [..] }".
std::string debug(const BvhDisableSelfCollisionFilter& filter);

/// A tuple of traversal filters: accepts only when every member accepts.
template <class... Filters>
struct TraversalFilters {
  std::tuple<Filters...> filters;

  bool accept_subtree(std::uint64_t n) const {
    return std::apply([&](const auto&... f) { return (f.accept_subtree(n) && ...); }, filters);
  }
  bool accept_node_vs_subtree(std::uint64_t a, std::uint64_t b) const {
    return std::apply([&](const auto&... f) { return (f.accept_node_vs_subtree(a, b) && ...); }, filters);
  }
  bool accept_subtree_vs_subtree(std::uint64_t a, std::uint64_t b) const {
    return std::apply([&](const auto&... f) { return (f.accept_subtree_vs_subtree(a, b) && ...); }, filters);
  }
  bool accept_node_vs_node(std::uint64_t a, std::uint64_t b) const {
    return std::apply([&](const auto&... f) { return (f.accept_node_vs_node(a, b) && ...); }, filters);
  }
};

/// The members' texts as a tuple: "(BvhDisableSelfCollisionFilter { .. },)".
template <class... Filters>
std::string debug(const TraversalFilters<Filters...>& filters) {
  return debug_tuple(filters.filters);
}

}  // namespace tarvensim_broadphase::broad_phase
