/*
 * Creates the per-world actuator state: one activation and one control for each apparent actuator,
 * at the same index, plus zeroed warm starts for constrained joint actuators. The kind of each
 * activation is taken from the actuator's first low record and checked before a step can use it.
 */
#include "tarvensim_actuator/low/data/actuator_data.hpp"

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/text.hpp"
#include "tarvensim_actuator/builtin/targets/joint/joint_actuator.hpp"

namespace tarvensim_actuator::low::data {

namespace {

/// The activation kind of an actuator whose first record is `params`.
std::expected<std::uint32_t, std::string> activation_kind(const model::LowActuatorParams& params) {
  // Both filters divide by this value in update_activation.
  const float tau = params.dynprm[0];
  switch (params.dyntype) {
    case model::kDynFilter:
      // The negated comparison also rejects NaN, which tau <= 0 would let through.
      if (!(tau > 0.0f)) {
        return std::unexpected(fmt::format("dynprm (time constant) must be positive for Filter, got {}",
                                           tarven_utils::text::display(tau)));
      }
      break;
    case model::kDynFilterExact:
      if (!(tau > 0.0f)) {
        return std::unexpected(fmt::format("dynprm (time constant) must be positive for FilterExact, got {}",
                                           tarven_utils::text::display(tau)));
      }
      break;
    // Other kinds do not divide by the time constant, so it goes unchecked.
    default:
      break;
  }
  return params.dyntype;
}

}  // namespace

std::expected<ActuatorData, std::string> ActuatorData::create(const model::LowActuatorModel& model,
                                                              const model::LowActuatorMutableParamsSet& params,
                                                              const apparent::ApparentActuatorSet& apparent) {
  ActuatorData data;
  data.activations.reserve(apparent.actuators.size());
  for (const apparent::ApparentActuator& actuator : apparent.actuators) {
    ActivationState state;
    // An actuator without low actuators has no record to read. It keeps the default state but
    // still gets an entry, so that later indices do not shift.
    if (actuator.low_count > 0) {
      if (actuator.low_start >= params.params.size()) {
        tarven_utils::fault(fmt::format("index out of bounds: the len is {} but the index is {}", params.params.size(),
                                        actuator.low_start));
      }
      // Only the first record counts, because all low actuators of one actuator share its
      // activation. The kind is stored in the state, and update_activation switches on that copy
      // rather than on the record.
      auto kind = activation_kind(params.params[actuator.low_start]);
      if (!kind) return std::unexpected(kind.error());
      state.kind = *kind;
    }
    data.activations.push_back(state);
  }
  data.ctrls.assign(apparent.actuators.size(), 0.0f);
  const auto* joint_group =
      model.group(model::target_kind_of<builtin::targets::joint::JointActuatorSpec>());
  // Sized by the constraint list at creation, so the list has to be complete before a world is
  // made.
  if (joint_group) data.joint_constraint_impulses.assign(joint_group->constraint_list.size(), 0.0f);
  return data;
}

void ActuatorData::control_slot_out_of_range(std::uint64_t c) const {
  tarven_utils::fault(fmt::format("index out of bounds: the len is {} but the index is {}", ctrls.size(), c));
}

}  // namespace tarvensim_actuator::low::data
