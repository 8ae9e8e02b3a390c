#pragma once

// The default broad phase: a pair search over the link tree used as a BVH.
//
// Candidates are every pair of colliders on different nodes whose usable world
// boxes overlap strictly and that the filters accept, plus every pair of an
// infinite plane and a collider whose box reaches the plane (within the plane's
// margin), those of the plane's own node included. Never paired: two finite
// colliders of one node, two root colliders with finite boxes, two planes.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "tarven_utils/index_check.hpp"
#include "tarven_utils/mem/object/object_pools.hpp"
#include "tarvensim_broadphase/broad_phase/execute_broad_phase.hpp"
#include "tarvensim_broadphase/broad_phase/full_pair_filter.hpp"
#include "tarvensim_broadphase/broad_phase/pair_filters.hpp"
#include "tarvensim_broadphase/broad_phase/plane_reach.hpp"
#include "tarvensim_broadphase/broad_phase/traversal_filters.hpp"
#include "tarvensim_broadphase/spatial_acc/grid_overlap_search.hpp"
#include "tarvensim_broadphase/spatial_acc/root_box_lanes.hpp"
#include "tarvensim_broadphase/spatial_acc/test_stack.hpp"

namespace tarvensim_broadphase::broad_phase {

template <class Traversal, class PairFilter>
struct BvhFilterSet {
  Traversal traversal_filter;
  PairFilter pair_filter;
};

/// "BvhFilterSet { traversal_filter: AllPairs, pair_filter: (CollisionMaskPairFilter,) }".
template <class Traversal, class PairFilter>
std::string debug(const BvhFilterSet<Traversal, PairFilter>& filter) {
  return debug_record("BvhFilterSet",
                      {{"traversal_filter", debug(filter.traversal_filter)}, {"pair_filter", debug(filter.pair_filter)}});
}

/// Pushes "bvh_node_vs_node" then "bvh_aabb_vs_node"; a solve calls it while the
/// profiler switch is on.
void report_bvh_counters(std::uint32_t node_vs_node, std::uint32_t aabb_vs_node);

/// The working view of one solve.
template <class Traversal, class PairFilter>
class BvhSolver {
public:
  using Pools = tarven_utils::mem::object::ObjectPools;
  using NodePair = std::pair<std::uint64_t, std::uint64_t>;

  BvhSolver(const BvhFilterSet<Traversal, PairFilter>& filter, BroadPhaseContext& ctx)
      : traversal_(filter.traversal_filter),
        pair_filter_(filter.pair_filter),
        ctx_(ctx),
        nodes_(ctx.querier.nodes),
        colliders_(ctx.querier.colliders),
        tree_(ctx.bvh_tree),
        stack_(ctx.bvh_tree.stacks) {}

  void solve() {
    ctx_.pairs.clear();
    if (solve_by_sorted_pairs()) {
      // The sweep and the plane pass read the colliders' boxes alone: the tree is fitted
      // only for its readers (a tree left as it was stays marked fitted to older bounds).
      if (ctx_.fit_tree) refit();
      plane_pass_in_walk_order();
      return;
    }
    refit();
    walk();
    plane_pass();
  }

  /// The tree fitted to the current bounds, its nodes read through `node`.
  void refit() {
    tree_.refit_if_moved(nodes_, colliders_, ctx_.world_bounds, ctx_.root_collider_grid.bounds);
    tree_nodes_ = tree_.nodes;
  }

