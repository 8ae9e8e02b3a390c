#pragma once

// Where each collider pair of a small world falls in the BVH pair search's output.
//
// The search is a depth-first walk of fixed node pairs; a box test that fails drops
// the pair's whole branch of the walk, and nothing else. The boxes a branch tests
// contain the boxes of every collider pair under it, and strict overlap holds for
// the containing boxes whenever it holds for the contained ones, so the search emits
// exactly the overlapping collider pairs under the node pairs it reaches, in the
// order of the walk with every test passing. That order depends only on the node
// tree: it is found once per tree, and a small world's overlapping collider pairs,
// found by a sweep over their boxes, are then sorted by it.

#include <cstdint>
#include <span>
#include <vector>

#include "tarvensim_broadphase/interface/link_querier.hpp"
#include "tarvensim_broadphase/interface/query_collider.hpp"

namespace tarvensim_broadphase::spatial_acc {

/// A collider with a usable world box, and its owner node.
struct BoxedCollider {
  interface::Aabb3 box;
  std::uint64_t collider;
  std::uint64_t owner;
};

class BvhPairOrder {
public:
  /// Worlds at most this large take the sorted all-pairs form: beyond it the walk's
  /// pruning saves more box tests than the bookkeeping it costs.
  /// The keys hold collider indices and list positions in 5 bits each.
  static constexpr std::uint64_t kMaxColliders = 32;
  static constexpr std::uint64_t kMaxNodes = 64;

  /// Brings the order to the tree of `nodes` and `colliders` (rebuilt when their
  /// lists are not the ones it was made for); false when the world is too large or
  /// its tree is not one the order can describe (a collider listed by a node other
  /// than its owner, or a node pair the walk reaches twice).
  bool update(const interface::LinkQuerier& nodes, const interface::QueryCollider& colliders);

  /// The sort key of finite colliders x and y of different nodes ox and oy other than
  /// node 0, 0 when the walk never tests the two nodes: the walk's rank of the node
  /// pair, then the tags (`tag`) of the collider of the pair's first node and of the
  /// other, so that keys order pairs as the walk emits them and name the two colliders.
  std::uint64_t key(std::uint64_t x, std::uint64_t ox, std::uint64_t y, std::uint64_t oy) const {
    const std::uint64_t entry = ranks_[ox * node_count_ + oy];
    if (entry == 0) return 0;
    const std::uint64_t tx = tag(x), ty = tag(y);
    return (entry >> 1) << 20 | ((entry & 1) != 0 ? tx << 10 | ty : ty << 10 | tx);
  }
  /// A collider's position in its owner's list, then its index (5 bits each: at most
  /// `kMaxColliders` colliders).
  std::uint64_t tag(std::uint64_t collider) const { return slots_[collider] << 5 | collider; }
  /// The colliders a key names, first node's first.
  static std::uint64_t first(std::uint64_t key) { return key >> 10 & 31; }
  static std::uint64_t second(std::uint64_t key) { return key & 31; }
  std::uint64_t owner(std::uint64_t collider) const { return owners_[collider]; }
  /// The colliders not of node 0 in the order the plane pass's walk meets them with
  /// every test passing: nodes depth first from node 0, the last child first, each
  /// node's colliders in its list's order.
  std::span<const std::uint64_t> walk_colliders() const { return walk_colliders_; }

  /// Replaces `out` with the colliders not of node 0 that have a usable box in
  /// `bounds`, by ascending least x. Sorted by insertion from the previous call's
  /// order: bodies move little in a step, so it is nearly sorted already (the order
  /// affects no result, only the work of sorting).
  void boxes_by_least_x(const interface::ColliderWorldBoundCache& bounds, std::vector<BoxedCollider>& out);

  /// Forgets the tree: the next update rebuilds.
  void reset() { made_for_ = {}; }

private:
  /// The lists a tree is read from; the same lists hold the same tree.
  struct Source {
    const void* links = nullptr;
    std::uint64_t link_count = 0;
    const void* mocaps = nullptr;
    std::uint64_t mocap_count = 0;
    const void* root_nodes = nullptr;
    std::uint64_t root_count = 0;
    const void* colliders = nullptr;
    std::uint64_t collider_count = 0;
    friend bool operator==(const Source&, const Source&) = default;
  };
  static Source source_of(const interface::LinkQuerier& nodes, const interface::QueryCollider& colliders);
  bool build(const interface::LinkQuerier& nodes, const interface::QueryCollider& colliders);

  Source made_for_;
  bool usable_ = false;
  std::uint64_t node_count_ = 0;
  /// By (node a × node count + node b), both ways round: the 1-based rank of the
  /// walk's test of the two nodes' own colliders times 2, plus 1 when a is the test's
  /// first node; 0 for none.
  std::vector<std::uint32_t> ranks_;
  /// By collider: its owner node, and its position in the owner's collider list.
  std::vector<std::uint64_t> owners_;
  std::vector<std::uint64_t> slots_;
  /// The colliders not of node 0: those with a box in the last call's x order, then
  /// the others.
  std::vector<std::uint64_t> sweep_order_;
  std::vector<std::uint64_t> unboxed_;
  std::vector<std::uint64_t> walk_colliders_;
};

}  // namespace tarvensim_broadphase::spatial_acc
