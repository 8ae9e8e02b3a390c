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

  /// Moves the bounds toward their targets unless they have settled (at an iterate
  /// that minimises the cost under the present bounds); true when they moved.
  ///
  /// The bounds b are the fixed point of b ← T(b), T(b) = μ·λₙ at the minimum under
  /// b, which plain moves Δ = T(b) − b reach only linearly: on a contact that presses
  /// harder as it slides, each move is ρ times the last. A move goes ω·Δ, ω from the
  /// ratio of the last two moves: with m = ω_last·Δ_last the last move applied and
  /// q = ω_last·(Δ·m)/|m|² = Δ·Δ_last/|Δ_last|², Δ = (1 − ω_last·(1 − ρ))·Δ_last
  /// gives 1 − ρ = (1 − q)/ω_last, and ω = ω_last/(1 − q) = 1/(1 − ρ) lands on the
  /// fixed point of a linear T. ω is kept in [½, 8], and is 1 for a first move or
  /// when the moves do not shrink (q ≥ 1); a move that reverses a plain one (q = −1:
  /// bounds alternating between two states as a load shifts between contacts that
  /// stick and slip) thus goes half-way.
  bool settle(std::span<const float> uni_forces);

  /// Records how the line search ended: with Newton's full step or a shorter one.
  void step_taken(bool full_step) { after_full_step_ = full_step; }

private:
  static constexpr float kLeastRelaxation = 0.5f;
  static constexpr float kLargestRelaxation = 8.0f;

  /// ω for the move Δ from the bounds' last move.
  float relaxation(std::span<const float> uni_forces) const;

  ConstraintModel& model_;
  const constraint::UnilateralConstraintsView& uni_;
  bool after_full_step_ = false;
  float last_relaxation_ = 1.0f;
};

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton
