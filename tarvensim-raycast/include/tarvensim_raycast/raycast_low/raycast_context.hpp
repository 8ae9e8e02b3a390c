#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>

#include "tarvensim_broadphase/impls/stage/broad_phase_workspace.hpp"
#include "tarvensim_core/data/instance_state.hpp"
#include "tarvensim_core/model/model.hpp"
#include "tarvensim_raycast/raycast_low/raycast_candidates.hpp"
#include "tarvensim_raycast/raycast_low/raycast_info.hpp"

namespace tarvensim_raycast::raycast_low {

/// The closest hit of a ray over one world: the coarse pass (`ray_aabbs`) over the
/// given broad-phase workspace, then the exact shape casts, skipping every
/// candidate whose box entry is not nearer than the best hit so far. Equal
/// distances keep the earlier candidate.
///
/// The BVH and grid passes see the world boxes of the workspace's last run; the
/// exact casts use the world's current transforms and geometry sizes.
struct RaycastContext {
  const tarvensim_core::model::Model::Store& model;
  const tarvensim_core::data::InstanceState& world;
  const tarvensim_broadphase::impls::stage::BroadPhaseWorkspace& workspace;
  RaycastCandidates& candidates;

  std::optional<ClosestRayHit> cast_closest(const RaycastInfo& info);

  /// As `cast_closest`, never returning a collider of `excluded` (ascending;
  /// an unsorted list faults with "excluded colliders must be sorted ascending").
  std::optional<ClosestRayHit> cast_closest_filtered(const RaycastInfo& info,
                                                     std::span<const std::uint64_t> excluded);
};

/// The closest hit over a world between steps, through the world's copy of the
/// workspace of its last broad-phase run. `RaycastError` while the model's
/// `report_flags.workspace` is off or no step has published a workspace since it
/// was switched on.
std::expected<std::optional<ClosestRayHit>, RaycastError> raycast_closest(
    const tarvensim_core::model::Model& model, const tarvensim_core::data::InstanceState& world,
    const RaycastInfo& info);

}  // namespace tarvensim_raycast::raycast_low
