#pragma once

// Self-collision groups of colliders and their per-node summaries.

#include <optional>
#include <utility>
#include <vector>

#include "tarvensim_broadphase/broad_phase/traversal_filters.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"

namespace tarvensim_broadphase::impls::model {

using broad_phase::IgnoreCollisionGroup;
using broad_phase::IgnoreGroupSummary;

/// One optional group per collider: the outermost link with `disable_self_collision`
/// on the path from the collider's owning link to the root (nested flagged links
/// merge into the outer one's group); none for a world-level geometry or an
/// unflagged path.
std::vector<std::optional<IgnoreCollisionGroup>> build_collider_ignore_groups(
    const tarvensim_core::model::scene::LowPhyScene& scene, const tarvensim_hl::model::apparent::ApparentModel& apparent);

/// (self summaries, subtree summaries), one per node: the join of the node's own
/// colliders' groups, and of its whole subtree (mocap nodes join into node 0).
std::pair<std::vector<IgnoreGroupSummary>, std::vector<IgnoreGroupSummary>> build_node_ignore_group_summaries(
    const tarvensim_core::model::scene::LowPhyScene& scene,
    const std::vector<std::optional<IgnoreCollisionGroup>>& collider_groups);

}  // namespace tarvensim_broadphase::impls::model
