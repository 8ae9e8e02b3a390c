/*
 * Evaluates the cost of one contact with an elliptic friction cone, along with its forces and
 * Hessian block on request. Both entry points first classify the contact as free, quadratic or on
 * the cone surface, then apply that zone's formula. Sharing the classification keeps line-search
 * style cost queries and full evaluations on the same branch.
 */
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/elliptic_cone.hpp"

#include <cmath>

#include <fmt/format.h>

#include "tarven_utils/fault.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton {

namespace {

constexpr float kTiny = 1e-20f;

/// The cone's quantities shared by the cost and the full evaluation.
struct ConeState {
  std::uint64_t d = 0;
  bool frictionless = false;
  float mu = 0.0f;
  float N = 0.0f;
  float T = 0.0f;
  std::array<float, kMaxContactDim> U{};
  std::uint8_t zone = kZoneFree;
};

ConeState cone_state(std::span<const float> t, std::span<const float> D, std::span<const float> mu) {
  ConeState s;
  s.d = t.size();
  if (s.d == 0 || s.d > kMaxContactDim || D.size() != s.d || mu.size() + 1 != s.d)
    tarven_utils::fault(fmt::format("elliptic contact dimension {} exceeds supported maximum {}", s.d, kMaxContactDim));
  // The friction coefficient is rescaled by the weights, μ = mu[0]·√(D[0]/D[1]): mu[0] = 0.5 with
  // D = (4, 1) gives μ = 1.
  s.mu = s.d > 1 ? mu[0] * std::sqrt((1.0f / D[1]) / (1.0f / D[0])) : 0.0f;
  // The negated comparison also sends a NaN μ to the normal-only law.
  if (!(s.mu > kTiny) || !std::isfinite(s.mu)) {
    s.frictionless = true;
    const float y = -(D[0] * t[0]);
    s.zone = (y < 0.0f || D[0] == 0.0f) ? kZoneFree : kZoneQuadratic;
    return s;
  }
  s.N = s.mu * t[0];
  float sum = 0.0f;
  for (std::uint64_t j = 1; j < s.d; ++j) {
    s.U[j] = mu[j - 1] * t[j];
    sum += s.U[j] * s.U[j];
  }
  s.T = std::sqrt(sum);
  // Splitting off a vanishing T here means the cone zone can divide by T and T³. For μ = 0.5 and T
  // = 2, the contact is free from N = 1 up, quadratic from N = −4 down, and on the cone between.
  if (s.T <= kTiny)
    s.zone = s.N >= 0.0f ? kZoneFree : kZoneQuadratic;
  else if (s.N >= s.mu * s.T)
    s.zone = kZoneFree;
  else if (s.mu * s.N + s.T <= 0.0f)
    s.zone = kZoneQuadratic;
  else
    s.zone = kZoneCone;
  return s;
}

float quadratic_cost(std::span<const float> t, std::span<const float> D) {
  float cost = 0.0f;
  for (std::uint64_t j = 0; j < t.size(); ++j) cost += t[j] * (D[j] * 0.5f * t[j]);
  return cost;
}

// When D[j]/mu[j−1]² is equal across the tangential rows, this weight makes the cone cost meet the
// quadratic cost at μ·N + T = 0.
float surface_weight(const ConeState& s, float D0) { return D0 / (s.mu * s.mu * (1.0f + s.mu * s.mu)); }

}  // namespace

ConeEvaluation elliptic_cone_potential(std::span<const float> t, std::span<const float> D, std::span<const float> mu) {
  const ConeState s = cone_state(t, D, mu);
  ConeEvaluation out;
  out.zone = s.zone;
  if (s.frictionless) {
    const float y = -(D[0] * t[0]);
    if (!(y < 0.0f)) {
      out.cost = t[0] * (D[0] * 0.5f * t[0]);
      out.forces[0] = y;
      out.block[0] = D[0];
    }
    return out;
  }
  if (s.zone == kZoneQuadratic) {
    for (std::uint64_t j = 0; j < s.d; ++j) {
      out.forces[j] = -(D[j] * t[j]);
      // The stride is kMaxContactDim even when the contact has fewer dimensions.
      out.block[j * kMaxContactDim + j] = D[j];
    }
    out.cost = quadratic_cost(t, D);
  } else if (s.zone == kZoneCone) {
    const float Dm = surface_weight(s, D[0]);
    const float gap = s.N - s.mu * s.T;
    out.cost = (Dm * 0.5f * gap) * gap;
    // The gap is negative in this zone, so the normal force is positive and the tangential forces
    // oppose t.
    out.forces[0] = -s.mu * Dm * gap;
    const float along = s.mu * Dm * gap / s.T;
    for (std::uint64_t j = 1; j < s.d; ++j) out.forces[j] = along * s.U[j] * mu[j - 1];
    // Hessian of ½·Dm·(N − μ·|U|)² in (N, U), then scaled by S = diag(μ, μ₁, …).
    std::array<float, kMaxContactDim> S{};
    S[0] = s.mu;
    for (std::uint64_t j = 1; j < s.d; ++j) S[j] = mu[j - 1];
    const float T3 = s.T * s.T * s.T;
    const float outer = s.mu * s.N / T3;
    // The μ²·U·Uᵀ/T² terms cancel in the second derivative, leaving `outer` and `diagonal`. The
    // latter stays positive because N < μ·T here.
    const float diagonal = s.mu * s.mu - s.mu * s.N / s.T;
    for (std::uint64_t j = 0; j < s.d; ++j) {
      for (std::uint64_t k = 0; k < s.d; ++k) {
        float hu;
        if (j == 0 && k == 0)
          hu = 1.0f;
        else if (j == 0)
          hu = -s.mu * s.U[k] / s.T;
        else if (k == 0)
          hu = -s.mu * s.U[j] / s.T;
        else
          hu = outer * s.U[j] * s.U[k] + (j == k ? diagonal : 0.0f);
        out.block[j * kMaxContactDim + k] = Dm * S[j] * hu * S[k];
      }
    }
  }
  return out;
}

// Repeats the cost expressions of `elliptic_cone_potential` without building forces or the block,
// so a change to one formula must be made in both.
float elliptic_cone_cost(std::span<const float> t, std::span<const float> D, std::span<const float> mu) {
  const ConeState s = cone_state(t, D, mu);
  if (s.frictionless) return -(D[0] * t[0]) < 0.0f ? 0.0f : t[0] * (D[0] * 0.5f * t[0]);
  if (s.zone == kZoneQuadratic) return quadratic_cost(t, D);
  if (s.zone == kZoneCone) {
    const float gap = s.N - s.mu * s.T;
    return (surface_weight(s, D[0]) * 0.5f * gap) * gap;
  }
  return 0.0f;
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton
