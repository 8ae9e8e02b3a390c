#pragma once

// The row impulses after Newton's last step, taken once it has fallen below the
// tolerance.

#include <span>

#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/constraint_model.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/exact_line_search.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton {

/// Every row's impulse at the end of Newton's full step along `line`, f(t + s), into
/// `eq_forces` and `uni_forces`: the impulses a converged solve reports, with the
/// step taken.
///
/// At the iterate the step was solved from, the row impulses f(v) and the momentum
/// the solve gives, M·(v − v_free), differ by the gradient g = M·(v − v_free) − Jᵀ·f(v).
/// A step below the tolerance can leave much of g: along a stiff row
/// H = M + Jᵀ·D·J is far above M, so d = −H⁻¹·g is small where g is not (a resting
/// body's contacts then report a tenth more or less than its weight). Where no row
/// changes its zone over d the cost is quadratic between v and v + d, and v + d is its
/// minimum, where Jᵀ·f(v + d) = M·(v + d − v_free): the impulses reported are those
/// the new velocity was given.
void row_forces_after_step(const CostLine& line, const ConstraintModel& model, std::span<float> eq_forces,
                           std::span<float> uni_forces);

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton
