#pragma once

// The actuator state of one world: controls, activation states and the warm starts
// of the joint actuator constraint rows.

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "tarven_utils/float_ops.hpp"
#include "tarven_utils/type_name.hpp"
#include "tarvensim_actuator/apparent/apparent_actuator_set.hpp"
#include "tarvensim_actuator/low/model/low_actuator_model.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/plugin/any_data.hpp"

namespace tarvensim_actuator::low::data {

/// One kept actuator's activation: `kind` is its dynamics code (0: no activation state).
struct ActivationState {
  std::uint32_t kind = 0;
  float act = 0.0f;
};

class ActuatorData final : public tarvensim_core::anyset::Storable<ActuatorData, tarvensim_core::plugin::AnyData> {
public:
  /// Zero controls and activations, one per kept actuator, each activation of the
  /// kind of its actuator's first low actuator; one zero warm start per joint
  /// constraint row. Fails with "dynprm (time constant) must be positive for Filter,
  /// got {}" (or FilterExact) for a filter whose time constant is not positive.
  static std::expected<ActuatorData, std::string> create(const model::LowActuatorModel& model,
                                                         const model::LowActuatorMutableParamsSet& params,
                                                         const apparent::ApparentActuatorSet& apparent);

  /// The input of a low actuator's force law: its control clamped to the control
  /// range, replaced by the activation when the actuator has activation dynamics.
  /// An inverted or NaN range faults (the model build refuses them). Inline, the
  /// fault out of line: every actuator reads one a step.
  float control_input(const model::LowActuator& actuator, const model::LowActuatorParams& params) const {
    const std::uint64_t c = actuator.ctrl_index;
    if (c >= ctrls.size() || c >= activations.size()) control_slot_out_of_range(c);
    float u = ctrls[c];
    if (params.ctrlrange) u = tarven_utils::checked_clamp(u, params.ctrlrange->lower, params.ctrlrange->upper);
    if (activations[c].kind != 0) u = activations[c].act;
    return u;
  }

  std::vector<float> ctrls;
  std::vector<ActivationState> activations;
  std::vector<float> joint_constraint_impulses;

private:
  /// Faults with "index out of bounds: the len is {controls} but the index is {c}".
  [[noreturn, gnu::cold]] void control_slot_out_of_range(std::uint64_t c) const;
};

}  // namespace tarvensim_actuator::low::data

TARVEN_TYPE_NAME(tarvensim_actuator::low::data::ActuatorData, "tarvensim_actuator::low::data::ActuatorData");
