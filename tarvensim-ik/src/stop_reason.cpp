#include "tarvensim_ik/stop_reason.hpp"

#include <array>
#include <cmath>

namespace tarvensim_ik::utils {

std::string_view stop_reason_name(IkStopReason reason) {
  // In the order of the enumerators.
  static constexpr std::array<std::string_view, 6> kNames = {
      "converged", "iteration_limit", "stalled", "at_joint_limit", "not_finite", "interrupted"};
  return kNames.at(static_cast<std::size_t>(reason));
}

IkStopReason reason_at(float residual, float tolerance, IkStopReason otherwise) {
  if (std::isnan(residual)) return IkStopReason::NotFinite;
  return residual > tolerance ? otherwise : IkStopReason::Converged;
}

}  // namespace tarvensim_ik::utils
