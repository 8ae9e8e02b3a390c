/*
 * Exposes the actuators of a compiled scene model to Python and reads or writes their control in
 * each selected world. A handle holds only the model object and an index; properties look the
 * description up through apparent_actuator at each access, while get_ctrl and set_ctrl reach the
 * per-world ActuatorData with the same index. new_actuator picks the Python subclass from the
 * actuator type. Registration has a fixed order: the base class, then the subclasses, then the
 * overrides, which attach to classes already in the module.
 */
#include "elements/actuator/actuator.hpp"

#include <optional>
#include <string>
#include <variant>

#include <fmt/format.h>
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "binding_kit/finite_values.hpp"
#include "binding_kit/gc_support.hpp"
#include "binding_kit/recorded_class.hpp"
#include "binding_kit/typed_argument.hpp"
#include "data/scene_data.hpp"
#include "elements/actuator/actuator_overrides.hpp"
#include "elements/element_support.hpp"
#include "elements/world_values.hpp"
#include "model/scene_model.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_actuator/low/data/actuator_data.hpp"
#include "tarvensim_actuator/low/model/low_actuator_model.hpp"
#include "vsd/damping_type.hpp"

namespace py = pybind11;

namespace tarvensim_python::elements {

namespace {

using tarvensim_actuator::apparent::ApparentActuator;
using tarvensim_actuator::apparent::ApparentActuatorSet;
using tarvensim_actuator::low::data::ActuatorData;
using tarvensim_actuator::low::model::LowActuatorModel;
using tarvensim_core::data::InstanceState;
namespace descriptor = velkora_scene_descriptor::actuator;

/// The type strings, in the order of the actuator type's alternatives.
constexpr const char* kTypeNames[] = {"general", "motor", "position", "velocity", "adhesion"};
/// The target kind strings, in the order of the target's alternatives.
constexpr const char* kTargetNames[] = {"floating_base", "joint", "tendon", "link"};

// An absent range becomes None in Python; a present one becomes a two-element list, lower bound
// first.
std::optional<py::list> range_list(const tarvensim_actuator::low::model::OptionalRange& range) {
  if (!range) return std::nullopt;
  py::list out;
  out.append(py::float_(range->lower));
  out.append(py::float_(range->upper));
  return out;
}

/// The actuator's control slot in one world (faults when the world has no actuator
/// data or fewer controls).
template <class Data>
auto& ctrl_slot(Data* found, std::size_t index) {
  // `Data` follows the caller's pointer: a const one yields a read-only slot for get_ctrl, a
  // mutable one a writable slot for set_ctrl, so both share these checks.
  if (found == nullptr) tarven_utils::fault("ActuatorData not found");
  if (index >= found->ctrls.size()) {
    tarven_utils::fault(
        fmt::format("index out of bounds: the len is {} but the index is {}", found->ctrls.size(), index));
  }
  return found->ctrls[index];
}

/// The damping parameterisation of the actuator's first low actuator; an actuator
/// without low actuators has no ratio to read and counts as absolute damping.
descriptor::DampingType damping_type(const PyActuator& actuator) {
  const ApparentActuator& entry = apparent_actuator(actuator);
  if (entry.low_count == 0) return descriptor::DampingType::Kv;
  const auto& low = scene_model_of(actuator.model).model().store().get<LowActuatorModel>().low_actuators;
  // low_start is a position in the model-wide table of low actuators, not one relative to this
  // actuator, so it is checked against the whole table.
  if (entry.low_start >= low.size()) {
    tarven_utils::fault(
        fmt::format("index out of bounds: the len is {} but the index is {}", low.size(), entry.low_start));
  }
  return low[entry.low_start].dampratio ? descriptor::DampingType::Dampratio : descriptor::DampingType::Kv;
}

py::array_t<float> get_ctrl(const PyActuator& actuator, binding_kit::SceneDataArg data) {
  const data::PySceneData& scene_data = data_argument(data, scene_model_of(actuator.model));
  // Called for its fault alone: an index past the actuator set stops here, before a world is read.
  apparent_actuator(actuator);
  const std::size_t index = actuator.index;
  // The empty extra shape means one float per world, which is why only out[0] is written.
  return scene_data.build_array({}, [index](std::span<float> out, const InstanceState& world) {
    out[0] = ctrl_slot(world.try_get<ActuatorData>(), index);
  });
}

// Unlike the override setters, which skip a world whose value they refuse, this one checks the
// whole array for finite values before the first write. With [1, NaN, 3] no world gets a new
// control.
void set_ctrl(const PyActuator& actuator, binding_kit::SceneDataArg data, binding_kit::ArrayLikeArg ctrl) {
  const data::PySceneData& scene_data = data_argument(data, scene_model_of(actuator.model));
  const WorldValues values = world_values(scene_data, ctrl, "ctrl", true);
  binding_kit::require_finite_values(values.array, "ctrl");
  apparent_actuator(actuator);
  // The index is copied out so that the lambda carries a plain number and needs no access to the
  // Python-held model.
  const std::size_t index = actuator.index;
  scene_data.write_zipped([index](InstanceState& world,
                                  float value) { ctrl_slot(world.try_get_mut<ActuatorData>(), index) = value; },
                          values.slice(scene_data.num_selected()));
}

constexpr const char* kActuatorDoc = R"(The Actuator object is one actuator of a SceneModel.

Every actuator type shares one force law:
    force = gain * activation + bias - stiffness * position - damping * velocity
where activation follows from the control value (possibly through activation
dynamics) and position and velocity are the state of the actuator's target.
The subclasses GeneralActuator, PositionActuator and VelocityActuator can override
those parameters per world.)";

// Adds no members of its own: the subclass inherits the properties and control methods of
// `Actuator`, and naming PyActuator as base requires that class to be registered first.
template <class T>
void add_subclass(py::module_& module, const char* name, const char* doc) {
  binding_kit::class_<T, PyActuator>(module, name, doc);
}

}  // namespace

