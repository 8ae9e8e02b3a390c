#pragma once

#include "tarvensim_core/algorithm/impulse_method/islanded/island_solve_result.hpp"
#include "tarvensim_core/algorithm/impulse_method/islanded/solver_params.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/impulse_dynamic_system.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::common {
class HandedOnLongBlock;
}  // namespace tarvensim_core::algorithm::impulse_method::solver::common

namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton {

/// Solves one island for its end-of-step velocity by minimising
///   cost(v) = ½·(v − v_free)ᵀ·M·(v − v_free) + Σ row and contact costs
/// with Newton's method (exact Hessian, Cholesky solve, the step along each Newton
/// direction minimising the cost on that line, friction bounds ±μ·λₙ following the
/// iterate), from v_free or from the start-of-step velocity, whichever costs less.
/// M is the damped mass matrix and
/// v_free = M⁻¹·(M₀·(v + dt·x) + dt·(f − c)) with M₀ the undamped one.
///
/// `Sparse` runs the sparse factorisation path, `Auto` and `Dense` the dense one.
/// Writes v, the acceleration (v_new − v)/dt and the row forces (`lambda`,
/// `eq_lambda`: impulses over the step; their incoming values are not used). The
/// inertia is left damped and inverted. Both iteration results carry the Newton
/// solve's count, last step size and `discoverage` = not converged, except that
/// the side without rows is all zero. A long block's free velocity `handed_on` from the
/// backend that handed the island on is taken where it solved the same system.
IslandSolveResult solve_primal_newton(common::ImpulseDynamicSystem& system, SolverBackend backend,
                                      const common::HandedOnLongBlock* handed_on = nullptr);

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton
