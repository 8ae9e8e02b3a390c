/*
 * Turns row impulses into a start velocity: each unilateral row gets a zone from its impulse, and
 * with the zones fixed a single linear solve gives the velocity. The check of whether a velocity
 * reproduces those zones uses the same classification and margin, so both read an impulse alike.
 * The workspace carries forces, weights and zones from the row loops to the Hessian rebuild and
 * the solve.
 */
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/zone_model_start.hpp"

#include "algorithm/impulse_method/check.hpp"
#include "tarven_utils/float_ops.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/friction_bounds.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton {

std::optional<float> bound_of_impulse(const PrimalRows& rows, std::uint64_t row, float lambda, float friction_margin) {
  // Only rows with friction present get the margin; others must reach a bound exactly. With bounds
  // -2 and 2 and margin 0.1, -1.95 gives -2, 1.95 gives 2 and 1.8 gives no bound.
  const float margin = rows.uni.uni_tangent_friction[row].present != 0 ? friction_margin : 0.0f;
  const float lo = rows.model.uni_lower[row];
  if (lambda <= lo + margin) return lo;
  const float hi = rows.model.uni_upper[row];
  if (lambda >= hi - margin) return hi;
  return std::nullopt;
}

float friction_margin(const PrimalRows& rows) {
  return FollowedFrictionBounds::kTolerance * rows.model.largest_friction_bound(rows.uni);
}

bool impulse_zones_hold_at(std::span<const float> v, const PrimalRows& rows, std::span<const float> lambda) {
  check_same_len(lambda.size(), rows.uni_rows.num_rows());
  const float margin = friction_margin(rows);
  for (std::uint64_t row = 0; row < rows.uni_rows.num_rows(); ++row) {
    const RowEvaluation e = rows.model.uni_row(row, rows.uni_rows.dot(row, v) + rows.model.uni_references[row]);
    const std::optional<float> bound = bound_of_impulse(rows, row, lambda[row], margin);
    // A row held at a bound must have zero curvature and exactly that force; any other row must
    // have curvature.
    if (bound.has_value() ? e.curvature != 0.0f || e.force != *bound : e.curvature == 0.0f) return false;
  }
  return true;
}

bool zone_model_start(std::span<const float> v_free, const PrimalRows& rows, std::span<const float> lambda,
                      CachedPrimalWorkspace& w, std::span<float> start) {
  const auto& model = rows.model;
  check_same_len(v_free.size(), w.n);
  check_same_len(start.size(), w.n);
  check_same_len(lambda.size(), rows.uni_rows.num_rows());
  const float margin = friction_margin(rows);
  if (!w.plan.residuals_valid) prepare_primal_residuals(v_free, rows, w.plan);
  // The right-hand side Σ f(v_free)·Jᵀ, built in the step vector.
  std::fill(w.step.begin(), w.step.end(), 0.0f);
  for (std::uint64_t i = 0; i < rows.eq_rows.num_rows(); ++i) {
    w.eq_forces[i] = equality_row(w.plan.eq_residuals[i], model.eq_weights[i]).force;
    rows.eq_rows.subtract_scaled(i, -w.eq_forces[i], w.step);
  }
  for (std::uint64_t row = 0; row < rows.uni_rows.num_rows(); ++row) {
    const std::optional<float> bound = bound_of_impulse(rows, row, lambda[row], margin);
    const bool quadratic = !bound.has_value();
    const float D = model.uni_weights[row];
    const float force = quadratic ? -(D * w.plan.uni_residuals[row]) : *bound;
    w.uni_forces[row] = force;
    // A bounded row gets no weight; its constant force enters through the right-hand side alone.
    w.uni_weights[row] = quadratic ? D : 0.0f;
    w.uni_zones[row] = quadratic ? kZoneQuadratic : kZoneFree;
    if (force != 0.0f) rows.uni_rows.subtract_scaled(row, -force, w.step);
  }
  rebuild_hessian(rows, w);
  if (!solve_cholesky_in_place(w.hessian, w.step, w.factor_cache, false)) return false;
  // A failed solve returns before this and leaves start untouched, whereas a non-finite result has
  // already overwritten it.
  for (std::uint64_t i = 0; i < w.n; ++i) start[i] = v_free[i] + w.step[i];
  return tarven_utils::all_finite(start);
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton
