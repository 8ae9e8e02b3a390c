#pragma once

// Why a solve ended: the residual and the iteration count alone cannot tell a target
// reached from one given up on.

#include <cstdint>
#include <string_view>

namespace tarvensim_ik::utils {

enum class IkStopReason : std::uint8_t {
  /// The residual is not above the tolerance.
  Converged,
  /// `max_iter` steps were made (with adaptive damping also: 3 × `max_iter` trials).
  IterationLimit,
  /// No trial lowers the error any more: the damping reached its ceiling, or the
  /// damped system could not be factorised.
  Stalled,
  /// Stalled with a joint on its limit that the steps push against.
  AtJointLimit,
  /// The residual or the damped system is not finite.
  NotFinite,
  /// The caller's stop check ended the solve.
  Interrupted,
};

/// "converged", "iteration_limit", "stalled", "at_joint_limit", "not_finite", "interrupted".
std::string_view stop_reason_name(IkStopReason reason);

/// Converged when `residual` is not above `tolerance`, NotFinite when it is not a
/// number, else `otherwise`.
IkStopReason reason_at(float residual, float tolerance, IkStopReason otherwise);

}  // namespace tarvensim_ik::utils
