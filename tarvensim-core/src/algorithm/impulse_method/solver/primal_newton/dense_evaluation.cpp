#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/dense_evaluation.hpp"

#include <algorithm>
#include <bit>

#include "algorithm/impulse_method/check.hpp"
#include "algorithm/impulse_method/solver/span_dot.hpp"
#include "tarven_utils/float_ops.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/dense_hessian.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/dense_products.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/factor_row_changes.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton {

namespace {

using Index = Eigen::Index;

using span_math::dot;

/// g −= f·J_row. A row without force (clamped at a zero bound) leaves g as it is, when its
/// entries are finite: g − (±0) = g for every g but −0, and no gradient component is −0
/// here. The gradient starts from sums that start from +0 (M·(v − v_free), then α·M·d
/// added), and a − b is −0 only for a = −0.
void subtract_unilateral_force(const CheckedRows& rows, std::uint64_t row, float f, std::span<float> g) {
  if (f != 0.0f || !rows.finite_values()) rows.subtract_scaled(row, f, g);
}

/// Walks the rows at residuals r + α·s: stores forces, zones and weights, with
/// `into_gradient` subtracts each force times its row from the gradient, and returns the
/// constraint cost with whether every row kept its state of the last build (weights
/// compared bit for bit).
TrialEvaluation walk_rows(float alpha, const PrimalRows& rows, CachedPrimalWorkspace& w, bool into_gradient) {
  const auto& plan = w.plan;
  const auto& model = rows.model;
  TrialEvaluation out{0.0f, true};
  std::fill(w.eq_forces.begin(), w.eq_forces.end(), 0.0f);
  for (std::uint64_t i = 0; i < rows.eq_rows.num_rows(); ++i) {
    const RowEvaluation e = equality_row(plan.eq_residuals[i] + alpha * plan.eq_step[i], model.eq_weights[i]);
    w.eq_forces[i] = e.force;
    if (into_gradient) rows.eq_rows.subtract_scaled(i, e.force, w.gradient);
    out.constraint_cost += e.cost;
  }
  // Everything the loop reads is held in locals: its byte stores (the zones) may alias
  // any memory, and would otherwise reload every vector's address at each row.
  const CheckedRows uni_rows = rows.uni_rows;
  const std::span<const float> residuals = plan.uni_residuals, steps = plan.uni_step;
  const std::span<const float> lower = model.uni_lower, upper = model.uni_upper, weights = model.uni_weights;
  const std::span<const float> weights_at_build = w.uni_weights_at_build;
  const std::span<const std::uint8_t> zones_at_build = w.uni_zones_at_build;
  const std::span<float> gradient = w.gradient, forces = w.uni_forces, curvatures = w.uni_weights;
  const std::span<std::uint8_t> zones = w.uni_zones;
  for (const std::span<const float> per_row : {residuals, steps, lower, upper, weights, weights_at_build})
    check_len_at_least(per_row.size(), uni_rows.num_rows());
  for (const std::uint64_t per_row : {forces.size(), curvatures.size(), zones.size(), zones_at_build.size()})
    check_len_at_least(per_row, uni_rows.num_rows());
  for (std::uint64_t row = 0; row < uni_rows.num_rows(); ++row) {
    const RowEvaluation e = bounded_row(residuals[row] + alpha * steps[row], weights[row], lower[row], upper[row]);
    forces[row] = e.force;
    if (into_gradient) subtract_unilateral_force(uni_rows, row, e.force, gradient);
    const std::uint8_t zone = e.curvature != 0.0f ? kZoneQuadratic : kZoneFree;
    zones[row] = zone;
    curvatures[row] = e.curvature;
    out.hessian_unchanged = zone == zones_at_build[row] &&
                            std::bit_cast<std::uint32_t>(e.curvature) ==
                                std::bit_cast<std::uint32_t>(weights_at_build[row]) &&
                            out.hessian_unchanged;
    out.constraint_cost += e.cost;
  }
  return out;
}


/// g −= f·J for every row's stored force, in the order of `walk_rows`.
void subtract_row_forces(const PrimalRows& rows, CachedPrimalWorkspace& w) {
  for (std::uint64_t i = 0; i < rows.eq_rows.num_rows(); ++i)
    rows.eq_rows.subtract_scaled(i, w.eq_forces[i], w.gradient);
  const CheckedRows uni_rows = rows.uni_rows;
  check_len_at_least(w.uni_forces.size(), uni_rows.num_rows());
  for (std::uint64_t row = 0; row < uni_rows.num_rows(); ++row)
    subtract_unilateral_force(uni_rows, row, w.uni_forces[row], w.gradient);
}

/// v − v_free and M·(v − v_free) at the iterate, with the gradient set to the latter;
/// returns the Gauss term ½·(v − v_free)·M·(v − v_free).
float gauss_at_iterate(std::span<const float> v_free, CachedPrimalWorkspace& w) {
  check_same_len(v_free.size(), w.n);
  for (std::uint64_t i = 0; i < w.n; ++i) w.v_minus_free[i] = w.v[i] - v_free[i];
  multiply_dense(w.mass, w.v_minus_free, w.mass_times_v_minus_free);
  std::copy(w.mass_times_v_minus_free.begin(), w.mass_times_v_minus_free.end(), w.gradient.begin());
  return 0.5f * dot(w.v_minus_free, w.mass_times_v_minus_free);
}

/// The evaluation from its Gauss term and its rows' walk: from 24 DOFs on the cached factor
/// is kept while no row changed, or follows the few that did; otherwise H is rebuilt.
PrimalEvaluation evaluation_of(float gauss, const TrialEvaluation& walked, const PrimalRows& rows,
                               CachedPrimalWorkspace& w) {
  const bool cached = w.n >= kFactorCacheMinDofs && w.factor_cache.valid && w.last_build_recorded;
  PrimalEvaluation out;
  out.gauss = gauss;
  out.cost = gauss + walked.constraint_cost;
  out.hessian_unchanged = cached && (walked.hessian_unchanged || follow_row_changes_in_factor(rows, w));
  if (!out.hessian_unchanged) rebuild_hessian(rows, w);
  return out;
}

}  // namespace

