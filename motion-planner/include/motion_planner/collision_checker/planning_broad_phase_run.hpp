#pragma once

// One run of a planning broad phase outside any step.

#include <span>
#include <vector>

#include "tarvensim_broadphase/broad_phase/execute_broad_phase.hpp"
#include "tarvensim_broadphase/impls/stage/broad_phase_workspace.hpp"
#include "tarvensim_core/model/model.hpp"

namespace motion_planner::collision_checker {

/// One run of `algorithm` over the colliders placed at `transforms` (links, then
/// mocap bodies) with the model's own collider bounds, into `pairs`; traversal
/// scratch comes from the calling thread's pools.
void run_planning_broad_phase(const tarvensim_core::model::Model& model,
                              const tarvensim_broadphase::broad_phase::ExecuteBroadPhase& algorithm,
                              std::span<const velkora_math::spatial::transform::PluckerTransform> transforms,
                              tarvensim_broadphase::impls::stage::BroadPhaseWorkspace& workspace,
                              std::vector<tarvensim_core::utils::OrderedPair>& pairs);

}  // namespace motion_planner::collision_checker
