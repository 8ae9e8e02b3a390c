#pragma once

// Weighted damped-least-squares (Levenberg–Marquardt) inverse kinematics of one
// link chain, with a fixed damping and step or an adaptive, trust-region damping.

#include <cstdint>
#include <span>

#include "tarvensim_hl/model/chain/link_chain_ref.hpp"
#include "tarvensim_ik/stop_check.hpp"
#include "tarvensim_ik/utils.hpp"

namespace tarvensim_ik::damped_least_squares {

using utils::compute_target_error;

struct DlsConfig {
  /// Accepted steps at most; trial evaluations at most 3 × max_iter.
  std::uint64_t max_iter = 100;
  /// The solve stops once the weighted residual is not above this.
  float tolerance = 1e-3f;
  /// Step factor without adaptive damping.
  float step_size = 0.5f;
  /// λ (the initial λ with adaptive damping); the normal matrix gets λ² on its diagonal.
  float damping = 1e-3f;
  float position_weight = 1.0f;
  float orientation_weight = 1.0f;
  bool adaptive_damping = true;
};

/// Moves the chain positions from `dof_pos` (exactly the chain's positions) toward
/// `target` and returns the best positions seen, the accepted steps, the weighted
/// residual of the best positions and why the solve ended. With
/// W = diag(w_o·I₃, w_p·I₃) (w_o = 0 without a target orientation), ê = W·e and
/// Ĵ = W·J, each trial solves (ĴᵀĴ + λ²I)·Δ = Ĵᵀê by Cholesky (as
/// Δ = Ĵᵀ·(ĴĴᵀ + λ²I)⁻¹·ê for more than six DOFs) and tries q + s·Δ clamped to the
/// limits. With adaptive damping, a joint that the clamp holds on its limit against Δ
/// gets a zero column in Ĵ and the step is solved again for the other joints.
/// Adaptive mode compares the actual reduction of F = ½|ê|² with the one the linear
/// model predicts for the step taken (½·Δᵀ(λ²Δ + g) when no limit cut it):
/// ρ > 0.75 accepts and divides λ by 3 (floor 1e-7), ρ < 0.25 rejects and doubles λ
/// (ceiling 1e4), in between accepts. A trial rejected at the ceiling ends the solve,
/// as stalled (at a joint limit when a best position sits on a bound): every later trial would
/// repeat it (same q, ê and λ). `stop`, asked before every trial, ends the solve early
/// with the best positions so far.
utils::IkResult damped_least_squares_ik(const tarvensim_hl::model::chain::LinkChainRef& chain,
                                        std::span<const float> dof_pos, const utils::PluckerTransform& base,
                                        const utils::IkTarget& target, const DlsConfig& config, utils::Pools& pools,
                                        const StopCheck& stop = {});

}  // namespace tarvensim_ik::damped_least_squares
