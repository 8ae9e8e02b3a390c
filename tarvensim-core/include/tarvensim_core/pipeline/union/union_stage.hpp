#pragma once

#include "tarven_utils/mem/object/object_pools.hpp"
#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/pipeline/context.hpp"

namespace tarvensim_core::pipeline::union_ {

/// Decides which articulations are solved together this step. Starting from one
/// singleton per articulation in both forests of `ConstraintData`, every active
/// constraint plug-in unites the articulations its constraints couple (unless
/// `disable_constraints`), every active implicit-damping plug-in those its
/// dampers couple (unless `disable_damping`); the articulations, keyed by
/// (island root, group root, index) and sorted, then lay out the step's
/// `ConstraintIslandHierarchy`. A world of at most one articulation asks no plug-in:
/// its one island and group are the same whatever they couple. Runs after
/// `ComputeDofWorldAxes`.
struct UnionStage {
  void run_with_mems(const StepContext& ctx, tarven_utils::mem::object::ObjectPoolsCell& pools) const;
};

}  // namespace tarvensim_core::pipeline::union_

TARVEN_TYPE_NAME(tarvensim_core::pipeline::union_::UnionStage, "tarvensim_core::pipeline::union::UnionStage");
