#pragma once

// The whole constraint part of the primal Newton cost at a velocity.

#include <span>

#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/constraint_model.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton {

/// The constraint part of the cost at `velocity` (Gauss term excluded): the
/// equality rows' costs, then every unilateral row's bounded-row cost.
float evaluate_constraint_cost(std::span<const float> velocity, const constraint::EqualityConstraintsView& eq,
                               const constraint::UnilateralConstraintsView& uni, const ConstraintModel& model);

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton
