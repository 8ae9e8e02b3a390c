/*
 * Converts an actuator description into the parameter record that the force and constraint code
 * reads, picking the fields by actuator type. A general actuator goes to get_low_general_params,
 * while motor, position and velocity start from base_params and overwrite what differs. The result
 * pairs the record with a flag that is true only for a position actuator whose damping is given as
 * a ratio, so a caller has to test it before using damping as a coefficient.
 */
#include "tarvensim_actuator/builtin/targets/joint/low_actuator_params.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

#include "tarvensim_actuator/low/model/general_params.hpp"

namespace tarvensim_actuator::builtin::targets::joint {

namespace vsd = velkora_scene_descriptor::actuator;
using low::model::LowActuatorParams;

namespace {

/// The fields every type shares: ranges, gear, dynprm (1, 0, …, 0), no dynamics.
LowActuatorParams base_params(const vsd::Actuator& actuator, std::uint64_t gear_offset) {
  LowActuatorParams params;
  params.ctrlrange = actuator.ctrlrange;
  params.forcerange = actuator.forcerange;
  std::copy_n(actuator.gear.begin() + gear_offset, 3, params.gear.begin());
  params.dynprm[0] = 1.0f;
  return params;
}

}  // namespace

std::expected<LowActuatorParamsBuild, std::string> get_low_actuator_params(const vsd::Actuator& actuator,
                                                                            std::uint64_t gear_offset) {
  // Three components are copied from the offset on, so 3 is the last one that fits: it reads gear
  // 3, 4 and 5. base_params makes no check of its own.
  if (gear_offset > 3) return std::unexpected(std::string("gear offset is beyond the six gear components"));
  return std::visit(
      [&](const auto& type) -> std::expected<LowActuatorParamsBuild, std::string> {
        using T = std::decay_t<decltype(type)>;
        if constexpr (std::is_same_v<T, vsd::General>) {
          auto params = low::model::get_low_general_params(actuator, type.param, gear_offset);
          if (!params) return std::unexpected(params.error());
          return LowActuatorParamsBuild{*params, false};
        } else if constexpr (std::is_same_v<T, vsd::Motor>) {
          LowActuatorParams params = base_params(actuator, gear_offset);
          params.gain = 1.0f;
          return LowActuatorParamsBuild{params, false};
        } else if constexpr (std::is_same_v<T, vsd::Position>) {
          LowActuatorParams params = base_params(actuator, gear_offset);
          params.gain = type.param.kp;
          // Equal gain and stiffness make gain * u - stiffness * length equal to kp * (u -
          // length): kp 100, u 0.5 and length 0.3 give a force of 20.
          params.stiffness = type.param.kp;
          params.damping = type.param.damping_value;
          params.dynprm[0] = type.param.timeconst;
          // A time constant of 0 keeps the default of no dynamics, because the exact filter
          // divides by it.
          if (type.param.timeconst > 0.0f) params.dyntype = low::model::kDynFilterExact;
          return LowActuatorParamsBuild{params, type.param.damping_type == vsd::DampingType::Dampratio};
        } else if constexpr (std::is_same_v<T, vsd::Velocity>) {
          // The sign test alone would let NaN through, since NaN < 0 is false.
          if (!std::isfinite(type.kv) || type.kv < 0.0f) {
            return std::unexpected(std::string("velocity actuator damping must be non-negative and finite"));
          }
          LowActuatorParams params = base_params(actuator, gear_offset);
          params.gain = type.kv;
          params.damping = type.kv;
          return LowActuatorParamsBuild{params, false};
        } else {
          return std::unexpected(std::string("adhesion actuator has no joint or tendon parameters"));
        }
      },
      static_cast<const vsd::ActuatorType::variant&>(actuator.actuator_type));
}

}  // namespace tarvensim_actuator::builtin::targets::joint