// The reference points into the model's store, so it holds only while the model lives; the `model`
// object in the handle keeps it alive. Don't keep the reference longer than the handle.
const ApparentActuator& apparent_actuator(const PyActuator& actuator) {
  const auto& set = actuator.model.cast<const model::PySceneModel&>().model().store().get<ApparentActuatorSet>();
  if (actuator.index >= set.actuators.size()) {
    tarven_utils::fault(fmt::format("index out of bounds: the len is {} but the index is {}", set.actuators.size(),
                                    actuator.index));
  }
  return set.actuators[actuator.index];
}

// The case numbers are positions of the alternatives in actuator_type, the order kTypeNames also
// follows: index 2 is "position" and gives a PyPositionActuator. Reordering the alternatives means
// changing both places. The default branch takes index 4 and whatever might be added after it, so
// a new type needs its own case.
py::object new_actuator(const py::object& scene_model, std::size_t index) {
  // A temporary base handle is enough for the lookup, and each subclass is then built by copying
  // it. An index past the set faults here, before an object is made.
  const PyActuator base{scene_model, index};
  switch (apparent_actuator(base).actuator_type.index()) {
    case 0: return py::cast(PyGeneralActuator{base});
    case 1: return py::cast(PyMotorActuator{base});
    case 2: return py::cast(PyPositionActuator{base});
    case 3: return py::cast(PyVelocityActuator{base});
    default: return py::cast(PyAdhesionActuator{base});
  }
}

void add_actuators(py::module_& module) {
  // Names `model` as the member holding a Python reference, so that the garbage collector can
  // follow it.
  binding_kit::class_<PyActuator> cls(module, "Actuator", kActuatorDoc, binding_kit::gc_members<&PyActuator::model>());
  cls.def_readonly("model", &PyActuator::model, "SceneModel: The scene model that this actuator belongs to.");
  cls.def_readonly("index", &PyActuator::index, "int: The index of the actuator in SceneModel.actuators.");
  cls.def_property_readonly(
      "name", [](const PyActuator& a) { return apparent_actuator(a).name; },
      "Optional[str]: The actuator's name, or None.");
  // The variant index selects the string directly, so the table needs an entry for each
  // alternative, in the same order. The same holds for the target kinds below.
  cls.def_property_readonly(
      "typ", [](const PyActuator& a) { return kTypeNames[apparent_actuator(a).actuator_type.index()]; },
      "str: The actuator type: \"general\", \"motor\", \"position\", \"velocity\" or \"adhesion\".");
  cls.def_property_readonly(
      "target_type", [](const PyActuator& a) { return kTargetNames[apparent_actuator(a).target.index()]; },
      "str: What the actuator drives: \"floating_base\", \"joint\", \"tendon\" or \"link\".");
  cls.def_property_readonly(
      "target_name", [](const PyActuator& a) { return apparent_actuator(a).target.target_name(); },
      "str: The name of the driven joint, tendon, floating base or link.");
  cls.def_property_readonly(
      "ctrl_range", [](const PyActuator& a) { return range_list(apparent_actuator(a).ctrlrange); },
      "Optional[Tuple[float, float]]: The control range [min, max], or None.");
  cls.def_property_readonly(
      "force_range", [](const PyActuator& a) { return range_list(apparent_actuator(a).forcerange); },
      "Optional[Tuple[float, float]]: The force range [min, max], or None.");
  // Decided by the flag on the low actuator and not by the actuator type, so it can be asked of
  // any subclass.
  cls.def_property_readonly(
      "damping_type", [](const PyActuator& a) { return vsd::damping_type_object(damping_type(a)); },
      "tarvensim.vsd.DampingType: How the actuator's damping value is read: DampingType.Dampratio for a\n"
      "ratio to critical damping (position actuators given dampratio), else DampingType.Kv.");
  cls.def("get_ctrl", &get_ctrl, py::arg("data"),
          "get_ctrl($self, data)\nThe actuator's control in each selected world: float32, shape (*data.shape,).");
  cls.def("set_ctrl", &set_ctrl, py::arg("data"), py::arg("ctrl"),
          "set_ctrl($self, data, ctrl)\nWrites the actuator's control: one value for every selected world (shape ())\n"
          "or one per world (shape (*data.shape,)). Values are stored unclamped.");
  add_subclass<PyPositionActuator>(module, "PositionActuator",
                                   "A position servo: kp is both gain and stiffness; its damping is kd or a damping "
                                   "ratio.");
  add_subclass<PyVelocityActuator>(module, "VelocityActuator", "A velocity servo: kv is both gain and damping.");
  add_subclass<PyGeneralActuator>(module, "GeneralActuator",
                                  "A general actuator: gain, bias, stiffness and damping can be overridden per world.");
  add_subclass<PyMotorActuator>(module, "MotorActuator",
                                "A motor: a fixed gain of 1.0, the control is applied directly as force.");
  add_subclass<PyAdhesionActuator>(module, "AdhesionActuator",
                                   "An adhesion actuator: the control scales the adhesion force on contact surfaces.");
  // Must come last: it fetches the general, position and velocity classes from the module by name,
  // and a missing attribute would raise.
  add_actuator_overrides(module);
}

}  // namespace tarvensim_python::elements
