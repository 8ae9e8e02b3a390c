#include "tarven_utils/index_check.hpp"
#include "tarvensim_broadphase/impls/model/ignore_groups.hpp"

namespace tarvensim_broadphase::impls::model {

using tarven_utils::at_checked;

std::vector<std::optional<IgnoreCollisionGroup>> build_collider_ignore_groups(
    const tarvensim_core::model::scene::LowPhyScene& scene, const tarvensim_hl::model::apparent::ApparentModel& apparent) {
  std::vector<std::optional<IgnoreCollisionGroup>> groups(scene.colliders.size());
  for (std::uint64_t c = 0; c < scene.colliders.size(); ++c) {
    const auto& geom = at_checked(apparent.geoms, at_checked(apparent.collider_to_geom, c));
    std::optional<std::uint64_t> link = geom.owner;
    while (link) {
      const auto& l = at_checked(apparent.links, *link);
      if (l.disable_self_collision) groups[c] = *link;
      link = l.parent;
    }
  }
  return groups;
}

std::pair<std::vector<IgnoreGroupSummary>, std::vector<IgnoreGroupSummary>> build_node_ignore_group_summaries(
    const tarvensim_core::model::scene::LowPhyScene& scene,
    const std::vector<std::optional<IgnoreCollisionGroup>>& collider_groups) {
  const std::uint64_t links = scene.links.size();
  std::vector<IgnoreGroupSummary> self(links + scene.mocaps.size());
  for (std::uint64_t k = 0; k < scene.colliders.size(); ++k) {
    const auto& parent = scene.colliders[k].parent;
    const std::uint64_t node =
        parent.kind == tarvensim_core::model::collider::BodyKind::Link ? parent.index : links + parent.index;
    const auto& group = at_checked(collider_groups, k);
    at_checked(self, node);
    self[node] = self[node].join(group ? IgnoreGroupSummary::single(*group) : IgnoreGroupSummary::ungrouped());
  }
  std::vector<IgnoreGroupSummary> subtree = self;
  for (std::uint64_t i = subtree.size(); i-- > 0;) {
    std::optional<std::uint64_t> parent = i < links ? scene.links[i].parent : std::optional<std::uint64_t>(0);
    if (!parent) continue;
    subtree[*parent] = subtree[*parent].join(subtree[i]);
  }
  return {std::move(self), std::move(subtree)};
}

}  // namespace tarvensim_broadphase::impls::model
