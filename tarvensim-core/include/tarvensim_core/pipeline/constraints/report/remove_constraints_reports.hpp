#pragma once

#include "tarvensim_core/data/instance_state.hpp"
#include "tarvensim_core/pipeline/constraints/report/build_constraint_report.hpp"
#include "tarvensim_core/pipeline/constraints/report/solve_constraints_report.hpp"

namespace tarvensim_core::pipeline::constraints {

/// `remove_constraints_reports` once one of the two is present.
void remove_present_constraints_reports(data::InstanceState& world);

/// Removes `BuildConstraintReport` and `SolveConstraintsReport` from the world
/// when present; absent ones are no error. The presence tests inline: they run
/// twice on every step without reports, and are an array load each.
inline void remove_constraints_reports(data::InstanceState& world) {
  if (world.contains<BuildConstraintReport>() || world.contains<SolveConstraintsReport>()) {
    remove_present_constraints_reports(world);
  }
}

}  // namespace tarvensim_core::pipeline::constraints
