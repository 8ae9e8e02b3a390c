#pragma once

// The link tree used as a bounding-volume hierarchy.

#include <cstdint>
#include <optional>
#include <vector>

#include "tarven_utils/index_check.hpp"
#include "tarven_utils/x86_lanes.hpp"

#include "tarvensim_broadphase/interface/aabb.hpp"
#include "tarvensim_broadphase/interface/link_querier.hpp"
#include "tarvensim_broadphase/interface/query_collider.hpp"
#include "tarvensim_broadphase/spatial_acc/bvh_pair_order.hpp"
#include "tarvensim_broadphase/spatial_acc/test_stack.hpp"

namespace tarvensim_broadphase::spatial_acc {

/// Bounds of one node: of its own colliders (for node 0, the root colliders), and
/// of everything in its subtree.
struct BvhNode {
  interface::OptionalAabb subtree_aabb;
  interface::OptionalAabb self_aabb;
};

/// A subtree bound while a refit gathers it: each corner in the four lanes of a
/// register (the fourth unused), read and written whole. Grown in the nodes
/// themselves, a bound was stored a float at a time by the minima and maxima and
/// copied on in wider pieces, every copy a stalled load.
struct GatheredBound {
  __m128 min;
  __m128 max;
  bool present;
};

/// What a tree's nodes were refitted from: the bound cache, its revision and the root
/// colliders' bound.
struct RefitSource {
  const interface::ColliderWorldBoundCache* bounds = nullptr;
  std::uint64_t revision = 0;
  interface::OptionalAabb root_bounds;

  /// Whether a refit from these would write the nodes it wrote (the root bound compared
  /// by its bits).
  bool same(const interface::ColliderWorldBoundCache& world_bounds, const interface::OptionalAabb& root) const;
};

/// One node per link and mocap body; only the bounds change from step to step.
struct BvhTree {
  std::vector<BvhNode> nodes;
  /// The source of the nodes' last whole refit; none while they are empty or a refit
  /// did not finish.
  std::optional<RefitSource> fitted;
  /// The pair search's order over this tree's shape, kept while the nodes are
  /// refitted from step to step.
  BvhPairOrder pair_order;
  /// The pair search's stacks and lists, kept with the tree (capacities and all) from
  /// step to step: taken from the thread's pools and given back, they cost a search
  /// of a small world more than its own bookkeeping.
  TestStack stacks;
  /// The refit's subtree bounds, at least one per node, kept (capacity and all) with the tree.
  std::vector<GatheredBound> gathered;

  /// Whether the nodes are a whole refit from the current revision of `world_bounds`
  /// (or of a copy of the cache it was fitted from): a small world's pair search leaves
  /// the tree as it was unless asked to fit it.
  bool fitted_to(const interface::ColliderWorldBoundCache& world_bounds) const {
    return fitted && fitted->revision == world_bounds.revision();
  }
  /// The node's subtree bound (this is how the grid search sees nodes).
  interface::OptionalAabb get_world_aabb(std::uint64_t node) const;
  /// Inline: the searches read a node at every step of the traversal.
  const BvhNode& node(std::uint64_t index) const { return tarven_utils::at_checked(nodes, index); }
  /// Empties the nodes; the pair order stays for the next refit of the same tree.
  void clear() {
    nodes.clear();
    fitted.reset();
  }

  /// Recomputes every node: node 0's own bound is `root_bounds`; every other
  /// collider with a usable world box grows its owner's own bound; then, from the
  /// highest node down, each subtree bound (own bound included) grows its parent's.
  /// Parents carry lower indices than children, so one backward pass suffices.
  void refit(const interface::LinkQuerier& nodes_querier, const interface::QueryCollider& colliders,
             const interface::ColliderWorldBoundCache& world_bounds, const interface::OptionalAabb& root_bounds);
  /// `refit`, unless the nodes (one per node of `nodes_querier`) are a whole refit from
  /// the same revision of `world_bounds` and the same root bound: a world at rest keeps
  /// its tree, which the pair search and the ray casts after the step read.
  void refit_if_moved(const interface::LinkQuerier& nodes_querier, const interface::QueryCollider& colliders,
                      const interface::ColliderWorldBoundCache& world_bounds,
                      const interface::OptionalAabb& root_bounds);
};

}  // namespace tarvensim_broadphase::spatial_acc