  /// The walk's pairs of a small world without root boxes, found by a sweep over the
  /// boxed colliders (ordered by their least coordinate along the sweep's axis, a
  /// collider meets only those whose least lies below its greatest) and put into the walk's order
  /// (spatial_acc/bvh_pair_order.hpp); false, having done nothing, for any other
  /// world, or while the profiler wants the walk's counters. Only for the filters that
  /// prune nothing: a traversal filter's pruning would be one more condition.
  bool solve_by_sorted_pairs() {
    if constexpr (!std::is_same_v<Traversal, AllPairs>) {
      return false;
    } else {
      // Node 0's own bound is the root colliders' bound.
      if (ctx_.root_collider_grid.bounds || ctx_.profiling) return false;
      spatial_acc::BvhPairOrder& order = tree_.pair_order;
      if (!order.update(nodes_, colliders_)) return false;
      if (!order.emits_pairs()) return true;
      auto& boxed = stack_.boxed_colliders;
      const int axis = order.sweep_axis();
      order.boxes_by_least_corner(ctx_.world_bounds, boxed);
      // The overlapping pairs marked by their walk positions, read back in order: the
      // walk's own order without sorting the pairs.
      spatial_acc::BvhPairOrder::PositionSet found;
      const std::size_t words = order.position_words();
      std::fill_n(found.begin(), words, std::uint64_t{0});
      const std::size_t count = boxed.size();
      for (std::size_t i = 0; i < count; ++i) {
        const spatial_acc::BoxedCollider& a = boxed[i];
        for (std::size_t j = i + 1; j < count && boxed[j].box.min[axis] < a.box.max[axis]; ++j) {
          const spatial_acc::BoxedCollider& b = boxed[j];
          if (!spatial_acc::boxes_overlap(a, b)) continue;
          const std::uint16_t at = order.position(a.collider, b.collider);
          if (at != spatial_acc::BvhPairOrder::kUnranked) found[at / 64] |= std::uint64_t{1} << (at % 64);
        }
      }
      for (std::size_t w = 0; w < words; ++w) {
        for (std::uint64_t bits = found[w]; bits != 0; bits &= bits - 1) {
          const std::uint64_t at = w * 64 + static_cast<std::uint64_t>(std::countr_zero(bits));
          emit_if_accepted(order.first(at), order.second(at));
        }
      }
      return true;
    }
  }

  /// The pair search over the tree: node descent, and the drain of each node's pairs.
  void walk() {
    spatial_acc::TestStack& stack = stack_;
    stack.reset();
    node_vs_node_count_ = 0;
    aabb_vs_node_count_ = 0;
    while (!stack.nodes.empty()) {
      const std::uint64_t n = stack.nodes.back();
      stack.nodes.pop_back();
      const std::span<const std::uint64_t> children = nodes_.get_children(n);
      if (traversal_.accept_subtree(n) && !children.empty()) descend(n, children);
      while (!stack.aabb_vs_node_pairs.empty() || !stack.node_vs_node_pairs.empty()) {
        if (!stack.aabb_vs_node_pairs.empty()) {
          const NodePair p = stack.aabb_vs_node_pairs.back();
          stack.aabb_vs_node_pairs.pop_back();
          test_aabb_and_bvh_intersect(p.first, p.second);
        } else {
          const NodePair p = stack.node_vs_node_pairs.back();
          stack.node_vs_node_pairs.pop_back();
          test_node_vs_node(p.first, p.second);
        }
      }
    }
    if (ctx_.profiling) report_bvh_counters(node_vs_node_count_, aabb_vs_node_count_);
  }

  /// Own colliders of b against the root colliders near them, found through the
  /// root grid. A box that overlaps none of a few root colliders' boxes (all of them
  /// side by side) skips the lookup: a lookup finds only those colliders, and each
  /// pair it finds is emitted only where the two boxes overlap.
  void test_root_colliders_vs_child_colliders(std::uint64_t b) {
    std::vector<std::uint64_t>& hits = taken(root_hits_);
    if (!root_lanes_) {
      root_lanes_.emplace();
      root_lanes_usable_ = root_lanes_->gather(ctx_.root_collider_grid.items, ctx_.world_bounds);
    }
    for (const std::uint64_t y : nodes_.get_colliders(b)) {
      const interface::Aabb3* by = ctx_.world_bounds.get(y).usable_box();
      if (by == nullptr) continue;
      if (root_lanes_usable_ && !root_lanes_->any_overlaps(*by)) continue;
      ctx_.root_collider_grid.lookup(*by, hits);
      for (const std::uint64_t r : hits) {
        const interface::Aabb3* br = ctx_.world_bounds.get(r).usable_box();
        if (br != nullptr && interface::overlaps(*br, *by)) emit_if_accepted(r, y);
      }
    }
    hits.clear();
  }

