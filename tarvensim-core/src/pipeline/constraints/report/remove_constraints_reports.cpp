#include "tarvensim_core/pipeline/constraints/report/remove_constraints_reports.hpp"

namespace tarvensim_core::pipeline::constraints {

void remove_present_constraints_reports(data::InstanceState& world) {
  // `remove` searches the hash map even for an absent record.
  if (world.contains<BuildConstraintReport>()) world.remove<BuildConstraintReport>();
  if (world.contains<SolveConstraintsReport>()) world.remove<SolveConstraintsReport>();
}

}  // namespace tarvensim_core::pipeline::constraints
