#pragma once

#include "tarvensim_core/data/instance_state.hpp"

namespace tarvensim_core::pipeline::constraints {

/// Removes `BuildConstraintReport` and `SolveConstraintsReport` from the world
/// when present; absent ones are no error.
void remove_constraints_reports(data::InstanceState& world);

}  // namespace tarvensim_core::pipeline::constraints