void rebuild_hessian(const PrimalRows& rows, CachedPrimalWorkspace& w) {
  const auto& model = rows.model;
  for (Index c = 0; c < w.mass.cols(); ++c)
    for (Index r = c; r < w.mass.rows(); ++r) w.hessian(r, c) = w.mass(r, c);
  for (std::uint64_t i = 0; i < rows.eq_rows.num_rows(); ++i)
    add_rank_one(w.hessian, rows.eq_rows.row(i), model.eq_weights[i]);
  // A clamped row's weight is 0 and adds nothing.
  for (std::uint64_t row = 0; row < rows.uni_rows.num_rows(); ++row)
    add_rank_one(w.hessian, rows.uni_rows.row(row), w.uni_weights[row]);
  std::copy(w.uni_weights.begin(), w.uni_weights.end(), w.uni_weights_at_build.begin());
  std::copy(w.uni_zones.begin(), w.uni_zones.end(), w.uni_zones_at_build.begin());
  w.last_build_recorded = true;
}

void prepare_primal_residuals(std::span<const float> v, const PrimalRows& rows, PrimalConstraintEvaluationPlan& plan) {
  const CheckedRows eq_rows = rows.eq_rows, uni_rows = rows.uni_rows;
  const std::span<const float> eq_errors = rows.eq.eq_position_error, references = rows.model.uni_references;
  const std::span<float> eq_residuals = plan.eq_residuals, uni_residuals = plan.uni_residuals;
  check_copy_len(eq_residuals.size(), eq_rows.num_rows());
  check_copy_len(uni_residuals.size(), uni_rows.num_rows());
  check_len_at_least(eq_errors.size(), eq_rows.num_rows());
  check_len_at_least(references.size(), uni_rows.num_rows());
  for (std::uint64_t i = 0; i < eq_rows.num_rows(); ++i) eq_residuals[i] = eq_rows.dot(i, v) + eq_errors[i];
  for (std::uint64_t i = 0; i < uni_rows.num_rows(); ++i) uni_residuals[i] = uni_rows.dot(i, v) + references[i];
  plan.residuals_valid = true;
}

