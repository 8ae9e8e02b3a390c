/*
 * Translates a general actuator's gain, bias and dynamics settings into the common parameter
 * record. All checks run before the record is filled, so an error never comes with a partly built
 * result.
 */
#include "tarvensim_actuator/low/model/general_params.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/core.h>

namespace tarvensim_actuator::low::model {

namespace vsd = velkora_scene_descriptor::actuator;

std::expected<LowActuatorParams, std::string> get_low_general_params(const vsd::Actuator& actuator,
                                                                     const vsd::GeneralParam& general,
                                                                     std::uint64_t gear_offset) {
  // Zeros stand for any bias that is not affine, so stiffness, damping and bias come out as 0 even
  // if biasprm holds values.
  std::array<float, 3> bias_terms{0.0f, 0.0f, 0.0f};
  if (general.bias == vsd::BiasType::Affine) {
    if (general.biasprm.size() < 3) {
      return std::unexpected(fmt::format("general actuator with affine bias needs 3 biasprm values, got {}",
                                         general.biasprm.size()));
    }
    std::copy_n(general.biasprm.begin(), 3, bias_terms.begin());
  }
  // An affine bias adds b0 + b1 * length + b2 * velocity, while the record subtracts stiffness and
  // damping, so the signs flip. Values 0, -100, -10 give stiffness 100 and damping 10; a positive
  // b2 would mean negative damping and is refused below.
  const float damping = -bias_terms[2];
  if (!std::isfinite(damping) || damping < 0.0f) {
    return std::unexpected(std::string("general actuator damping must be non-negative and finite"));
  }
  if (general.gainprm.empty()) return std::unexpected(std::string("general actuator needs a gainprm value"));
  if (general.gain == vsd::GainType::Affine && general.gainprm.size() < 3) {
    return std::unexpected(fmt::format("general actuator with affine gain needs 3 gainprm values, got {}",
                                       general.gainprm.size()));
  }
  if (gear_offset > 3) return std::unexpected(fmt::format("gear offset {} is beyond the six gear components", gear_offset));

  LowActuatorParams params;
  params.ctrlrange = actuator.ctrlrange;
  params.forcerange = actuator.forcerange;
  params.actrange = general.actrange;
  params.gain = general.gainprm[0];
  params.stiffness = -bias_terms[1];
  params.damping = damping;
  params.bias = bias_terms[0];
  std::copy_n(actuator.gear.begin() + gear_offset, 3, params.gear.begin());
  // At most 10 values are copied; with fewer, the remaining slots keep the record's defaults.
  std::copy_n(general.dynprm.begin(), std::min<std::size_t>(general.dynprm.size(), 10), params.dynprm.begin());
  params.actearly = general.actearly;
  // The enum values have to agree with the kDyn constants, because the activation code switches on
  // those.
  params.dyntype = static_cast<std::uint8_t>(general.dyntype);
  return params;
}

}  // namespace tarvensim_actuator::low::model
