#pragma once

// A search tree of joint configurations, appended only, and the path between the
// two trees of a bidirectional search once they meet.

#include <cstdint>
#include <vector>

#include "motion_planner/path.hpp"

namespace motion_planner::planner {

struct TreeNode {
  std::vector<float> config;
  /// Index into the same tree; the root (node 0) is its own parent.
  std::uint64_t parent = 0;
};

struct Tree {
  std::vector<TreeNode> nodes;

  /// Configurations from the root to node `index`, root first (copies). An index
  /// outside the tree faults.
  std::vector<std::vector<float>> path_to_root(std::uint64_t index) const;
};

/// The path from the start to the goal through node `a` of `tree_a` and node `b` of
/// `tree_b`; `a_is_start` says which tree grew from the start. When the two branch
/// ends are equal (every value equal as floats) the duplicate is dropped.
path::JointPath extract_path(const Tree& tree_a, std::uint64_t a, const Tree& tree_b, std::uint64_t b,
                             bool a_is_start);

}  // namespace motion_planner::planner
