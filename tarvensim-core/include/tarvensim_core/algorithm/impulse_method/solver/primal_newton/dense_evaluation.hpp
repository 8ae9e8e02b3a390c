#pragma once

// The dense evaluation of the primal Newton cost
//   cost(v) = ½·(v − v_free)ᵀ·M·(v − v_free) + Σ row costs
// with its gradient, row forces and Hessian, on a `CachedPrimalWorkspace`.

#include <cstdint>
#include <span>

#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/checked_rows.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/constraint_model.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/primal_workspace_pool.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton {

/// The rows of one island with their cost model, and their Jacobians checked once for
/// the walks of every iteration.
struct PrimalRows {
  PrimalRows(const constraint::EqualityConstraintsView& eq, const constraint::UnilateralConstraintsView& uni,
             const ConstraintModel& model)
      : eq(eq), uni(uni), model(model), eq_rows(eq.J_eq), uni_rows(uni.J_uni) {}

  const constraint::EqualityConstraintsView& eq;
  const constraint::UnilateralConstraintsView& uni;
  const ConstraintModel& model;
  CheckedRows eq_rows;
  CheckedRows uni_rows;
};

struct PrimalEvaluation {
  float cost = 0.0f;
  /// ½·(v − v_free)ᵀ·M·(v − v_free)
  float gauss = 0.0f;
  /// The cached factor holds the Hessian at the iterate: the Hessian was not rebuilt.
  bool hessian_unchanged = false;
};

/// Residual cache: r = J·v + eq_position_error for equality rows and
/// r = J·v + uni_references for unilateral rows, each J·v summed as `CsVecView::dot`;
/// marks the cache valid.
void prepare_primal_residuals(std::span<const float> v, const PrimalRows& rows, PrimalConstraintEvaluationPlan& plan);

/// H = M + the curvature of every row in its present zone (`uni_weights`); records the
/// zones and weights as those of the last build.
void rebuild_hessian(const PrimalRows& rows, CachedPrimalWorkspace& w);

/// Evaluates the cost at the workspace's velocity iterate: fills v − v_free,
/// M·(v − v_free), the gradient and the row forces, and rebuilds the Hessian
/// unless (from 24 DOFs on) the cached factor is valid and no row changed its zone
/// or weight since the last build, or the factor followed the few that did
/// (`follow_row_changes_in_factor`).
PrimalEvaluation evaluate_primal_full(std::span<const float> v_free, const PrimalRows& rows, CachedPrimalWorkspace& w);

/// The whole cost at any velocity v, through the workspace's v − v_free, M·(v − v_free)
/// and residual cache, which it overwrites: the cache then holds v's residuals, for a
/// start at v to take. The cost has `evaluate_constraint_cost`'s bits for its rows.
float evaluate_primal_cost(std::span<const float> v_free, std::span<const float> v, const PrimalRows& rows,
                           CachedPrimalWorkspace& w);

/// The constraint part of the cost at the line-search trial v + α·d, every
/// residual taken as r + α·s from the cache.
struct TrialEvaluation {
  float constraint_cost = 0.0f;
  /// Every row kept its zone and weight of the last Hessian build and the cached
  /// factor is valid.
  bool hessian_unchanged = false;
};

/// From 24 DOFs on (`full`), also records the trial's row forces, zones and weights, and
/// whether every row kept its state of the last build; otherwise only the cost is computed.
/// The gradient is not touched: where the Hessian stands, `gradient_after_trial` forms it at
/// the accepted iterate, and elsewhere the next evaluation does.
TrialEvaluation evaluate_primal_trial(float alpha, bool full, const PrimalRows& rows, CachedPrimalWorkspace& w);

/// `evaluate_primal_full` at the iterate an accepted full trial (`evaluate_primal_trial`
/// from 24 DOFs on) moved to, under the bounds it was walked with: the rows' forces, zones,
/// weights and cost are the trial's, so that only the gradient is formed anew from
/// M·(v − v_free). The result has the full evaluation's bits: the iterate's residuals are
/// the trial's r + α·s, and the full walk's r + 0·s equals them (no residual is −0: J·v sums
/// from +0, and a + b is −0 only for a = −0) while every s is finite; with one that is not,
/// this is `evaluate_primal_full`.
PrimalEvaluation evaluate_primal_after_trial(std::span<const float> v_free, const PrimalRows& rows,
                                             CachedPrimalWorkspace& w, const TrialEvaluation& trial);

/// The gradient at the iterate an accepted full trial moved to, with M·(v − v_free) moved
/// by the step: g = M·(v − v_free) − Σ f·J over the trial's row forces.
void gradient_after_trial(const PrimalRows& rows, CachedPrimalWorkspace& w);

/// For every DOF: acceleration = (v_new − v_state)/dt, then v_state = v_new.
void write_velocity_state(std::span<float> v_state, std::span<float> acceleration, std::span<const float> v_new,
                          float dt);

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton
