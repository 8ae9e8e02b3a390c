#pragma once

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/pipeline/context.hpp"

namespace tarvensim_core::pipeline::constraints {

/// Solves the step's islanded system (backend forced by TARVENSIM_SOLVER_BACKEND,
/// read on every run, or once for a run of steps inside a `SolverBackendScope`:
/// "sparse" or "dense", anything else automatic), writes the
/// constrained velocities and accelerations back into the world, advances the
/// positions with them (`integrate_position`), fills the world's
/// `SolveConstraintsReport` while reports are on, and hands every active
/// constraint plug-in the solved impulses of its rows. Runs after
/// `BuildConstraints`, `ComputeInertiaMatrixBiasForce` and `BuildExplicitForce`.
struct SolveConstraints {
  void run(const StepContext& ctx) const;
};

}  // namespace tarvensim_core::pipeline::constraints

TARVEN_TYPE_NAME(tarvensim_core::pipeline::constraints::SolveConstraints,
                 "tarvensim_core::pipeline::constraints::SolveConstraints");
