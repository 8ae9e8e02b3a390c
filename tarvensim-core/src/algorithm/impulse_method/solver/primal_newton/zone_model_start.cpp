#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/zone_model_start.hpp"

#include "algorithm/impulse_method/check.hpp"
#include "tarven_utils/float_ops.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/friction_bounds.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton {

std::optional<float> bound_of_impulse(const ConstraintModel& model, std::uint64_t row, float lambda, float margin) {
  const float lo = model.uni_lower[row];
  if (lambda <= lo + margin) return lo;
  const float hi = model.uni_upper[row];
  if (lambda >= hi - margin) return hi;
  return std::nullopt;
}

bool zone_model_start(std::span<const float> v_free, const PrimalRows& rows, std::span<const float> lambda,
                      CachedPrimalWorkspace& w, std::span<float> start) {
  const auto& model = rows.model;
  check_same_len(v_free.size(), w.n);
  check_same_len(start.size(), w.n);
  check_same_len(lambda.size(), rows.uni_rows.num_rows());
  const float margin = FollowedFrictionBounds::kTolerance * model.largest_friction_bound(rows.uni);
  prepare_primal_residuals(v_free, rows.eq, rows.uni, model.uni_references, w.plan);
  // The right-hand side Σ f(v_free)·Jᵀ, built in the step vector.
  std::fill(w.step.begin(), w.step.end(), 0.0f);
  for (std::uint64_t i = 0; i < rows.eq_rows.num_rows(); ++i) {
    w.eq_forces[i] = equality_row(w.plan.eq_residuals[i], model.eq_weights[i]).force;
    rows.eq_rows.subtract_scaled(i, -w.eq_forces[i], w.step);
  }
  for (std::uint64_t row = 0; row < rows.uni_rows.num_rows(); ++row) {
    // A plain row's last force sits exactly on its bound; a friction row's within the
    // margin its bound had of its target.
    const bool friction = rows.uni.uni_tangent_friction[row].present != 0;
    const std::optional<float> bound = bound_of_impulse(model, row, lambda[row], friction ? margin : 0.0f);
    const bool quadratic = !bound.has_value();
    const float D = model.uni_weights[row];
    const float force = quadratic ? -(D * w.plan.uni_residuals[row]) : *bound;
    w.uni_forces[row] = force;
    w.uni_weights[row] = quadratic ? D : 0.0f;
    w.uni_zones[row] = quadratic ? kZoneQuadratic : kZoneFree;
    if (force != 0.0f) rows.uni_rows.subtract_scaled(row, -force, w.step);
  }
  rebuild_hessian(rows, w);
  if (!solve_cholesky_in_place(w.hessian, w.step, w.factor_cache, false)) return false;
  for (std::uint64_t i = 0; i < w.n; ++i) start[i] = v_free[i] + w.step[i];
  return tarven_utils::all_finite(start);
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton
