#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/exact_line_search.hpp"

#include <cmath>
#include <cstdint>

#include "algorithm/impulse_method/check.hpp"
#include "algorithm/impulse_method/solver/primal_newton/column_packet.hpp"
#include "tarven_utils/wide_vectors.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton {

namespace {

/// Bracket steps taken at most; the bracket is [0, 1] at the start.
constexpr int kMaxSearchSteps = 30;
/// The search ends once |φ′| falls to this fraction of |φ′(0)|, or the bracket to
/// this width.
constexpr float kSlopeTolerance = 1e-4f;
constexpr float kBracketTolerance = 1e-6f;
/// Doublings past α = 1 at most.
constexpr int kMaxExpansions = 20;

/// The unilateral rows of a line: t = r + α·s, and each row's bounds and weight.
struct UnilateralLine {
  const float* residuals;
  const float* steps;
  const float* weights;
  const float* lower;
  const float* upper;
  std::uint64_t rows;
};

/// Adds the unilateral rows' −f·s to φ′ and c·s² to φ″ in row order. W rows at a time
/// each lane does the scalar row's operations (`bounded_row`'s force and curvature), and
/// the products join the two sums one row after the other, so every form has the same bits.
template <std::uint64_t W>
[[gnu::always_inline]] inline void add_unilateral_slopes(const UnilateralLine& line, float alpha, LineSlope& out) {
  using column_packet::load;
  using column_packet::Packet;
  using column_packet::store;
  std::uint64_t k = 0;
  for (; k + W <= line.rows; k += W) {
    Packet<W> r, s, D, lo, hi;
    load<W>(r, line.residuals + k);
    load<W>(s, line.steps + k);
    load<W>(D, line.weights + k);
    load<W>(lo, line.lower + k);
    load<W>(hi, line.upper + k);
    const Packet<W> y = -(D * (r + alpha * s));
    const auto below = y < lo;
    const auto above = y > hi;
    const Packet<W> force = below ? lo : (above ? hi : y);
    const Packet<W> curvature = (below | above) ? Packet<W>{} : D;
    float pushes[W], bends[W];
    store<W>(pushes, force * s);
    store<W>(bends, curvature * (s * s));
    for (std::uint64_t lane = 0; lane < W; ++lane) {
      out.first -= pushes[lane];
      out.second += bends[lane];
    }
  }
  for (; k < line.rows; ++k) {
    const float s = line.steps[k];
    const RowEvaluation e = bounded_row(line.residuals[k] + alpha * s, line.weights[k], line.lower[k], line.upper[k]);
    out.first -= e.force * s;
    out.second += e.curvature * (s * s);
  }
}

void add_unilateral_slopes_baseline(const UnilateralLine& line, float alpha, LineSlope& out) {
  add_unilateral_slopes<4>(line, alpha, out);
}
TARVEN_TARGET_AVX2 void add_unilateral_slopes_wide(const UnilateralLine& line, float alpha, LineSlope& out) {
  add_unilateral_slopes<8>(line, alpha, out);
}

}  // namespace

LineSlope line_slope(float alpha, const CostLine& line, const ConstraintModel& model) {
  LineSlope out{line.a + alpha * line.b, line.b};
  for (std::size_t i = 0; i < line.eq_steps.size(); ++i) {
    const float s = line.eq_steps[i];
    const RowEvaluation e = equality_row(line.eq_residuals[i] + alpha * s, model.eq_weights[i]);
    out.first -= e.force * s;
    out.second += e.curvature * (s * s);
  }
  const std::uint64_t rows = line.uni_steps.size();
  check_same_len(line.uni_residuals.size(), rows);
  check_len_at_least(model.uni_weights.size(), rows);
  check_len_at_least(model.uni_lower.size(), rows);
  check_len_at_least(model.uni_upper.size(), rows);
  const UnilateralLine unilateral{line.uni_residuals.data(), line.uni_steps.data(), model.uni_weights.data(),
                                  model.uni_lower.data(),    model.uni_upper.data(), rows};
  (tarven_utils::has_wide_vectors() ? add_unilateral_slopes_wide : add_unilateral_slopes_baseline)(unilateral, alpha,
                                                                                                   out);
  return out;
}

float minimising_step(const CostLine& line, const ConstraintModel& model) {
  return minimising_step_from(line_slope(0.0f, line, model).first, line, model);
}

float minimising_step_from(float start_slope, const CostLine& line, const ConstraintModel& model) {
  if (!(start_slope < 0.0f) || !std::isfinite(start_slope)) return 0.0f;
  const float tolerance = kSlopeTolerance * -start_slope;
  float lo = 0.0f;  // φ′ < 0
  float alpha = 1.0f;
  LineSlope at = line_slope(alpha, line, model);
  if (!std::isfinite(at.first)) return 0.0f;
  // Still falling clearly past Newton's step: the Hessian counted curvature that the
  // line leaves (a row that comes off its quadratic zone), so the minimum lies
  // further on. Doubling brackets it.
  for (int k = 0; at.first < -tolerance && k < kMaxExpansions; ++k) {
    lo = alpha;
    alpha *= 2.0f;
    at = line_slope(alpha, line, model);
    if (!std::isfinite(at.first)) return lo;
  }
  if (at.first <= tolerance) return alpha;
  float hi = alpha;  // φ′ > 0
  for (int k = 0; k < kMaxSearchSteps && hi - lo > kBracketTolerance; ++k) {
    float next = at.second > 0.0f ? alpha - at.first / at.second : 0.5f * (lo + hi);
    if (!(next > lo && next < hi)) next = 0.5f * (lo + hi);
    alpha = next;
    at = line_slope(alpha, line, model);
    if (!std::isfinite(at.first)) return lo;
    if (std::fabs(at.first) <= tolerance) break;
    if (at.first < 0.0f)
      lo = alpha;
    else
      hi = alpha;
  }
  // The upper end of the bracket may still climb: the last point that falls is safe.
  return at.first <= 0.0f || std::fabs(at.first) <= tolerance ? alpha : lo;
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton
