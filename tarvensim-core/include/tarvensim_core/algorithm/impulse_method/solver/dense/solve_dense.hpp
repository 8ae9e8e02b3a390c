#pragma once

#include <optional>

#include "tarvensim_core/algorithm/impulse_method/islanded/island_solve_result.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/impulse_dynamic_system.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::dense {

/// Solves one island with PGS, PVSOR or PSOR on dense effective-mass matrices.
///
/// Without rows: an explicit step in acceleration form,
///   a = (H + dt·D)⁻¹·(H·x + f − c − D·v),  v ← v + dt·a.
/// With rows, H⁻¹ = (H + dt·D)⁻¹ and v_free as in the sparse backend, then
///   W_ee = J_e·H⁻¹·J_eᵀ (diagonal scaled and added), W_uu, W_ue = J_u·H⁻¹·J_eᵀ;
///   the unilateral problem with the equality rows eliminated exactly,
///     W_r = W_uu − W_ue·W_ee⁻¹·W_ueᵀ,  b_u = J_u·v_free − W_ue·W_ee⁻¹·b_e
///           + b + e∘(J_u·v_in),
///   is a mixed LCP swept by the solver type's step; then the equality rows solve
///   W_ee·λ_e + b_e + J_e·H⁻¹·J_uᵀ·λ_u = 0 by Gauss–Seidel; finally
///   v = v_free + H⁻¹·(J_uᵀ·λ_u + J_eᵀ·λ_e).
/// When W_ee cannot be inverted while unilateral rows exist, the island is solved
/// by the sparse backend from its unchanged inputs instead.
/// `discoverage` reports a non-finite iterate only.
///
/// None, with the system as it was, when a row is immovable (`common::is_immovable`,
/// judged on W_r's diagonal): such an island is the primal solver's.
std::optional<IslandSolveResult> solve_dense(common::ImpulseDynamicSystem& system);

}  // namespace tarvensim_core::algorithm::impulse_method::solver::dense
