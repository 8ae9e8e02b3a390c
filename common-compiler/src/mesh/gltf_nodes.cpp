#include "gltf_nodes.hpp"

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <tarven_utils/nesting_limit.hpp>

namespace common_compiler::mesh {

std::expected<void, std::string> check_node_trees(const tinygltf::Model& model) {
  const std::size_t count = model.nodes.size();
  std::vector<std::optional<std::size_t>> parent(count);
  for (std::size_t i = 0; i < count; ++i) {
    for (const int child : model.nodes[i].children) {
      if (child < 0 || static_cast<std::size_t>(child) >= count)
        return std::unexpected(fmt::format("node {} names child {} of {} nodes", i, child, count));
      std::optional<std::size_t>& of = parent[static_cast<std::size_t>(child)];
      if (of) return std::unexpected(fmt::format("node {} is a child of nodes {} and {}", child, *of, i));
      of = i;
    }
  }
  // With one parent at most, the nodes a walk down from the roots misses lie on cycles.
  std::vector<bool> reached(count, false);
  std::vector<std::pair<std::size_t, std::size_t>> pending;
  for (std::size_t root = 0; root < count; ++root)
    if (!parent[root]) pending.emplace_back(root, 1);
  while (!pending.empty()) {
    const auto [node, depth] = pending.back();
    pending.pop_back();
    if (depth > tarven_utils::kMaxNestingDepth)
      return std::unexpected(fmt::format("node {}: {}", node, tarven_utils::nesting_too_deep_message()));
    reached[node] = true;
    for (const int child : model.nodes[node].children) pending.emplace_back(static_cast<std::size_t>(child), depth + 1);
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (reached[i]) continue;
    // Up the parents of a missed node, which are missed too: after `count` steps the walk
    // goes round the cycle.
    std::size_t on_cycle = i;
    for (std::size_t step = 0; step < count; ++step) on_cycle = *parent[on_cycle];
    return std::unexpected(fmt::format("node {} is its own ancestor", on_cycle));
  }
  return {};
}

}  // namespace common_compiler::mesh
