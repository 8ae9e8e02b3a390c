#pragma once

#include <optional>

#include "tarvensim_core/algorithm/impulse_method/islanded/island_solve_result.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/impulse_dynamic_system.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::common {
class HandedOnLongBlock;
}  // namespace tarvensim_core::algorithm::impulse_method::solver::common

namespace tarvensim_core::algorithm::impulse_method::solver::sparse {

/// Solves one island with PGS, PVSOR or PSOR without forming its Delassus matrix.
///
/// Free velocity v_free = (H + dt·D)⁻¹·(H·(v_in + dt·x) + dt·(f − c)); then, from
/// the warm-started impulses, equality and unilateral sweeps alternate. Per row,
/// with r = J_i·v:
///   equality    λ ← (W_i·λ + (−b_i − r))/W′_i
///   unilateral  g = (−(b_i + t_i) − r + W_i·λ)/W′_i,  λ ← clamp(λ + ω·(g − λ), lo, hi)
/// and v += Δλ·H⁻¹·J_iᵀ (skipped for |Δλ| ≤ 1e-12). A row has converged when
/// |Δλ| ≤ tolerance/W′_i; iteration stops when all have or after
/// `max_iterations` sweeps. Writes v, the acceleration (v − v_in)/dt, both
/// impulse vectors and leaves H⁻¹ (damped) in the inertia values.
///
/// None, with the system as it was, when a row is immovable (`common::is_immovable`):
/// the sweeps cannot settle such an island, and it is the primal solver's. Where that was
/// found from a long block's factor, the block's free velocity goes into `kept` when given,
/// for that solver.
std::optional<IslandSolveResult> solve_sparse(common::ImpulseDynamicSystem& system,
                                              common::HandedOnLongBlock* kept = nullptr);

}  // namespace tarvensim_core::algorithm::impulse_method::solver::sparse
