#pragma once

#include "tarven_utils/mem/object/object_pools.hpp"
#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/pipeline/context.hpp"

namespace tarvensim_core::pipeline::explicit_force {

/// Gathers the step's explicit forces into the thread's `ExplicitForceData`
/// (inserted empty when absent): both arrays zeroed to one entry per degree of
/// freedom, then every active plug-in of the model's `ExplicitForcePluginSet` in
/// registration order (unless `disable_constraints`), then the forces and
/// accelerations applied to the world since the last step. Runs after
/// `ComputeInertiaMatrixBiasForce` and `ComputeDofWorldAxes`.
struct BuildExplicitForce {
  void run_with_mems(const StepContext& ctx, tarven_utils::mem::object::ObjectPoolsCell& pools) const;
};

}  // namespace tarvensim_core::pipeline::explicit_force

TARVEN_TYPE_NAME(tarvensim_core::pipeline::explicit_force::BuildExplicitForce,
                 "tarvensim_core::pipeline::explicit_force::BuildExplicitForce");
