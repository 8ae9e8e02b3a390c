#include "tarvensim_core/pipeline/constraints/report/remove_constraints_reports.hpp"

#include "tarvensim_core/pipeline/constraints/report/build_constraint_report.hpp"
#include "tarvensim_core/pipeline/constraints/report/solve_constraints_report.hpp"

namespace tarvensim_core::pipeline::constraints {

void remove_constraints_reports(data::InstanceState& world) {
  // Runs on every step without reports: `contains` is one array load, while
  // `remove` searches the hash map even for an absent record.
  if (world.contains<BuildConstraintReport>()) world.remove<BuildConstraintReport>();
  if (world.contains<SolveConstraintsReport>()) world.remove<SolveConstraintsReport>();
}

}  // namespace tarvensim_core::pipeline::constraints
