#pragma once

#include <cstdint>
#include <span>

#include "algebra_sparse/csm.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/constraint/tangent_friction.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::constraint {

/// The unilateral rows of one island (contact normals, friction, limits and other
/// inequality rows), one entry per row in every per-row span.
///
/// Row i asks for J_i·v = −(b_i + t_i) with t_i = e_i·(J_i·v_in), its impulse kept
/// inside [lo_i, hi_i] (or the friction bounds); its effective inverse mass is
/// W′_i = W_i + R_i with W_i = J_i·H⁻¹·J_iᵀ and the regularisation
/// R_i = (s_i − 1)·max(W_i, f_i) + a_i (`regularized_inverse_mass`).
struct UnilateralConstraintsView {
  /// Jacobian over the island's DOFs.
  algebra_sparse::csm::CsrMatrixView<float> J_uni;
  std::span<const TangentFriction> uni_tangent_friction;
  /// e_i
  std::span<const float> uni_bounciness;
  /// b_i
  std::span<const float> uni_position_error;
  /// s_i
  std::span<const float> uni_inv_eff_mass_scale;
  /// a_i
  std::span<const float> uni_inv_eff_mass_add;
  /// f_i
  std::span<const float> uni_inv_eff_mass_floor;
  std::span<const float> uni_lambda_lower_bound;
  std::span<const float> uni_lambda_upper_bound;

  std::uint64_t num_rows() const { return J_uni.nrows(); }

  /// Faults (equality assertion) unless every per-row span and the friction
  /// records have one entry per Jacobian row.
  void assert_valid() const;
};

/// The equality rows of one island: row i asks for J_i·v = −b_i, its effective
/// inverse mass is W′_i = s_i·(J_i·H⁻¹·J_iᵀ) + a_i.
struct EqualityConstraintsView {
  algebra_sparse::csm::CsrMatrixView<float> J_eq;
  /// b_i
  std::span<const float> eq_position_error;
  /// s_i
  std::span<const float> eq_inv_eff_mass_scale;
  /// a_i
  std::span<const float> eq_inv_eff_mass_add;

  std::uint64_t num_rows() const { return J_eq.nrows(); }
};

}  // namespace tarvensim_core::algorithm::impulse_method::solver::constraint
