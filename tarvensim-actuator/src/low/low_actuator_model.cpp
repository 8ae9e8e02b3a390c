/*
 * Holds the low actuators, their groups by target kind and the handlers that run them, and makes
 * copies of the model independent of each other. It also creates the actuator data each world
 * needs.
 */
#include "tarvensim_actuator/low/model/low_actuator_model.hpp"

#include "tarven_utils/fault.hpp"
#include "tarvensim_actuator/low/data/actuator_data.hpp"
#include "tarvensim_core/model/model.hpp"

namespace tarvensim_actuator::low::model {

LowActuatorModel::LowActuatorModel(const LowActuatorModel& other)
    : low_actuators(other.low_actuators), groups(other.groups), enabled(other.enabled.load()) {
  // Handlers are held by unique pointers and cannot be copied as a map, so each one is cloned
  // under its own kind.
  for (const auto& [kind, handler] : other.handlers) handlers.emplace(kind, handler->clone_box());
}

LowActuatorModel& LowActuatorModel::operator=(const LowActuatorModel& other) {
  if (this == &other) return *this;
  // All copying, which may throw, happens in the temporary; a failure there leaves this model
  // unchanged.
  LowActuatorModel copy(other);
  low_actuators = std::move(copy.low_actuators);
  groups = std::move(copy.groups);
  handlers = std::move(copy.handlers);
  // The flag is read with load and written with store, so it is transferred separately from the
  // moved members.
  enabled.store(copy.enabled.load());
  return *this;
}

// Returns null for an unknown kind instead of inserting an empty group.
const ActuatorGroup* LowActuatorModel::group(const TargetKind& kind) const {
  const auto it = groups.find(kind);
  return it == groups.end() ? nullptr : &it->second;
}

const BuildActuatorForce* LowActuatorModel::handler(const TargetKind& kind) const {
  const auto it = handlers.find(kind);
  return it == handlers.end() ? nullptr : it->second.get();
}

std::vector<std::unique_ptr<tarvensim_core::plugin::AnyData>> LowActuatorModel::on_require_data_plugins(
    const tarvensim_core::model::Model& model) const {
  auto data = data::ActuatorData::create(*this, model.store().get<LowActuatorMutableParamsSet>(),
                                         model.store().get<apparent::ApparentActuatorSet>());
  // There is no error return here, so a bad time constant found by create becomes a fault.
  if (!data) tarven_utils::fault(data.error());
  std::vector<std::unique_ptr<tarvensim_core::plugin::AnyData>> records;
  records.push_back(std::make_unique<data::ActuatorData>(std::move(*data)));
  return records;
}

}  // namespace tarvensim_actuator::low::model