PrimalEvaluation evaluate_primal_full(std::span<const float> v_free, const PrimalRows& rows, CachedPrimalWorkspace& w) {
  if (!w.plan.residuals_valid) prepare_primal_residuals(w.v, rows, w.plan);
  const float gauss = gauss_at_iterate(v_free, w);
  const TrialEvaluation walked = walk_rows(0.0f, rows, w, true);
  return evaluation_of(gauss, walked, rows, w);
}

PrimalEvaluation evaluate_primal_after_trial(std::span<const float> v_free, const PrimalRows& rows,
                                             CachedPrimalWorkspace& w, const TrialEvaluation& trial) {
  // A step product that is not finite would make r + 0·s differ from r + α·s.
  if (!tarven_utils::all_finite(w.plan.eq_step) || !tarven_utils::all_finite(w.plan.uni_step))
    return evaluate_primal_full(v_free, rows, w);
  const float gauss = gauss_at_iterate(v_free, w);
  subtract_row_forces(rows, w);
  return evaluation_of(gauss, trial, rows, w);
}

void gradient_after_trial(const PrimalRows& rows, CachedPrimalWorkspace& w) {
  std::copy(w.mass_times_v_minus_free.begin(), w.mass_times_v_minus_free.end(), w.gradient.begin());
  subtract_row_forces(rows, w);
}

float evaluate_primal_cost(std::span<const float> v_free, std::span<const float> v, const PrimalRows& rows,
                           CachedPrimalWorkspace& w) {
  check_same_len(v_free.size(), w.n);
  check_same_len(v.size(), w.n);
  for (std::uint64_t i = 0; i < w.n; ++i) w.v_minus_free[i] = v[i] - v_free[i];
  multiply_dense(w.mass, w.v_minus_free, w.mass_times_v_minus_free);
  prepare_primal_residuals(v, rows, w.plan);
  const auto& model = rows.model;
  check_len_at_least(model.eq_weights.size(), w.plan.eq_residuals.size());
  for (const std::uint64_t per_row : {model.uni_weights.size(), model.uni_lower.size(), model.uni_upper.size()})
    check_len_at_least(per_row, w.plan.uni_residuals.size());
  float constraint_cost = 0.0f;
  for (std::size_t i = 0; i < w.plan.eq_residuals.size(); ++i)
    constraint_cost += equality_row(w.plan.eq_residuals[i], model.eq_weights[i]).cost;
  for (std::size_t row = 0; row < w.plan.uni_residuals.size(); ++row)
    constraint_cost += model.uni_row(row, w.plan.uni_residuals[row]).cost;
  return 0.5f * dot(w.v_minus_free, w.mass_times_v_minus_free) + constraint_cost;
}

TrialEvaluation evaluate_primal_trial(float alpha, bool full, const PrimalRows& rows, CachedPrimalWorkspace& w) {
  if (!full) {
    TrialEvaluation out{0.0f, false};
    const auto& plan = w.plan;
    const auto& model = rows.model;
    for (std::uint64_t i = 0; i < rows.eq.num_rows(); ++i)
      out.constraint_cost += equality_row(plan.eq_residuals[i] + alpha * plan.eq_step[i], model.eq_weights[i]).cost;
    for (std::uint64_t row = 0; row < rows.uni.num_rows(); ++row)
      out.constraint_cost += model.uni_row(row, plan.uni_residuals[row] + alpha * plan.uni_step[row]).cost;
    return out;
  }
  TrialEvaluation out = walk_rows(alpha, rows, w, false);
  out.hessian_unchanged = out.hessian_unchanged && w.factor_cache.valid && w.last_build_recorded;
  return out;
}

void write_velocity_state(std::span<float> v_state, std::span<float> acceleration, std::span<const float> v_new,
                          float dt) {
  check_copy_len(v_state.size(), v_new.size());
  check_copy_len(acceleration.size(), v_new.size());
  for (std::size_t i = 0; i < v_new.size(); ++i) {
    acceleration[i] = (v_new[i] - v_state[i]) / dt;
    v_state[i] = v_new[i];
  }
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton
