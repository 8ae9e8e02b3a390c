/*
 * Presents links and mocaps as one node numbering: links come first, then mocaps, which hang under
 * node 0 and have no children.
 */
#include "tarven_utils/index_check.hpp"
#include "tarvensim_broadphase/interface/link_querier.hpp"

namespace tarvensim_broadphase::interface {

using tarven_utils::checked_index;

std::optional<std::uint64_t> LinkQuerier::get_parent(std::uint64_t node) const {
  if (node < links.size()) return links[node].parent;
  return 0;
}

std::span<const std::uint64_t> LinkQuerier::get_children(std::uint64_t node) const {
  // Node 0's children are read from root_nodes, not from its link entry.
  if (node == 0) return root_nodes;
  if (node < links.size()) return links[node].children;
  return {};
}

std::span<const std::uint64_t> LinkQuerier::get_colliders(std::uint64_t node) const {
  if (node < links.size()) return links[node].colliders;
  (void)checked_index(node, len());
  // With 5 links, node 6 reads mocaps[1]; the check above keeps the offset in range.
  return mocaps[node - links.size()].colliders;
}

const OptionalAabb& LinkQuerier::local_aabb(std::uint64_t node) const {
  (void)checked_index(node, node_local_bounds.size());
  return node_local_bounds[node];
}

}  // namespace tarvensim_broadphase::interface
