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

/// The bound of unilateral row `row` its incoming impulse λ reached within `margin`: the
/// row was clamped there. None when λ lies between the bounds: the row was quadratic.
std::optional<float> bound_of_impulse(const ConstraintModel& model, std::uint64_t row, float lambda, float margin);

/// Minimum of Q under the zones of the incoming unilateral impulses `lambda` into
/// `start`, an impulse on a bound within the friction bounds' tolerance
/// (`FollowedFrictionBounds::kTolerance` of the largest bound): the last solve ended with
/// each friction row's bound that near its target μ·λₙ, which the bounds now are. Builds and factorises H into w's factor cache, recorded as the last build,
/// and overwrites w's residual cache (at v_free), row forces, weights, zones and step.
/// False when H could not be factorised or the minimum is not finite.
bool zone_model_start(std::span<const float> v_free, const PrimalRows& rows, std::span<const float> lambda,
                      CachedPrimalWorkspace& w, std::span<float> start);

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton
