#pragma once

// The two broad-phase stages of a step.

#include "tarven_utils/mem/object/object_pools.hpp"
#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/pipeline/context.hpp"

namespace tarvensim_broadphase::impls::stage {

/// After ForwardKinematic: refreshes the collider world bounds and runs the model's
/// algorithm into the pipeline's `BroadPhasePairs`. The pairs are kept when
/// `report_flags.pairs` is set or neither contacts nor constraints are disabled;
/// otherwise they are emptied again (the workspace is refreshed either way).
struct BroadPhase {
  void run_with_mems(const tarvensim_core::pipeline::StepContext& ctx, tarven_utils::mem::object::ObjectPoolsCell& pools) const;
};

/// After BroadPhase: copies the workspace and the pairs into the world's data while
/// their report flags are set, and removes the copies otherwise.
struct BroadPhaseReportStage {
  void run(const tarvensim_core::pipeline::StepContext& ctx) const;
};

}  // namespace tarvensim_broadphase::impls::stage

TARVEN_TYPE_NAME(tarvensim_broadphase::impls::stage::BroadPhase, "tarvensim_broadphase::impls::stage::BroadPhase");
TARVEN_TYPE_NAME(tarvensim_broadphase::impls::stage::BroadPhaseReportStage,
                 "tarvensim_broadphase::impls::stage::BroadPhaseReportStage");
