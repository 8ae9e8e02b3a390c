#pragma once

// Friction bounds that follow the Newton iterate: a friction row's bounds ±μ·λₙ come
// from its normal row's impulse, which the iterate itself decides. Moving them during
// the Newton iteration, rather than re-solving under fixed bounds until they settle,
// lets one solve settle the bounds and the velocity together.

#include <span>

#include "tarvensim_core/algorithm/impulse_method/solver/constraint/unilateral_constraints_view.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/constraint_model.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton {

/// The bounds start where `ConstraintModel::prepare` put them (from the warm-start
/// impulses). `uni_forces` below are the row impulses of the evaluated iterate: a
/// normal row's impulse depends on its own residual alone, never on a friction
/// bound, so they give the targets μ·λₙ of the iterate whatever the bounds were.
class FollowedFrictionBounds {
public:
  /// The bounds have settled when moving them to their targets would change none by
  /// more than this fraction of the largest bound.
  static constexpr float kTolerance = 1e-3f;

  FollowedFrictionBounds(ConstraintModel& model, const constraint::UnilateralConstraintsView& uni)
      : model_(model), uni_(uni) {}

  /// After Newton's full step was accepted (`step_taken(true)`) the cost's model held
  /// over the step and the rows' zones have settled: moves the bounds to their
  /// targets as `settle` does. True when they moved: the iterate must be
  /// evaluated again. After a shortened step the bounds stay, so that they never
  /// chase the impulses of an iterate far from the minimum.
  bool follow(std::span<const float> uni_forces) { return after_full_step_ && settle(uni_forces); }

  /// Moves the bounds to their targets unless they have settled (at an iterate that
  /// minimises the cost under the present bounds); true when they moved. Moves that
  /// would reverse the last ones (Σ move·last move < 0: bounds alternating between
  /// two states as a load shifts between contacts that stick and slip) go half-way.
  bool settle(std::span<const float> uni_forces);

  /// Records how the line search ended: with Newton's full step or a shorter one.
  void step_taken(bool full_step) { after_full_step_ = full_step; }

private:
  static constexpr float kReversingRelaxation = 0.5f;

  ConstraintModel& model_;
  const constraint::UnilateralConstraintsView& uni_;
  bool after_full_step_ = false;
};

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton
