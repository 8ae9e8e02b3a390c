#include "tarven_utils/fault.hpp"
#include "tarven_utils/index_check.hpp"
#include "tarvensim_broadphase/spatial_acc/bvh_tree.hpp"

namespace tarvensim_broadphase::spatial_acc {

using interface::include_aabb;
using interface::OptionalAabb;

OptionalAabb BvhTree::get_world_aabb(std::uint64_t index) const { return node(index).subtree_aabb; }

void BvhTree::refit(const interface::LinkQuerier& querier, const interface::QueryCollider& colliders,
                    const interface::ColliderWorldBoundCache& world_bounds, const OptionalAabb& root_bounds) {
  const std::uint64_t count = querier.len();
  if (count == 0) tarven_utils::fault("the link tree has no world link");
  nodes.assign(count, BvhNode{});
  nodes[0].self_aabb = root_bounds;
  for (std::uint64_t c = 0; c < colliders.len(); ++c) {
    const std::uint64_t owner = colliders.owner_node(c);
    if (owner == 0) continue;
    (void)tarven_utils::checked_index(owner, count);
    if (const interface::Aabb3* box = world_bounds.get(c).usable_box()) include_aabb(nodes[owner].self_aabb, *box);
  }
  for (std::uint64_t j = count; j-- > 0;) {
    BvhNode& n = nodes[j];
    if (n.self_aabb) include_aabb(n.subtree_aabb, *n.self_aabb);
    if (!n.subtree_aabb) continue;
    if (const std::optional<std::uint64_t> parent = querier.get_parent(j)) {
      include_aabb(nodes[*parent].subtree_aabb, *n.subtree_aabb);
    }
  }
}

}  // namespace tarvensim_broadphase::spatial_acc
