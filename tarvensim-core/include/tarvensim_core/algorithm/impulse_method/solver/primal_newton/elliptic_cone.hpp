#pragma once

// The regularised elliptic friction cone of one contact of d = 1 + k rows
// (normal row 0, tangent rows 1 … k).
//
// With μ = μ₁·√(R₁/R₀) (R = 1/D), N = μ·t₀, U_j = μ_j·t_j and T = |U|, the cost is
// the squared distance to the dual cone in the metric of the weights:
//   separated (N ≥ μ·T):           0;
//   inside (μ·N + T ≤ 0):          Σ_j ½·D_j·t_j²;
//   on the surface (otherwise):    ½·Dm·(N − μ·T)², Dm = D₀ / (μ²·(1 + μ²)).

#include <array>
#include <cstdint>
#include <span>

#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/constraint_model.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton {

/// Cost, forces and curvature of one contact at its residuals.
struct ConeEvaluation {
  float cost = 0.0f;
  /// One per contact row; entries beyond d are 0.
  std::array<float, kMaxContactDim> forces{};
  /// Row-major 6×6, symmetric; only the leading d×d part is used, the rest is 0.
  std::array<float, kMaxContactDim * kMaxContactDim> block{};
  std::uint8_t zone = kZoneFree;

  float at(std::uint64_t row, std::uint64_t col) const { return block[row * kMaxContactDim + col]; }
};

/// The cone at residuals t, weights D (d entries each) and tangent friction
/// coefficients mu (d − 1 entries). A contact without a usable friction
/// coefficient (μ ≤ 1e-20 or not finite) acts through its normal row alone, as a
/// row with bounds [0, +∞).
ConeEvaluation elliptic_cone_potential(std::span<const float> t, std::span<const float> D, std::span<const float> mu);

/// The cost of `elliptic_cone_potential` alone.
float elliptic_cone_cost(std::span<const float> t, std::span<const float> D, std::span<const float> mu);

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton
