#pragma once

// The step along a Newton direction d that minimises the cost on that line. Along
// v + α·d the cost is
//   φ(α) = gauss + α·a + ½·α²·b + Σ_rows cost_k(t_k + α·s_k),
// a = (M·(v − v_free))·d, b = d·(M·d), t_k the row's residual at v and s_k = J_k·d.
// It is convex and piecewise quadratic, so its slope
//   φ′(α) = a + α·b − Σ f_k(α)·s_k,
// f_k the row's force, is non-decreasing and piecewise linear, with the derivative
//   φ″(α) = b + Σ c_k(α)·s_k²,
// c_k the row's curvature. Searching for φ′ = 0 compares slopes, which keep their
// precision where differences of large costs in float do not (a thousand-row island's
// cost changes by less than its rounding near the minimum).

#include <span>

#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/constraint_model.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton {

/// A line through the iterate: the Gauss coefficients and, per row, t and s.
struct CostLine {
  float a = 0.0f;
  float b = 0.0f;
  std::span<const float> eq_residuals;
  std::span<const float> eq_steps;
  std::span<const float> uni_residuals;
  std::span<const float> uni_steps;
};

/// φ′(α) and φ″(α) on a line.
struct LineSlope {
  float first = 0.0f;
  float second = 0.0f;
};

/// The slope and its derivative at α: from a + α·b and b, each equality row's, then each
/// unilateral row's −f·s and c·s² added in row order.
LineSlope line_slope(float alpha, const CostLine& line, const ConstraintModel& model);

/// α > 0 minimising φ on the line: 1 (Newton's full step) when |φ′(1)| is within
/// 1e-4 of |φ′(0)|, else the root of φ′, bracketed in (0, 1) or, while φ still falls,
/// by doubling α past 1, and found by Newton's method on φ′ kept inside the
/// shrinking bracket (bisection where a step would leave it). 0 when the line does
/// not descend (φ′(0) ≥ 0) or φ′ is not finite.
float minimising_step(const CostLine& line, const ConstraintModel& model);

/// `minimising_step` from the line's slope at the iterate, φ′(0) with `line_slope`'s bits,
/// which a caller that knows the rows' forces there forms with the line's products.
float minimising_step_from(float start_slope, const CostLine& line, const ConstraintModel& model);

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton
