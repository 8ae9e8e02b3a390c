#pragma once

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/pipeline/context.hpp"

namespace tarvensim_core::pipeline::implicit_damping_force {

/// Collects the step's implicit dampers: resets `ImplicitDampingForces` (over the
/// world's degrees of freedom) and `MassGroupToDampingForces` (one empty list per
/// group of this step's `ConstraintIslandHierarchy`), then runs every active
/// plug-in of the model's implicit-damping set in registration order. Runs after
/// `ComputeDofWorldAxes` and `UnionStage`.
struct BuildImplicitDampingForce {
  void run(const StepContext& ctx) const;
};

}  // namespace tarvensim_core::pipeline::implicit_damping_force

TARVEN_TYPE_NAME(tarvensim_core::pipeline::implicit_damping_force::BuildImplicitDampingForce,
                 "tarvensim_core::pipeline::implicit_damping_force::BuildImplicitDampingForce");
