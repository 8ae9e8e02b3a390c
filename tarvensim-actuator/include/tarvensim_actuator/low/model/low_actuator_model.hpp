#pragma once

// The actuator modules of a compiled model: the low actuators with their groups and
// run-time handlers, and the per-low-actuator parameter records that a world may
// override.

#include <atomic>
#include <map>
#include <memory>
#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_actuator/low/model/build_actuator_force.hpp"
#include "tarvensim_actuator/low/model/low_actuator.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/model/overridable_param.hpp"
#include "tarvensim_core/plugin/module.hpp"

namespace tarvensim_actuator::low::model {

class LowActuatorModel final : public tarvensim_core::anyset::Storable<LowActuatorModel, tarvensim_core::plugin::Module> {
public:
  LowActuatorModel() = default;
  /// Deep copy: handlers are cloned, `enabled` is read once.
  LowActuatorModel(const LowActuatorModel& other);
  LowActuatorModel& operator=(const LowActuatorModel& other);

  /// The group of a kind, or null when no low actuator has that kind.
  const ActuatorGroup* group(const TargetKind& kind) const;
  /// The handler of a kind, or null.
  const BuildActuatorForce* handler(const TargetKind& kind) const;

  /// Every world gets one `ActuatorData`. Faults with the time-constant message
  /// when a filtered actuator has a time constant that is not positive.
  std::vector<std::unique_ptr<tarvensim_core::plugin::AnyData>> on_require_data_plugins(
      const tarvensim_core::model::Model& model) const override;

  /// In the order of the kept actuators, each actuator's in the order its target made them.
  std::vector<LowActuator> low_actuators;
  std::map<TargetKind, ActuatorGroup> groups;
  std::map<TargetKind, std::unique_ptr<BuildActuatorForce>> handlers;
  /// Switches all actuation. Atomic: the shared model may be flipped between steps
  /// while other threads step other worlds.
  std::atomic<bool> enabled{true};
};

/// Whether actuation is on and some low actuator has a group: a model without
/// actuators gives its actuator plug-ins nothing to build or read back, so they sit
/// its steps out rather than each looking for a group of its kind every step.
inline bool actuates_any_group(const LowActuatorModel& low) {
  return low.enabled.load(std::memory_order_relaxed) && !low.groups.empty();
}

/// One parameter record per low actuator, same index as `low_actuators`. A world that
/// changes a parameter first takes its own copy (`InstanceState::override_buf`);
/// every reader takes the world's copy when present, else the model's.
class LowActuatorMutableParamsSet final
    : public tarvensim_core::model::OverridableParam<LowActuatorMutableParamsSet> {
public:
  LowActuatorMutableParamsSet() = default;
  explicit LowActuatorMutableParamsSet(std::vector<LowActuatorParams> params) : params(std::move(params)) {}

  std::vector<LowActuatorParams> params;
};

}  // namespace tarvensim_actuator::low::model

TARVEN_TYPE_NAME(tarvensim_actuator::low::model::LowActuatorModel, "tarvensim_actuator::low::model::LowActuatorModel");
TARVEN_TYPE_NAME(tarvensim_actuator::low::model::LowActuatorMutableParamsSet,
                 "tarvensim_actuator::low::model::LowActuatorMutableParamsSet");
