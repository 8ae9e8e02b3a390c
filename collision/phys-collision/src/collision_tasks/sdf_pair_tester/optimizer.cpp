#include "phys_collision/collision_tasks/sdf_pair_tester/optimizer.hpp"

#include <cmath>

namespace phys_collision::collision_tasks::sdf_pair_tester {
namespace {

using Eigen::Vector3f;

/// Distances closer than this count as equal: the max then has the mean gradient.
constexpr float kEqualDistances = 1e-6f;

}  // namespace

Vector3f max_distance_gradient(const SdfSample& s) {
  if (std::abs(s.distance_a - s.distance_b) < kEqualDistances) return 0.5f * (s.gradient_a + s.gradient_b);
  return s.distance_a > s.distance_b ? s.gradient_a : s.gradient_b;
}

float objective(const SdfSample& s) {
  return s.distance_a + s.distance_b + std::abs(std::max(s.distance_a, s.distance_b));
}

Vector3f objective_gradient(const SdfSample& s) {
  const float mx = std::max(s.distance_a, s.distance_b);
  const float sign = mx > 0.0f ? 1.0f : (mx < 0.0f ? -1.0f : 0.0f);
  return s.gradient_a + s.gradient_b + sign * max_distance_gradient(s);
}

std::optional<SdfSample> optimize_sdf_query_point(const SdfFieldView& a, const SdfFieldView& b,
                                                  const SdfPairFrame& frame, const Vector3f& point,
                                                  const SdfPairOptions& options) {
  auto current = frame.sample(a, b, point);
  if (!current) return std::nullopt;
  float f = objective(*current);
  if (!std::isfinite(f)) return std::nullopt;
  const float tol2 = options.gradient_tolerance * options.gradient_tolerance;
  for (std::uint64_t i = 0; i < options.iterations; ++i) {
    const Vector3f g = objective_gradient(*current);
    const float g2 = g.squaredNorm();
    if (!g.allFinite() || !std::isfinite(g2)) return std::nullopt;
    if (g2 <= tol2) return current;
    if (options.initial_step < options.min_step) return std::nullopt;

    // Backtracking (Armijo) line search: accept f(x') ≤ f(x) − c·t·|∇f|². A shrink
    // factor that does not shrink the step ends the search instead of looping.
    // When no step down to `min_step` decreases f enough, the point already is as low
    // as the descent gets: f has a kink where max(d_A, d_B) = 0, which is where the
    // surfaces cross, and a point within rounding of that kink (or pressed against the
    // query box) has a gradient no step can follow. It is kept, not dropped: it is
    // the best point of this seed, and the candidate filter still judges it.
    std::optional<SdfSample> accepted;
    for (float t = options.initial_step; !accepted;) {
      if (t < options.min_step) return current;
      const auto trial = frame.sample(a, b, clamp_point_to_aabb(current->point - t * g, frame.query_box));
      if (trial && objective(*trial) <= f - options.sufficient_decrease * t * g2) {
        accepted = trial;
      } else {
        const float shorter = t * options.step_shrink;
        if (!(shorter < t)) return std::nullopt;
        t = shorter;
      }
    }
    const float f_next = objective(*accepted);
    if (!std::isfinite(f_next)) return std::nullopt;
    const float decrease = f - f_next;
    current = accepted;
    f = f_next;
    if (std::abs(decrease) <= options.objective_tolerance) return current;
  }
  return current;
}

}  // namespace phys_collision::collision_tasks::sdf_pair_tester
