#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/exact_line_search.hpp"

#include <cmath>
#include <cstdint>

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

struct Slope {
  float first = 0.0f;   // φ′(α)
  float second = 0.0f;  // φ″(α)
};

Slope slope_at(float alpha, const CostLine& line, const ConstraintModel& model) {
  Slope out{line.a + alpha * line.b, line.b};
  for (std::size_t i = 0; i < line.eq_steps.size(); ++i) {
    const float s = line.eq_steps[i];
    const RowEvaluation e = equality_row(line.eq_residuals[i] + alpha * s, model.eq_weights[i]);
    out.first -= e.force * s;
    out.second += e.curvature * (s * s);
  }
  for (std::size_t row = 0; row < line.uni_steps.size(); ++row) {
    const float s = line.uni_steps[row];
    const RowEvaluation e = model.uni_row(row, line.uni_residuals[row] + alpha * s);
    out.first -= e.force * s;
    out.second += e.curvature * (s * s);
  }
  return out;
}

}  // namespace

float minimising_step(const CostLine& line, const ConstraintModel& model) {
  const Slope start = slope_at(0.0f, line, model);
  if (!(start.first < 0.0f) || !std::isfinite(start.first)) return 0.0f;
  const float tolerance = kSlopeTolerance * -start.first;
  float lo = 0.0f;  // φ′ < 0
  float alpha = 1.0f;
  Slope at = slope_at(alpha, line, model);
  if (!std::isfinite(at.first)) return 0.0f;
  // Still falling clearly past Newton's step: the Hessian counted curvature that the
  // line leaves (a row that comes off its quadratic zone), so the minimum lies
  // further on. Doubling brackets it.
  for (int k = 0; at.first < -tolerance && k < kMaxExpansions; ++k) {
    lo = alpha;
    alpha *= 2.0f;
    at = slope_at(alpha, line, model);
    if (!std::isfinite(at.first)) return lo;
  }
  if (at.first <= tolerance) return alpha;
  float hi = alpha;  // φ′ > 0
  for (int k = 0; k < kMaxSearchSteps && hi - lo > kBracketTolerance; ++k) {
    float next = at.second > 0.0f ? alpha - at.first / at.second : 0.5f * (lo + hi);
    if (!(next > lo && next < hi)) next = 0.5f * (lo + hi);
    alpha = next;
    at = slope_at(alpha, line, model);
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
