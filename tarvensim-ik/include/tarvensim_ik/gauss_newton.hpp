#pragma once

// Gauss–Newton inverse kinematics of one link chain: fixed fractions of the
// pseudo-inverse step, clamped to the joint limits.

#include <cstdint>
#include <span>

#include "tarvensim_hl/model/chain/link_chain_ref.hpp"
#include "tarvensim_ik/stop_check.hpp"
#include "tarvensim_ik/utils.hpp"

namespace tarvensim_ik::gauss_newton {

using utils::compute_target_error;

struct GaussNewtonConfig {
  std::uint64_t max_iter = 100;
  /// Fraction of the Gauss–Newton step taken per iteration.
  float step_size = 0.5f;
  /// The solve stops once the error norm is not above this.
  float tolerance = 1e-3f;
};

/// Singular values of J not above this are dropped from its pseudo-inverse.
inline constexpr float kSingularValueThreshold = 1e-3f;

/// Repeats q ← clamp(q + step_size·J⁺·e) until |e| ≤ tolerance or max_iter
/// iterations; returns the last positions, the iterations and the last |e|
/// (unweighted). Without a target orientation the angular rows of J are zero. `stop`,
/// asked before every iteration, ends the solve early with the positions so far.
utils::IkResult gauss_newton_ik(const tarvensim_hl::model::chain::LinkChainRef& chain, std::span<const float> dof_pos,
                                const utils::PluckerTransform& base, const utils::IkTarget& target,
                                const GaussNewtonConfig& config, utils::Pools& pools, const StopCheck& stop = {});

}  // namespace tarvensim_ik::gauss_newton
