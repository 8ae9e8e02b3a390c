#pragma once

#include "tarven_utils/mem/object/object_pools.hpp"
#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/pipeline/context.hpp"

namespace tarvensim_core::pipeline::constraints {

/// Turns the world's current state into the step's islanded system:
///   1. every active constraint plug-in appends its rows to the two row buffers
///      (counted per plug-in in `ConstraintPluginData`, and by plug-in name in the
///      world's `BuildConstraintReport` while reports are on);
///   2. per island, in hierarchy order: the dense effective-mass-group blocks of
///      the joint-space inertia, the per-DOF velocity, acceleration, explicit
///      force and acceleration, bias force, acceleration damping and parent
///      arrays, and the group's implicit dampers over its local DOFs;
///   3. every row goes to the island of its first entry's DOF, rows of an island
///      keeping their buffer order, with the maps between buffer and island order,
///      the warm-start impulses and the rows remapped to island-local DOFs.
/// Runs after `ComputeDofWorldAxes`, `ComputeInertiaMatrixBiasForce`,
/// `BuildExplicitForce`, `BuildImplicitDampingForce` and `UnionStage`.
struct BuildConstraints {
  void run_with_mems(const StepContext& ctx, tarven_utils::mem::object::ObjectPoolsCell& pools) const;
};

}  // namespace tarvensim_core::pipeline::constraints

TARVEN_TYPE_NAME(tarvensim_core::pipeline::constraints::BuildConstraints,
                 "tarvensim_core::pipeline::constraints::BuildConstraints");
