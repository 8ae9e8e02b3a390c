#include "tarvensim_core/pipeline/constraints/report/remove_constraints_reports.hpp"

#include "tarvensim_core/pipeline/constraints/report/build_constraint_report.hpp"
#include "tarvensim_core/pipeline/constraints/report/solve_constraints_report.hpp"

namespace tarvensim_core::pipeline::constraints {

void remove_constraints_reports(data::InstanceState& world) {
  world.remove<BuildConstraintReport>();
  world.remove<SolveConstraintsReport>();
}

}  // namespace tarvensim_core::pipeline::constraints