  /// Node pairs within `a`, or across `a` and `b`, handed to `sink` in order; through
  /// the grid when allowed and the lists hold at least 10 nodes each. The grid's pairs
  /// are collected in the pooled list first; the exhaustive pairs go to `sink` as they
  /// are made (a list written and read back cost more than the box tests it fed).
  template <class Sink>
  void generate_candidate_pairs(std::span<const std::uint64_t> a, const std::span<const std::uint64_t>* b,
                                Sink&& sink, bool grid_allowed) {
    if (grid_allowed && a.size() >= 10 && (b == nullptr || b->size() >= 10)) {
      std::vector<OrderedPair>& pairs = taken(node_pairs_);
      pairs.clear();
      spatial_acc::GridSolver::solve(tree_, a, b, ctx_.grid, pairs);
      for (const OrderedPair& p : pairs) sink(p);
      return;
    }
    if (b == nullptr) {
      for (std::size_t i = 0; i < a.size(); ++i) {
        for (std::size_t j = i + 1; j < a.size(); ++j) sink(OrderedPair::from({a[i], a[j]}));
      }
      return;
    }
    for (const std::uint64_t x : a) {
      for (const std::uint64_t y : *b) {
        if (x != y) sink(OrderedPair::from({x, y}));
      }
    }
  }

private:
  // The stacks hold only pairs that pass their filter and box test: a pair that
  // fails them adds nothing when popped, so it is counted as handled when it would
  // be pushed and then dropped. The output order is the stacks' order either way.

  void descend(std::uint64_t n, std::span<const std::uint64_t> children) {
    const interface::OptionalAabb& self_n = node(n).self_aabb;
    for (const std::uint64_t c : children) {
      push_aabb_vs_node(n, self_n, c);
      stack_.nodes.push_back(c);
    }
    if (n == 0 && takes_overlap_search(children) && push_overlapping_grid_pairs(children)) return;
    generate_candidate_pairs(children, nullptr, [this](OrderedPair p) { push_node_pair(p); }, n == 0);
  }

  /// Whether node 0's children go through the sweep of `GridOverlapSearch`, which finds
  /// the grid's pairs that pass the box test without handing on the others: not while the
  /// profiler counts the pairs handled, which are the grid's candidates.
  bool takes_overlap_search(std::span<const std::uint64_t> children) const {
    return !ctx_.profiling && children.size() >= 10 && children.size() < spatial_acc::GridOverlapSearch::kMostItems;
  }

  /// The grid's pairs of `children` whose subtree boxes overlap, pushed in the grid's
  /// order: the pairs and the order `generate_candidate_pairs` gives `push_node_pair`.
  /// False, with nothing pushed, when the search leaves a crowd to the grid.
  bool push_overlapping_grid_pairs(std::span<const std::uint64_t> children) {
    std::vector<OrderedPair>& pairs = taken(node_pairs_);
    pairs.clear();
    if (!stack_.grid_overlaps.solve(tree_, children, ctx_.grid, pairs)) return false;
    for (const OrderedPair& p : pairs) {
      if (traversal_.accept_subtree_vs_subtree(p.low, p.high)) stack_.node_vs_node_pairs.emplace_back(p.low, p.high);
    }
    return true;
  }

  /// An aabb-vs-node pair from the stack: it passed the filter, and a's own box
  /// overlaps b's subtree box.
  void test_aabb_and_bvh_intersect(std::uint64_t a, std::uint64_t b) {
    const spatial_acc::BvhNode& na = node(a);
    test_self_aabb_intersect(a, b, na, node(b));
    push_aabb_vs_children(a, na.self_aabb, nodes_.get_children(b));
  }

  /// A node-vs-node pair from the stack: it passed the filter, and the two subtree
  /// boxes overlap.
  void test_node_vs_node(std::uint64_t a, std::uint64_t b) {
    const spatial_acc::BvhNode& na = node(a);
    const spatial_acc::BvhNode& nb = node(b);
    test_self_aabb_intersect(a, b, na, nb);
    const std::span<const std::uint64_t> ca = nodes_.get_children(a);
    const std::span<const std::uint64_t> cb = nodes_.get_children(b);
    push_aabb_vs_children(a, na.self_aabb, cb);
    push_aabb_vs_children(b, nb.self_aabb, ca);
    if (ca.empty() || cb.empty()) return;
    generate_candidate_pairs(ca, &cb, [this](OrderedPair p) { push_node_pair(p); }, false);
  }

  /// Own colliders of a against own colliders of b.
  void test_self_aabb_intersect(std::uint64_t a, std::uint64_t b, const spatial_acc::BvhNode& na,
                                const spatial_acc::BvhNode& nb) {
    if (!traversal_.accept_node_vs_node(a, b)) return;
    if (!na.self_aabb || !nb.self_aabb || !interface::overlaps(*na.self_aabb, *nb.self_aabb)) return;
    const std::span<const std::uint64_t> ca = nodes_.get_colliders(a);
    const std::span<const std::uint64_t> cb = nodes_.get_colliders(b);
    if (ca.size() == 1 && cb.size() == 1 && ca[0] != cb[0]) {
      // The two node boxes are exactly these colliders' boxes: no further test.
      emit_if_accepted(ca[0], cb[0]);
      return;
    }
    if (a == 0) {
      test_root_colliders_vs_child_colliders(b);
      return;
    }
    for (const std::uint64_t x : ca) {
      const interface::Aabb3* bx = ctx_.world_bounds.get(x).usable_box();
      if (bx == nullptr) continue;
      for (const std::uint64_t y : cb) {
        if (x == y) continue;
        const interface::Aabb3* by = ctx_.world_bounds.get(y).usable_box();
        if (by != nullptr && interface::overlaps(*bx, *by)) emit_if_accepted(x, y);
      }
    }
  }

  /// (a, c) with `self_a` the own box of a.
  void push_aabb_vs_node(std::uint64_t a, const interface::OptionalAabb& self_a, std::uint64_t c) {
    if (!traversal_.accept_node_vs_subtree(a, c)) return;
    ++aabb_vs_node_count_;
    const interface::OptionalAabb& subtree_c = node(c).subtree_aabb;
    if (self_a && subtree_c && interface::overlaps(*self_a, *subtree_c)) stack_.aabb_vs_node_pairs.emplace_back(a, c);
  }

  void push_aabb_vs_children(std::uint64_t a, const interface::OptionalAabb& self_a,
                             std::span<const std::uint64_t> children) {
    for (const std::uint64_t c : children) push_aabb_vs_node(a, self_a, c);
  }

  /// Always inline: the walk takes it for every node pair of a large world, where a call
  /// would cost about as much as the test it makes.
  [[gnu::always_inline]] void push_node_pair(const OrderedPair& p) {
    if (!traversal_.accept_subtree_vs_subtree(p.low, p.high)) return;
    ++node_vs_node_count_;
    const interface::OptionalAabb& sa = node(p.low).subtree_aabb;
    const interface::OptionalAabb& sb = node(p.high).subtree_aabb;
    if (sa && sb && interface::overlaps(*sa, *sb)) stack_.node_vs_node_pairs.emplace_back(p.low, p.high);
  }

  /// The pooled list held in `guard`, taken on first use: most solves of a small world
  /// never reach the root grid or the grid search, and a take and its return cost more
  /// than the rest of such a solve's bookkeeping.
  template <class T>
  T& taken(std::optional<tarven_utils::mem::object::Guard<T>>& guard) {
    if (!guard) guard.emplace(Pools::take<T>(ctx_.object_pools));
    return **guard;
  }

  /// A node of the refitted tree, read through a span: its length is a stored count,
  /// where the vector's is a pointer difference divided by the node size.
  const spatial_acc::BvhNode& node(std::uint64_t index) const {
    return tree_nodes_[tarven_utils::checked_index(index, tree_nodes_.size())];
  }

  void emit_if_accepted(std::uint64_t x, std::uint64_t y) {
    if (pair_filter_.accept_pair(colliders_, x, y)) ctx_.pairs.push_back(OrderedPair::from({x, y}));
  }

  /// The planes last first, each followed by its depth-first walk down the tree (the
  /// order of one stack seeded with every plane's root entry); a node enters the
  /// walk only when its subtree box reaches the plane.
  void plane_pass() {
    auto& stack = stack_.infinite_vs_node_pairs;
    stack.clear();
    const std::span<const std::uint64_t> planes = ctx_.infinite_colliders;
    for (std::size_t i = planes.size(); i-- > 0;) {
      const std::uint64_t p = planes[i];
      const PlaneReach plane = PlaneReach::of(p, colliders_, ctx_.world_bounds, ctx_.plane_axis);
      const std::uint64_t owner = colliders_.owner_node(p);
      push_if_reached(plane, 0, p);
      while (!stack.empty()) {
        const std::uint64_t n = stack.back().first;
        stack.pop_back();
        const auto& self_n = node(n).self_aabb;
        if (traversal_.accept_node_vs_node(owner, n) && self_n && plane.touches(*self_n)) {
          for (const std::uint64_t x : nodes_.get_colliders(n)) {
            if (x == p) continue;
            const interface::Aabb3* bx = ctx_.world_bounds.get(x).usable_box();
            if (bx != nullptr && plane.touches(*bx)) emit_if_accepted(p, x);
          }
        }
        for (const std::uint64_t c : nodes_.get_children(n)) {
          if (traversal_.accept_node_vs_subtree(owner, c)) push_if_reached(plane, c, p);
        }
      }
    }
  }

  /// `plane_pass` of a small world (one that `solve_by_sorted_pairs` served): each plane
  /// against the colliders in the walk's order, without the walk. A box contains the
  /// boxes inside it, and N·q for the box's lowest point q only falls (each product
  /// and sum rounds monotonically) as the box grows, so a collider whose box touches
  /// the plane has an owner's own box and every subtree box above it that touch it:
  /// the walk reaches it and emits it, and it emits no other. Out of line: it runs
  /// once a solve, after the sorted pairs, and stays apart from the walk's own code.
  [[gnu::noinline]] void plane_pass_in_walk_order() {
    const std::span<const std::uint64_t> planes = ctx_.infinite_colliders;
    const std::span<const std::uint64_t> in_walk_order = tree_.pair_order.walk_colliders();
    for (std::size_t i = planes.size(); i-- > 0;) {
      const std::uint64_t p = planes[i];
      const PlaneReach plane = PlaneReach::of(p, colliders_, ctx_.world_bounds, ctx_.plane_axis);
      for (const std::uint64_t x : in_walk_order) {
        const interface::Aabb3* bx = ctx_.world_bounds.get(x).usable_box();
        if (x != p && bx != nullptr && plane.touches(*bx) && pair_filter_.accept_pair(colliders_, p, x)) {
          ctx_.pairs.push_back(OrderedPair::from({p, x}));
        }
      }
    }
  }

  void push_if_reached(const PlaneReach& plane, std::uint64_t n, std::uint64_t p) {
    const auto& subtree_n = node(n).subtree_aabb;
    if (subtree_n && plane.touches(*subtree_n)) stack_.infinite_vs_node_pairs.emplace_back(n, p);
  }

  const Traversal& traversal_;
  const PairFilter& pair_filter_;
  BroadPhaseContext& ctx_;
  const interface::LinkQuerier& nodes_;
  const interface::QueryCollider& colliders_;
  spatial_acc::BvhTree& tree_;
  std::optional<tarven_utils::mem::object::Guard<std::vector<std::uint64_t>>> root_hits_;
  /// The root grid's colliders' boxes side by side, gathered on first use; usable when
  /// they are few enough.
  std::optional<spatial_acc::RootBoxLanes> root_lanes_;
  bool root_lanes_usable_ = false;
  /// The grid's candidate pairs of node 0's children, pushed onto the stack once the
  /// grid has made them all.
  std::optional<tarven_utils::mem::object::Guard<std::vector<OrderedPair>>> node_pairs_;
  /// The tree's stacks: each search empties the ones it uses before it starts.
  spatial_acc::TestStack& stack_;
  /// `tree_`'s nodes once refitted.
  std::span<const spatial_acc::BvhNode> tree_nodes_;
  /// Pairs handled, whether or not they passed (32-bit, as reported).
  std::uint32_t node_vs_node_count_ = 0;
  std::uint32_t aabb_vs_node_count_ = 0;
};

/// The BVH algorithm with its filter set ("Bvh", kind 0).
template <class Traversal, class PairFilter>
class BvhBroadPhase final : public ExecuteBroadPhase {
public:
  explicit BvhBroadPhase(BvhFilterSet<Traversal, PairFilter> filter) : filter(std::move(filter)) {}

  std::string_view name() const override { return "Bvh"; }
  AccelerationStructureKind acceleration_structure_kind() const override { return AccelerationStructureKind::Bvh; }
  void solve(BroadPhaseContext& ctx) const override { BvhSolver<Traversal, PairFilter>(filter, ctx).solve(); }
  std::string debug() const override { return debug_record("BvhBroadPhase", {{"filter", broad_phase::debug(filter)}}); }

  BvhFilterSet<Traversal, PairFilter> filter;
};

// The instances the model builder chooses from are compiled once each, every one in
// a unit of its own (bvh_instance_*.cpp): in a small unit the compiler inlines the
// searches' per-node helpers, which it leaves out of line in a large one.
using ExcludedGroups = TraversalFilters<BvhDisableSelfCollisionFilter>;
extern template class BvhBroadPhase<AllPairs, PairFilters<CollisionMaskPairFilter>>;
extern template class BvhBroadPhase<AllPairs, PairFilters<CollisionMaskPairFilter, CollisionIgnorePairFilter>>;
extern template class BvhBroadPhase<ExcludedGroups, PairFilters<DisableSelfCollisionPairFilter, CollisionMaskPairFilter>>;
extern template class BvhBroadPhase<ExcludedGroups, FullPairFilter>;

}  // namespace tarvensim_broadphase::broad_phase
