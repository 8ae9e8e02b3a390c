#pragma once

// The sweep shared by every projected step: for each row in order, the unconstrained value K
// from the current x, a non-finite K ends the sweep, then the relaxed value is clamped into
// the row's bounds.

#include <cmath>
#include <cstddef>

#include "linear_equation_solver/lcp.hpp"
#include "linear_equation_solver/row_sum.hpp"
#include "linear_equation_solver/step.hpp"
#include "tarven_utils/wide_vectors.hpp"

namespace lin_eq_solver::detail {

/// A is n × n and b, x, tolerance and the bound arrays hold at least n entries, else
/// "Matrix index out of bounds.".
void check_problem(const lcp::MixedDLCP& p);

// The two targets, each with the column its row's later terms start at (see RowSums).

/// K = (A_ii·x_i − b_i − s)/A_ii with s = Σ_k A_ik·x_k over the whole row.
struct FullRowTarget {
  static constexpr std::size_t kSkip = 0;
  float operator()(const lcp::MixedDLCP& p, std::size_t i, float s) const {
    return (p.a(i, i) * p.x[i] - p.b[i] - s) / p.a(i, i);
  }
};

/// K = (−b_i − s)/A_ii with s = Σ_{k≠i} A_ik·x_k.
struct OffDiagonalTarget {
  static constexpr std::size_t kSkip = 1;
  float operator()(const lcp::MixedDLCP& p, std::size_t i, float s) const { return (-p.b[i] - s) / p.a(i, i); }
};

/// One sweep: K = target(i); y = relax(i, x_i, K); x_i ← y clamped into get_bound(i)
/// (lower bound first, then upper; a NaN y stays NaN). Reports the largest |Δx| (NaN
/// ignored), Σ Δx² and whether every |Δx_i| ≤ tolerance_i; a non-finite K stops at once
/// with NonFinite, leaving x_i and the later rows unchanged. `Sums` is RowSums<4> or
/// RowSums<8>: both give the same bits.
template <class Sums, class Target, class Relax>
[[gnu::always_inline]] inline MlcpStepResult sweep_with(lcp::MixedDLCP& p, Target target, Relax& relax) {
  check_problem(p);
  MlcpStepResult result{0.0f, 0.0f, StepStatus::Converged};
  bool converged = true;
  const auto n = static_cast<std::size_t>(p.a.rows());
  Sums sums(p.a, p.x.data(), Target::kSkip);
  float previous = 0.0f;
  for (std::size_t i = 0; i < n; ++i) {
    const float k = target(p, i, sums.take(i, previous));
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

/// `sweep_with` eight rows to a packet, compiled for AVX2.
template <class Target, class Relax>
[[gnu::target("avx2")]] MlcpStepResult wide_sweep(lcp::MixedDLCP& p, Target target, Relax& relax) {
  return sweep_with<RowSums<8>>(p, target, relax);
}

/// `sweep_with` in the widest packets this processor runs.
template <class Target, class Relax>
MlcpStepResult sweep(lcp::MixedDLCP& p, Target target, Relax&& relax) {
  if (tarven_utils::has_wide_vectors()) return wide_sweep(p, target, relax);
  return sweep_with<RowSums<4>>(p, target, relax);
}

}  // namespace lin_eq_solver::detail
