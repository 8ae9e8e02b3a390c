#pragma once

// The node tree the broad phase walks: links, then mocap bodies.

#include <cstdint>
#include <optional>
#include <span>

#include "tarven_utils/index_check.hpp"

#include "tarvensim_broadphase/interface/aabb.hpp"
#include "tarvensim_core/model/link/link.hpp"
#include "tarvensim_core/model/mocap/mocap.hpp"

namespace tarvensim_broadphase::interface {

/// With L links and M mocap bodies, node i < L is link i (node 0 the world link) and
/// node L + m is mocap body m. Parents carry lower indices than their children.
struct LinkQuerier {
  std::span<const tarvensim_core::model::link::Link> links;
  std::span<const tarvensim_core::model::mocap::Mocap> mocaps;
  /// One optional box per node: the node's finite colliders placed in its frame.
  std::span<const OptionalAabb> node_local_bounds;
  /// The world link's children, then every mocap node.
  std::span<const std::uint64_t> root_nodes;

  /// L + M.
  std::uint64_t len() const { return links.size() + mocaps.size(); }
  bool is_empty() const { return len() == 0; }
  // Inline: the searches ask for every node they visit.

  /// A link's parent link (none for node 0); node 0 for a mocap node.
  std::optional<std::uint64_t> get_parent(std::uint64_t node) const {
    if (node >= links.size()) return 0;
    // Built from the parts rather than copied whole: a copied optional went
    // through the stack in pieces and was read back at once (a stalled load).
    const std::optional<std::uint64_t>& parent = links[node].parent;
    if (!parent) return std::nullopt;
    return *parent;
  }
  /// Node 0: `root_nodes`; another link: its child links; a mocap node: none.
  std::span<const std::uint64_t> get_children(std::uint64_t node) const {
    if (node == 0) return root_nodes;
    if (node < links.size()) return links[node].children;
    return {};
  }
  /// The node's own colliders; a node beyond L + M faults.
  std::span<const std::uint64_t> get_colliders(std::uint64_t node) const {
    if (node < links.size()) return links[node].colliders;
    (void)tarven_utils::checked_index(node, len());
    return mocaps[node - links.size()].colliders;
  }
  /// The node's local bound; a node beyond the array faults.
  const OptionalAabb& local_aabb(std::uint64_t node) const {
    return node_local_bounds[tarven_utils::checked_index(node, node_local_bounds.size())];
  }
};

}  // namespace tarvensim_broadphase::interface
