#include "motion_planner/planner/tree.hpp"

#include <algorithm>

#include "tarven_utils/index_check.hpp"

namespace motion_planner::planner {

std::vector<std::vector<float>> Tree::path_to_root(std::uint64_t index) const {
  std::vector<std::vector<float>> branch;
  std::uint64_t i = tarven_utils::checked_index(index, nodes.size());
  while (true) {
    branch.push_back(nodes[i].config);
    if (i == 0) break;
    i = tarven_utils::checked_index(nodes[i].parent, nodes.size());
  }
  std::reverse(branch.begin(), branch.end());
  return branch;
}

path::JointPath extract_path(const Tree& tree_a, std::uint64_t a, const Tree& tree_b, std::uint64_t b,
                             bool a_is_start) {
  auto branch_a = tree_a.path_to_root(a);
  auto branch_b = tree_b.path_to_root(b);
  auto& first = a_is_start ? branch_a : branch_b;
  auto& second = a_is_start ? branch_b : branch_a;
  std::reverse(second.begin(), second.end());
  // Vector equality compares as floats, so a NaN never matches.
  if (!first.empty() && !second.empty() && first.back() == second.front()) first.pop_back();
  first.insert(first.end(), second.begin(), second.end());
  return path::JointPath(first);
}

}  // namespace motion_planner::planner
