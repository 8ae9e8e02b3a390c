#include <limits>
#include <variant>

#include "low/conversions.hpp"
#include "low/model_properties.hpp"
#include "low/records.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_actuator/apparent/apparent_actuator_set.hpp"
#include "tarvensim_actuator/low/model/low_actuator_model.hpp"
#include "tarvensim_core/model/model.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"
#include "tarvensim_hl/model/joint/joint_view.hpp"
#include "tarvensim_tendon/model/apparent_tendon_model.hpp"
#include "vsd/damping_type.hpp"

namespace py = pybind11;

namespace tarvensim_python::low {

namespace {

namespace am = tarvensim_actuator::low::model;
namespace sd = velkora_scene_descriptor::actuator;

struct ActuatorModules {
  const tarvensim_hl::model::apparent::ApparentModel& apparent;
  const tarvensim_actuator::apparent::ApparentActuatorSet& actuators;
  const am::LowActuatorModel& low;
  const tarvensim_tendon::model::ApparentTendonModel& tendons;
  const am::LowActuatorMutableParamsSet& params;
};

// The kind and index of what low-level actuator `low_index` of `actuator` drives.
py::object actuator_target(const ActuatorModules& m, const sd::ActuatorTarget& target, std::uint64_t low_index) {
  const auto record = [](const char* kind, std::uint64_t id) {
    return make_record<ActuatorTargetRecord>(py::str(kind), py::int_(id));
  };
  if (std::holds_alternative<sd::FloatingBase>(target)) {
    return record("floating_base", m.low.low_actuators.at(low_index).target_index);
  }
  if (const auto* joint = std::get_if<sd::JointTarget>(&target)) {
    const auto& found = tarvensim_hl::model::joint::get_joint_by_name(m.apparent, joint->value);
    if (!found.low_joint) tarven_utils::fault(fmt::format("Joint name: '{}' not found in the model", joint->value));
    return record("joint", *found.low_joint);
  }
  if (const auto* tendon = std::get_if<sd::TendonTarget>(&target)) {
    const auto found = m.tendons.name_to_index.find(tendon->value);
    if (found == m.tendons.name_to_index.end()) tarven_utils::fault("invalid tendon name: " + tendon->value);
    return record("tendon", found->second);
  }
  const auto& link = std::get<sd::LinkTarget>(target);
  const auto found = m.apparent.link_names.find(link.value);
  if (found == m.apparent.link_names.end()) tarven_utils::fault("invalid link name: " + link.value);
  return record("link", found->second);
}

// An absent range is unbounded.
py::list range_list(const am::OptionalRange& range) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  return float_list(std::array<float, 2>{range ? range->lower : -kInf, range ? range->upper : kInf});
}

py::list actuators(const PyLowSceneModel& self) {
  const auto& store = compiled_model(self).store();
  const ActuatorModules m{store.get<tarvensim_hl::model::apparent::ApparentModel>(),
                          store.get<tarvensim_actuator::apparent::ApparentActuatorSet>(),
                          store.get<am::LowActuatorModel>(),
                          store.get<tarvensim_tendon::model::ApparentTendonModel>(),
                          store.get<am::LowActuatorMutableParamsSet>()};
  py::list out;
  for (const auto& actuator : m.actuators.actuators) {
    for (std::uint64_t i = actuator.low_start; i < actuator.low_start + actuator.low_count; ++i) {
      const am::LowActuatorParams& params = m.params.params.at(i);
      const auto damping_type = m.low.low_actuators.at(i).dampratio ? sd::DampingType::Dampratio : sd::DampingType::Kv;
      out.append(make_record<ActuatorDescRecord>(
          actuator_target(m, actuator.target, i), py::float_(params.stiffness), py::float_(params.damping),
          vsd::damping_type_object(damping_type), py::float_(params.gain), py::float_(params.bias),
          float_list(params.gear), range_list(params.forcerange), range_list(params.ctrlrange)));
    }
  }
  return out;
}

}  // namespace

void add_actuator_properties(LowSceneModelClass& cls) {
  cls.def_property_readonly("actuators", &actuators, "List[ActuatorDesc]: The actuators of the model.");
}

}  // namespace tarvensim_python::low
