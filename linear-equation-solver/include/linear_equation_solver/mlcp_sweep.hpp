#pragma once

// The sweep shared by every projected step: for each row in order, the unconstrained value K
// from the current x, a non-finite K ends the sweep, then the relaxed value is clamped into
// the row's bounds.

#include <cmath>
#include <cstddef>

#include "linear_equation_solver/lcp.hpp"
#include "linear_equation_solver/row_sum.hpp"
#include "linear_equation_solver/step.hpp"

namespace lin_eq_solver::detail {

/// A is n × n and b, x, tolerance and the bound arrays hold at least n entries, else
/// "Matrix index out of bounds.".
void check_problem(const lcp::MixedDLCP& p);

// The two targets are inline, so that a sweep's row loop calls no function per row. Each
// gets the row's leading sum Σ_{k<i} A_ik·x_k (see LeadingSums) and adds the rest of the row.

/// K = (A_ii·x_i − b_i − Σ_k A_ik·x_k)/A_ii, the sum over the whole row.
inline float full_row_target(const lcp::MixedDLCP& p, std::size_t i, float leading) {
  const float s = add_row_products(p.a, i, p.x.data(), i, static_cast<std::size_t>(p.a.cols()), leading);
  return (p.a(i, i) * p.x[i] - p.b[i] - s) / p.a(i, i);
}

/// K = (−b_i − Σ_{k≠i} A_ik·x_k)/A_ii.
inline float off_diagonal_target(const lcp::MixedDLCP& p, std::size_t i, float leading) {
  const float s = add_row_products(p.a, i, p.x.data(), i + 1, static_cast<std::size_t>(p.a.cols()), leading);
  return (-p.b[i] - s) / p.a(i, i);
}

/// One sweep: K = target(i); y = relax(i, x_i, K); x_i ← y clamped into get_bound(i)
/// (lower bound first, then upper; a NaN y stays NaN). Reports the largest |Δx| (NaN
/// ignored), Σ Δx² and whether every |Δx_i| ≤ tolerance_i; a non-finite K stops at once
/// with NonFinite, leaving x_i and the later rows unchanged.
template <class Target, class Relax>
MlcpStepResult sweep(lcp::MixedDLCP& p, Target&& target, Relax&& relax) {
  check_problem(p);
  MlcpStepResult result{0.0f, 0.0f, StepStatus::Converged};
  bool converged = true;
  const auto n = static_cast<std::size_t>(p.a.rows());
  LeadingSums leading(p.a, p.x.data());
  float previous = 0.0f;
  for (std::size_t i = 0; i < n; ++i) {
    const float k = target(p, i, leading.take(i, previous));
    if (!std::isfinite(k)) return {result.residual, result.sum_sq, StepStatus::NonFinite};
    // check_problem has checked every bound array against the rows.
    const auto [lo, hi] = p.get_bound_in_range(i);
    const float old = p.x[i];
    float y = relax(i, old, k);
    if (y < lo) y = lo;
    if (y > hi) y = hi;
    p.x[i] = y;
    previous = y;
    const float d = y - old;
    result.sum_sq += d * d;
    // The residual is never NaN, so fmax(residual, |d|) is this comparison, which skips a NaN d.
    if (result.residual < std::abs(d)) result.residual = std::abs(d);
    converged = converged && std::abs(d) <= p.tolerance[i];
  }
  result.status = converged ? StepStatus::Converged : StepStatus::NotConverged;
  return result;
}

}  // namespace lin_eq_solver::detail
