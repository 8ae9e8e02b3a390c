#pragma once

// A Newton start from the zones the rows held at the last step's solution. The cost is
// piecewise quadratic; with each unilateral row held in one zone it is the quadratic
//   Q(v) = ½·(v − v_free)ᵀ·M·(v − v_free) + Σ_quadratic ½·D·t² − Σ_clamped f_b·t,
// t = J·v + reference, f_b the bound a clamped row's force sits on. Its minimum solves
//   H·(v − v_free) = Σ f(v_free)·Jᵀ,   H = M + Σ_quadratic D·JᵀJ,
// f(v_free) = −D·t(v_free) for a quadratic row and f_b for a clamped one. Where the
// zones of the incoming impulses are those of the solution, that minimum is the
// solution: the Newton iteration from it needs no search for the rows that stick.

#include <optional>
#include <span>

#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/dense_evaluation.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton {

/// The bound of unilateral row `row` its incoming impulse λ reached: the row was clamped
/// there. None when λ lies between the bounds: the row was quadratic. A plain row's last
/// impulse sits exactly on its bound; a friction row's within the friction bounds'
/// tolerance (`FollowedFrictionBounds::kTolerance` of the largest bound, `friction_margin`):
/// the last solve ended with each bound that near its target μ·λₙ, which the bounds now are.
std::optional<float> bound_of_impulse(const PrimalRows& rows, std::uint64_t row, float lambda, float friction_margin);

/// `FollowedFrictionBounds::kTolerance` of the largest friction bound.
float friction_margin(const PrimalRows& rows);

/// Every unilateral row at velocity v is in the zone its incoming impulse held, clamped on
/// the same bound: Newton's first step from v then lands on the minimum of Q itself.
bool impulse_zones_hold_at(std::span<const float> v, const PrimalRows& rows, std::span<const float> lambda);

/// Minimum of Q under the zones of the incoming unilateral impulses `lambda` into
/// `start`. Takes v_free's residuals from w's residual cache where it is valid (the caller
/// keeps it of v_free alone), and forms them there otherwise. Builds and factorises H into
/// w's factor cache, recorded as the last build, and overwrites w's row forces, weights,
/// zones and step.
/// False when H could not be factorised or the minimum is not finite.
bool zone_model_start(std::span<const float> v_free, const PrimalRows& rows, std::span<const float> lambda,
                      CachedPrimalWorkspace& w, std::span<float> start);

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton
