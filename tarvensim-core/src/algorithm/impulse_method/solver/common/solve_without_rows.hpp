#pragma once

// The step of an island without rows, the same under every solver and backend.

#include "tarvensim_core/algorithm/impulse_method/islanded/island_solve_result.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/impulse_dynamic_system.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::common {

/// The explicit step in acceleration form:
///   (H + dt·D)·a = H·x + f − c − D·v,  v ← v + dt·a,
/// a long chain's block in double precision (`solve_long_blocks_in_double`). Solving for the
/// acceleration keeps v where H's factorisation loses precision (a chain of a few dozen
/// links, whose single-precision H is inverted with a shifted diagonal): the rounding then
/// scales dt·a, where through v = (H + dt·D)⁻¹·p it scales the momentum p = H·v, every step.
/// Leaves `system.acceleration`, `system.v` and `system.singular_inertia_dof`, H damped;
/// returns the solve's result (no rows, no iterations).
IslandSolveResult solve_without_rows(ImpulseDynamicSystem& system);

}  // namespace tarvensim_core::algorithm::impulse_method::solver::common
