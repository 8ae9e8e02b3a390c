/*
 * Re-evaluates the row laws at the residuals r + s, the end of a full step α = 1, and overwrites
 * the two force spans without touching a matrix or gradient.
 */
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/converged_step.hpp"

#include "algorithm/impulse_method/check.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton {

void row_forces_after_step(const CostLine& line, const ConstraintModel& model, std::span<float> eq_forces,
                           std::span<float> uni_forces) {
  check_copy_len(eq_forces.size(), line.eq_residuals.size());
  check_copy_len(uni_forces.size(), line.uni_residuals.size());
  check_same_len(line.eq_steps.size(), line.eq_residuals.size());
  check_same_len(line.uni_steps.size(), line.uni_residuals.size());
  check_same_len(model.eq_weights.size(), line.eq_residuals.size());
  check_same_len(model.uni_weights.size(), line.uni_residuals.size());
  // Residuals are affine in the velocity, so adding the step's product moves them without another
  // pass over J: r = −0.5 and s = 0.2 evaluate the row at −0.3.
  for (std::size_t i = 0; i < eq_forces.size(); ++i)
    eq_forces[i] = equality_row(line.eq_residuals[i] + line.eq_steps[i], model.eq_weights[i]).force;
  for (std::size_t row = 0; row < uni_forces.size(); ++row)
    uni_forces[row] = model.uni_row(row, line.uni_residuals[row] + line.uni_steps[row]).force;
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton
