#pragma once

// The constraint part of the primal Newton cost: per-row weights and references,
// contact groups, and the cost of equality and bounded unilateral rows.
//
// Every row k has a residual t = J_k·v + reference and a weight D = 1/R, R being
// the row's regularised inverse effective mass s·(J_k·M⁻¹·J_kᵀ) + a. A row's cost
// is the least ½·f²/D + f·t over its admissible forces f, so its force is
// f = −∂cost/∂t and its curvature ∂²cost/∂t².

#include <cstdint>
#include <span>
#include <vector>

#include "algebra_sparse/diagonal.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/constraint/unilateral_constraints_view.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton {

/// State of a row: whether its cost has curvature at its residual.
enum Zone : std::uint8_t {
  /// Bounded row clamped at a bound: no curvature.
  kZoneFree = 0,
  /// Quadratic: curvature D.
  kZoneQuadratic = 1,
};

/// Force, curvature and cost of one row at its residual.
struct RowEvaluation {
  float force = 0.0f;
  float curvature = 0.0f;
  float cost = 0.0f;
};

/// How far the friction bounds are from their targets, and the largest of them.
struct FrictionBoundSpread {
  float change;
  float largest_bound;
};

/// Per-solve cost data of an island's rows, rebuilt by `prepare` at every solve.
///
/// A friction row is a bounded row with bounds ±μ·λₙ, λₙ the impulse of its
/// normal row, held fixed through one Newton step and its line search
/// (`bound_friction`); the solver moves the bounds after evaluating each iterate
/// (`FollowedFrictionBounds`) until λₙ settles. Coupling the
/// normal and friction rows in one convex cost instead puts the solution on the
/// dual cone, J·v_normal = μ·|slip|: a sliding contact lifts off at μ times its
/// slip speed.
struct ConstraintModel {
  std::vector<float> eq_weights;
  std::vector<float> uni_weights;
  /// A unilateral row's residual is t = J·v + uni_references[row].
  std::vector<float> uni_references;
  /// The impulse bounds each unilateral row is solved with: the stored bounds of
  /// a plain row, ±μ·λₙ for a friction row.
  std::vector<float> uni_lower;
  std::vector<float> uni_upper;
  /// The last move of each friction row's upper bound (0 for other rows and
  /// before the first move after `prepare`).
  std::vector<float> uni_bound_moves;

  /// Empties every vector, keeping capacity.
  void reset();

  /// Weights, references and bounds of the island's rows, every friction row
  /// bounded by ±μ·λₙ with λₙ its normal row's impulse in `lambda`; `inv_mass`
  /// is the block-diagonal inverse of the damped mass matrix, `v_start` the
  /// velocity before the solve. Faults when a friction
  /// row names a normal row outside the island.
  void prepare(const constraint::EqualityConstraintsView& eq, const constraint::UnilateralConstraintsView& uni,
               const algebra_sparse::diagonal::DiagonalBlockMatrixView<float>& inv_mass,
               std::span<const float> v_start, std::span<const float> lambda);

  /// Moves every friction row's bound b toward μ·λₙ, λₙ = `lambda`[normal row] (a
  /// negative or non-finite impulse counts as 0): b ← max(b + ω·(μ·λₙ − b), 0) with
  /// ω = `relaxation`, exactly μ·λₙ for ω = 1. Returns the largest |μ·λₙ − b| before
  /// the move, and records each bound's move.
  float bound_friction(const constraint::UnilateralConstraintsView& uni, std::span<const float> lambda,
                       float relaxation);

  /// The largest |μ·λₙ − b| over the friction rows, as `bound_friction` would report it,
  /// without moving any bound, and the largest bound (`largest_friction_bound`): one pass.
  FrictionBoundSpread friction_bound_spread(const constraint::UnilateralConstraintsView& uni,
                                            std::span<const float> lambda) const;

  /// Σ (μ·λₙ − b)·(last move of b) over the friction rows: negative when moving
  /// the bounds to `lambda`'s targets would reverse their last moves.
  float friction_move_agreement(const constraint::UnilateralConstraintsView& uni,
                                std::span<const float> lambda) const;

  /// Σ (last move of b)² over the friction rows.
  float friction_last_move_square(const constraint::UnilateralConstraintsView& uni) const;

  /// The largest friction bound, 0 without friction rows.
  float largest_friction_bound(const constraint::UnilateralConstraintsView& uni) const;

  /// Unilateral row `row` at residual t, as a bounded row with its weight and bounds.
  /// Inline: every evaluation and line-search slope walks every row through it.
  RowEvaluation uni_row(std::uint64_t row, float t) const;
};

/// A = J·M⁻¹·Jᵀ for one sparse row over the blocks of M⁻¹ (0 for an empty row).
float effective_inverse_mass(const algebra_sparse::csv::CsVecView<float>& row,
                             const algebra_sparse::diagonal::DiagonalBlockMatrixView<float>& inv_mass);

/// D = 1 / max(R, 1e-6·max(|A|, 1e-20)) with R = (scale − 1)·max(|A|, floor) + add
/// (`common::row_regularization`), NaN operands of max ignored.
float row_weight(float A, float scale, float add, float floor);

/// Equality row: f = −D·t, curvature D, cost ½·D·t².
inline RowEvaluation equality_row(float t, float D) { return {-(D * t), D, t * (t * (D * 0.5f))}; }

/// Bounded row: the unclamped force y = −D·t if lo ≤ y ≤ hi (quadratic, curvature D),
/// else the bound it crosses with the cost continued linearly and curvature 0.
inline RowEvaluation bounded_row(float t, float D, float lo, float hi) {
  const float y = -(D * t);
  if (y < lo) return {lo, 0.0f, lo * (lo * 0.5f) / D - lo * (t + lo / D)};
  if (y > hi) return {hi, 0.0f, hi * (hi * 0.5f) / D - hi * (t + hi / D)};
  return {y, D, t * (t * (D * 0.5f))};
}

inline RowEvaluation ConstraintModel::uni_row(std::uint64_t row, float t) const {
  return bounded_row(t, uni_weights[row], uni_lower[row], uni_upper[row]);
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton
