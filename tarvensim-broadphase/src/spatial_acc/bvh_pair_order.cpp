#include "tarvensim_broadphase/spatial_acc/bvh_pair_order.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "tarvensim_core/utils/ordered_pair.hpp"

namespace tarvensim_broadphase::spatial_acc {

using tarvensim_core::utils::OrderedPair;
using NodePair = std::pair<std::uint64_t, std::uint64_t>;

BvhPairOrder::Source BvhPairOrder::source_of(const interface::LinkQuerier& nodes,
                                             const interface::QueryCollider& colliders) {
  return {nodes.links.data(),      nodes.links.size(),      nodes.mocaps.data(),        nodes.mocaps.size(),
          nodes.root_nodes.data(), nodes.root_nodes.size(), colliders.colliders.data(), colliders.len()};
}

bool BvhPairOrder::update(const interface::LinkQuerier& nodes, const interface::QueryCollider& colliders) {
  const Source source = source_of(nodes, colliders);
  if (source != made_for_) {
    usable_ = build(nodes, colliders);
    made_for_ = source;
  }
  return usable_;
}

void BvhPairOrder::boxes_by_least_corner(const interface::ColliderWorldBoundCache& bounds,
                                         std::vector<BoxedCollider>& out) {
  // Written through pointers, with the count in a local: the vectors' ends, read back
  // after every store that might alias them, cost more than the sort's moves. `out`
  // grows only on the first call (or after one with colliders left without a box).
  if (out.size() < sweep_order_.size()) out.resize(sweep_order_.size());
  BoxedCollider* const boxed = out.data();
  std::size_t count = 0;
  unboxed_.clear();
  const int axis = sweep_axis_;
  // The least corners' lowest and highest coordinates, lane by lane (the fourth lane,
  // max x, not looked at).
  __m128 lowest = _mm_set1_ps(std::numeric_limits<float>::infinity());
  __m128 highest = _mm_set1_ps(-std::numeric_limits<float>::infinity());
  for (const std::uint64_t c : sweep_order_) {
    if (const interface::Aabb3* box = bounds.get(c).usable_box()) {
      const __m128 corner = _mm_loadu_ps(box->min.data());
      lowest = _mm_min_ps(lowest, corner);
      highest = _mm_max_ps(highest, corner);
      const float least = box->min[axis];
      std::size_t at = count++;
      for (; at > 0 && least < boxed[at - 1].box.min[axis]; --at) boxed[at] = boxed[at - 1];
      boxed[at] = BoxedCollider{*box, c};
    } else {
      unboxed_.push_back(c);
    }
  }
  out.resize(count);
  std::uint64_t* const order = sweep_order_.data();
  for (std::size_t k = 0; k < count; ++k) order[k] = boxed[k].collider;
  std::copy(unboxed_.begin(), unboxed_.end(), order + count);
  alignas(16) float spread[4];
  _mm_store_ps(spread, _mm_sub_ps(highest, lowest));
  sweep_axis_ = 0;
  for (int a = 1; a < 3; ++a) {
    if (spread[a] > spread[sweep_axis_]) sweep_axis_ = a;
  }
}

bool BvhPairOrder::build(const interface::LinkQuerier& nodes, const interface::QueryCollider& colliders) {
  const std::uint64_t node_count = nodes.len();
  const std::uint64_t collider_count = colliders.len();
  // Node 0's children go through the grid search from ten on, an order set by boxes.
  if (node_count == 0 || node_count > kMaxNodes || collider_count > kMaxColliders ||
      nodes.get_children(0).size() >= 10) {
    return false;
  }
  // By collider: its owner node, and its position in the owner's collider list.
  std::vector<std::uint64_t> owners(collider_count, node_count);
  std::vector<std::uint64_t> slots(collider_count, 0);
  for (std::uint64_t n = 0; n < node_count; ++n) {
    const std::span<const std::uint64_t> own = nodes.get_colliders(n);
    for (std::uint64_t k = 0; k < own.size(); ++k) {
      const std::uint64_t c = own[k];
      if (c >= collider_count || owners[c] != node_count || colliders.owner_node(c) != n) return false;
      owners[c] = n;
      slots[c] = k;
    }
  }
  sweep_order_.clear();
  for (std::uint64_t c = 0; c < collider_count; ++c) {
    if (owners[c] == node_count) return false;
    if (owners[c] != 0) sweep_order_.push_back(c);
  }

  // The plane pass's walk with every test passing: one stack, each node's children
  // pushed in order. At most one visit per node, or the tree is not a tree.
  walk_colliders_.clear();
  std::vector<std::uint64_t> walk{0};
  for (std::uint64_t visits = 0; !walk.empty(); ++visits) {
    if (visits == node_count) return false;
    const std::uint64_t n = walk.back();
    walk.pop_back();
    if (n != 0) {
      const std::span<const std::uint64_t> own = nodes.get_colliders(n);
      walk_colliders_.insert(walk_colliders_.end(), own.begin(), own.end());
    }
    for (const std::uint64_t c : nodes.get_children(n)) walk.push_back(c);
  }

  // The pair search's walk with every test passing (its stacks and their order),
  // ranking each test of two nodes' own colliders. Node 0's own colliders are never
  // ranked: the sorted form serves only worlds whose root colliders have no box.
  // By (node a × node count + node b), both ways round: the test's 1-based rank times
  // 2, plus 1 when a is the test's first node; 0 for none.
  std::vector<std::uint32_t> ranks(node_count * node_count, 0);
  std::uint32_t next_rank = 0;  // at most kMaxNodes² = 4096 tests: 13 bits
  const std::uint64_t max_tests = node_count * node_count;
  const auto rank_test = [&](std::uint64_t a, std::uint64_t b) {
    if (a == 0 || b == 0) return true;
    if (ranks[a * node_count + b] != 0 || ranks[b * node_count + a] != 0) return false;
    ++next_rank;
    ranks[a * node_count + b] = next_rank << 1 | 1;
    ranks[b * node_count + a] = next_rank << 1;
    return true;
  };
  std::vector<std::uint64_t> stack{0};
  std::vector<NodePair> aabb_vs_node;
  std::vector<NodePair> node_vs_node;
  std::uint64_t tests = 0;
  while (!stack.empty()) {
    const std::uint64_t n = stack.back();
    stack.pop_back();
    const std::span<const std::uint64_t> children = nodes.get_children(n);
    for (const std::uint64_t c : children) {
      aabb_vs_node.emplace_back(n, c);
      stack.push_back(c);
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
      for (std::size_t j = i + 1; j < children.size(); ++j) {
        const OrderedPair p = OrderedPair::from({children[i], children[j]});
        node_vs_node.emplace_back(p.low, p.high);
      }
    }
    while (!aabb_vs_node.empty() || !node_vs_node.empty()) {
      // A tree with a cycle would never drain: at most one test per node pair.
      if (++tests > max_tests) return false;
      const bool own_vs_subtree = !aabb_vs_node.empty();
      std::vector<NodePair>& from = own_vs_subtree ? aabb_vs_node : node_vs_node;
      const auto [a, b] = from.back();
      from.pop_back();
      if (!rank_test(a, b)) return false;
      for (const std::uint64_t c : nodes.get_children(b)) aabb_vs_node.emplace_back(a, c);
      if (own_vs_subtree) continue;
      const std::span<const std::uint64_t> ca = nodes.get_children(a);
      for (const std::uint64_t c : ca) aabb_vs_node.emplace_back(b, c);
      for (const std::uint64_t x : ca) {
        for (const std::uint64_t y : nodes.get_children(b)) {
          if (x == y) continue;
          const OrderedPair p = OrderedPair::from({x, y});
          node_vs_node.emplace_back(p.low, p.high);
        }
      }
    }
  }

  // Every collider pair the walk can emit, by its key: the rank of the owners' test,
  // then the tags (list position, then index: 6 bits each) of the collider of the
  // test's first node and of the other. Ascending keys are the walk's order.
  std::vector<std::uint64_t> keys;
  for (std::size_t i = 0; i < sweep_order_.size(); ++i) {
    for (std::size_t j = i + 1; j < sweep_order_.size(); ++j) {
      const std::uint64_t x = sweep_order_[i], y = sweep_order_[j];
      const std::uint32_t entry = ranks[owners[x] * node_count + owners[y]];
      if (entry == 0) continue;
      const std::uint64_t tx = slots[x] << 6 | x, ty = slots[y] << 6 | y;
      keys.push_back(std::uint64_t{entry >> 1} << 24 | ((entry & 1) != 0 ? tx << 12 | ty : ty << 12 | tx));
    }
  }
  std::sort(keys.begin(), keys.end());
  collider_count_ = collider_count;
  positions_.assign(collider_count * collider_count, kUnranked);
  ranked_pairs_.clear();
  for (const std::uint64_t key : keys) {
    const std::uint64_t first = key >> 12 & 63, second = key & 63;
    const auto position = static_cast<std::uint16_t>(ranked_pairs_.size());
    positions_[first * collider_count + second] = position;
    positions_[second * collider_count + first] = position;
    ranked_pairs_.push_back({static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(second)});
  }
  return true;
}

}  // namespace tarvensim_broadphase::spatial_acc
