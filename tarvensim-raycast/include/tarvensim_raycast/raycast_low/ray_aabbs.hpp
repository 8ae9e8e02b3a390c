#pragma once

#include "tarvensim_broadphase/impls/stage/broad_phase_workspace.hpp"
#include "tarvensim_core/data/instance_state.hpp"
#include "tarvensim_core/model/model.hpp"
#include "tarvensim_raycast/raycast_low/raycast_candidates.hpp"
#include "tarvensim_raycast/raycast_low/raycast_info.hpp"

namespace tarvensim_raycast::raycast_low {

/// Appends the colliders the ray may hit: those whose world box it crosses, found
/// the way the last broad-phase run of `workspace` was organised (its BVH or grid
/// over the world boxes that run cached, or, for the brute-force kind, every
/// finite collider boxed at the world's current `GlobalTransforms`), then every
/// infinite plane it meets within its maximum distance. Local bounds are the
/// workspace's when the world has `GeomSizes` and the workspace's size caches are
/// valid, else the model's.
///
/// Faults with "Data not found: ..." without `BroadPhaseModel` or `LowPhyScene` in
/// the model or `GlobalTransforms` in the world.
void ray_aabbs(const tarvensim_core::model::Model::Store& model, const tarvensim_core::data::InstanceState& world,
               const tarvensim_broadphase::impls::stage::BroadPhaseWorkspace& workspace, const RaycastInfo& info,
               RaycastCandidates& out);

}  // namespace tarvensim_raycast::raycast_low
