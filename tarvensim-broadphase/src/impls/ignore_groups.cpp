/*
 * Works out which colliders belong to a common self-collision group and condenses that per node
 * for the BVH. A group is named by the outermost flagged link above a geometry's owner, so nested
 * flags merge into one group. The collider groups come first; the node summaries are then joined
 * from them, once per node and once per subtree.
 */
#include <cstdint>
#include <optional>
#include <vector>

#include "tarven_utils/index_check.hpp"
#include "tarvensim_broadphase/impls/model/ignore_groups.hpp"

namespace tarvensim_broadphase::impls::model {

using tarven_utils::at_checked;

namespace {

/// Per link, the outermost link with `disable_self_collision` among it and its
/// ancestors. Each link is resolved once: a walk up to the nearest resolved ancestor, then
/// down again, outer = the parent's outer, else the link itself when flagged.
std::vector<std::optional<std::uint64_t>> outermost_flagged_links(
    const std::vector<tarvensim_hl::model::apparent::ApparentLink>& links) {
  std::vector<std::optional<std::uint64_t>> outer(links.size());
  std::vector<bool> resolved(links.size(), false);
  std::vector<std::uint64_t> path;
  for (std::uint64_t start = 0; start < links.size(); ++start) {
    std::optional<std::uint64_t> link = start;
    // Climbs until a resolved link or the end of the parent chain, so parents may appear anywhere
    // in the list, but the chains must not form a cycle.
    while (link && !resolved[*link]) {
      path.push_back(*link);
      link = at_checked(links, *link).parent;
    }
    std::optional<std::uint64_t> above = link ? outer[*link] : std::nullopt;
    for (auto step = path.rbegin(); step != path.rend(); ++step) {
      // An outer group wins over the link's own flag. In the chain 0, 1, 2, 3 with 1 and 3
      // flagged, link 0 has no group and links 1, 2 and 3 all get group 1.
      if (!above && links[*step].disable_self_collision) above = *step;
      outer[*step] = above;
      resolved[*step] = true;
    }
    path.clear();
  }
  return outer;
}

}  // namespace

std::vector<std::optional<IgnoreCollisionGroup>> build_collider_ignore_groups(
    const tarvensim_core::model::scene::LowPhyScene& scene, const tarvensim_hl::model::apparent::ApparentModel& apparent) {
  const auto outer = outermost_flagged_links(apparent.links);
  std::vector<std::optional<IgnoreCollisionGroup>> groups(scene.colliders.size());
  for (std::uint64_t c = 0; c < scene.colliders.size(); ++c) {
    const auto& geom = at_checked(apparent.geoms, at_checked(apparent.collider_to_geom, c));
    // A geometry without an owner link leaves its collider ungrouped.
    if (geom.owner) groups[c] = at_checked(outer, *geom.owner);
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
    // Checks the index once, ahead of the plain subscripts on the next line.
    at_checked(self, node);
    self[node] = self[node].join(group ? IgnoreGroupSummary::single(*group) : IgnoreGroupSummary::ungrouped());
  }
  // Starts as a copy, so that self keeps describing a node's own colliders while the loop folds
  // children into subtree.
  std::vector<IgnoreGroupSummary> subtree = self;
  // Runs from the last node down so that a node is complete before it is joined into its parent;
  // this relies on links being stored after their parents. Mocaps, numbered after the links, are
  // folded into node 0. With 2 links and 1 mocap, node 2 joins node 0, then link 1 joins its
  // parent.
  for (std::uint64_t i = subtree.size(); i-- > 0;) {
    std::optional<std::uint64_t> parent = i < links ? scene.links[i].parent : std::optional<std::uint64_t>(0);
    if (!parent) continue;
    subtree[*parent] = subtree[*parent].join(subtree[i]);
  }
  return {std::move(self), std::move(subtree)};
}

}  // namespace tarvensim_broadphase::impls::model
