#pragma once

#include <cstdint>

namespace tarvensim_core::pipeline::constraints::force {

/// Row parameters of an equality row.
struct ForceParams {
  /// Factor on the row's diagonal W = J H⁻¹ Jᵀ of the effective inverse mass.
  float diag_scale = 1.0f;
  /// Added to the scaled diagonal: W′ = diag_scale · W + compliance.
  float compliance = 0.0f;
  /// Target velocity term: the row drives J v towards −bias.
  float bias = 0.0f;
};

/// Row parameters of every row that is not an equality row (limits, friction
/// loss, contacts, ...).
struct UnilateralForceParams {
  static constexpr std::uint64_t kOrdinary = 0;
  static constexpr std::uint64_t kFriction = 1;

  /// kOrdinary or kFriction.
  std::uint64_t kind = kOrdinary;
  /// Friction rows only: the buffer row of their normal row (an earlier row).
  std::uint64_t normal_jacobi_index = 0;
  /// Friction rows only: the impulse bounds are ±friction_coefficient · λ_normal.
  float friction_coefficient = 0.0f;
  /// Restitution: adds bounciness · (J v_before) to the bias.
  float bounciness = 0.0f;
  float diag_scale = 1.0f;
  float compliance = 0.0f;
  /// The least W the regularisation is scaled from: R = (diag_scale − 1)·max(W, floor)
  /// + compliance, so that a row whose W vanishes (a Jacobian that barely moves the
  /// bodies) still has a regularisation and a bounded impulse. 0: none.
  float inv_eff_mass_floor = 0.0f;
  float bias = 0.0f;
  /// Impulse bounds of an ordinary row.
  float lower = 0.0f;
  float upper = 0.0f;

  bool is_friction() const { return kind == kFriction; }
};

}  // namespace tarvensim_core::pipeline::constraints::force
