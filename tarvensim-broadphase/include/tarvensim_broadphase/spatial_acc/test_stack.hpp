#pragma once

// The explicit stacks of the BVH pair search, kept with its tree.

#include <cstdint>
#include <utility>
#include <vector>

#include "tarvensim_broadphase/spatial_acc/bvh_pair_order.hpp"
#include "tarvensim_broadphase/spatial_acc/grid_overlap_search.hpp"

namespace tarvensim_broadphase::spatial_acc {

struct TestStack {
  /// Nodes awaiting descent; starts as [0].
  std::vector<std::uint64_t> nodes{0};
  /// (a, b): subtree of a against subtree of b.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> node_vs_node_pairs;
  /// (a, b): own colliders of a against the subtree of b.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> aabb_vs_node_pairs;
  /// (node, plane collider) of the infinite-plane pass.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> infinite_vs_node_pairs;
  /// The sorted all-pairs form of a small world: its boxed colliders (not node 0's).
  std::vector<BoxedCollider> boxed_colliders;
  /// The overlapping grid pairs of node 0's children, with their order along its sweep.
  GridOverlapSearch grid_overlaps;

  /// Back to [0] and empty pair stacks, capacities kept.
  void reset() {
    nodes.clear();
    nodes.push_back(0);
    node_vs_node_pairs.clear();
    aabb_vs_node_pairs.clear();
    infinite_vs_node_pairs.clear();
  }
};

}  // namespace tarvensim_broadphase::spatial_acc
