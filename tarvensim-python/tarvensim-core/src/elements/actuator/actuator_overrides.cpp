/*
 * Adds per-world overrides of gain, stiffness, damping and bias to the general, position and
 * velocity actuator classes. A setter writes its value into the world's own parameter table, over
 * the run of low actuators that belongs to the actuator; a getter reads that table, or the model's
 * when the world has none. def_getter and def_setter bind these two paths under many names,
 * differing in the expected type, the parameters touched and the values accepted. The classes must
 * already be registered, and the error classes are added at the end.
 */
#include "elements/actuator/actuator_overrides.hpp"

#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <vector>

#include <fmt/format.h>
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "binding_kit/exception_type.hpp"
#include "binding_kit/recorded_class.hpp"
#include "binding_kit/typed_argument.hpp"
#include "data/scene_data.hpp"
#include "elements/actuator/actuator.hpp"
#include "elements/element_support.hpp"
#include "elements/world_values.hpp"
#include "model/scene_model.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_actuator/low/model/low_actuator_model.hpp"
#include "tarvensim_core/query/query.hpp"

namespace py = pybind11;

namespace tarvensim_python::elements {

namespace {

using tarvensim_actuator::apparent::ApparentActuator;
using tarvensim_actuator::low::model::LowActuatorModel;
using tarvensim_actuator::low::model::LowActuatorMutableParamsSet;
using tarvensim_actuator::low::model::LowActuatorParams;
using tarvensim_core::data::InstanceState;
using tarvensim_core::model::Model;

/// The parameters of the force law gain * activation + bias - stiffness * position
/// - damping * velocity.
enum class Param { Gain, Stiffness, Damping, Bias };

// Returns a reference, so the same selector serves reading from a const table and writing to a
// mutable one. The deduced return type requires the four fields to have one common type.
template <class Params>
auto& param(Params& params, Param which) {
  switch (which) {
    case Param::Gain: return params.gain;
    case Param::Stiffness: return params.stiffness;
    case Param::Damping: return params.damping;
    case Param::Bias: return params.bias;
  }
  // Reached only by a value outside the four enumerators; it keeps the function from running off
  // its end without a reference.
  tarven_utils::fault("unknown actuator parameter");
}

/// Which values a setter applies; the others leave the world as it was.
enum class Rule { Finite, FiniteNotNegative };

bool accepts(Rule rule, float value) {
  // `!(value < 0)` keeps negative zero and refuses every negative number.
  return std::isfinite(value) && (rule == Rule::Finite || !(value < 0.0f));
}

/// The actuator type a class wraps, as the index of the type's alternative, with the
/// fault of a mismatch.
struct Wrapped {
  std::size_t type_index;
  const char* mismatch;
};
// The numbers are the alternatives new_actuator switches on. Motor (1) and adhesion (4) have no
// entry because no override is defined for them here.
constexpr Wrapped kGeneral{0, "GeneralActuator wraps a general actuator"};
constexpr Wrapped kPosition{2, "PositionActuator wraps a position actuator"};
constexpr Wrapped kVelocity{3, "VelocityActuator wraps a velocity actuator"};

// The entry it returns is known to have the expected type, which is what lets kp and kd use
// std::get<2> on it. A mismatch faults with the class's own message.
const ApparentActuator& wrapped_entry(const PyActuator& actuator, Wrapped wrapped) {
  const ApparentActuator& entry = apparent_actuator(actuator);
  if (entry.actuator_type.index() != wrapped.type_index) tarven_utils::fault(wrapped.mismatch);
  return entry;
}

const Model& compiled(const PyActuator& actuator) {
  return actuator.model.cast<const model::PySceneModel&>().model();
}

void check_low_index(std::size_t index, std::size_t len) {
  if (index >= len) {
    tarven_utils::fault(fmt::format("index out of bounds: the len is {} but the index is {}", len, index));
  }
}

/// Writes the value of each selected world into `params` of every low actuator of the
/// actuator's run, skipping worlds whose value the rule refuses.
void set_override(const PyActuator& actuator, Wrapped wrapped, binding_kit::SceneDataArg data, py::handle value,
                  const char* name, Rule rule, std::span<const Param> written) {
  const data::PySceneData& scene_data = data_argument(data, scene_model_of(actuator.model));
  // The data argument and the actuator type are checked before the values are converted, so these
  // faults come before any world is changed.
  const ApparentActuator& entry = wrapped_entry(actuator, wrapped);
  const WorldValues values = world_values(scene_data, value, name, false);
  const Model& model = compiled(actuator);
  const std::size_t start = entry.low_start;
  // The run is half open: low_start 4 with low_count 3 writes entries 4, 5 and 6. A count of 0
  // writes none.
  const std::size_t end = entry.low_start + entry.low_count;
  const auto body = [&](InstanceState& world, float v) {
    // Returning before override_buf matters: a refused value neither changes the world nor gives
    // it a table of its own. With [1, NaN, 3] the first and third worlds change and the second
    // keeps what it had.
    if (!accepts(rule, v)) return;
    // The first applied override copies the model's whole table into the world.
    auto& table = world.override_buf<LowActuatorMutableParamsSet>(model).params;
    for (std::size_t i = start; i < end; ++i) {
      // Checked against the world's own table, the one about to be written.
      check_low_index(i, table.size());
      // Written parameters get the same number, which keeps pairs such as gain and stiffness of a
      // position servo equal.
      for (const Param p : written) param(table[i], p) = v;
    }
  };
  scene_data.write_zipped(body, values.slice(scene_data.num_selected()));
}

/// The parameter in effect in each selected world, read from the run's first low
/// actuator of the world's own table, else the model's.
py::array_t<float> get_override(const PyActuator& actuator, Wrapped wrapped, binding_kit::SceneDataArg data,
                                Param which) {
  const data::PySceneData& scene_data = data_argument(data, scene_model_of(actuator.model));
  const ApparentActuator& entry = wrapped_entry(actuator, wrapped);
  const auto& defaults = tarvensim_core::query::query<const LowActuatorMutableParamsSet&>(compiled(actuator).store());
  // One entry can speak for the run after an override, since set_override gives the whole run the
  // same value.
  const std::size_t first = entry.low_start;
  return scene_data.build_array({}, [&](std::span<float> out, const InstanceState& world) {
    // Null until an override has been applied in this world, so worlds of one selection may read
    // from different tables: one its own, the next the model's.
    const LowActuatorMutableParamsSet* own = world.try_get<LowActuatorMutableParamsSet>();
    const auto& table = own != nullptr ? own->params : defaults.params;
    check_low_index(first, table.size());
    out[0] = param(table[first], which);
  });
}

/// Whether the damping parameter of the position actuator's first low actuator is a
/// damping ratio.
bool dampratio_flag(const PyActuator& actuator) {
  const ApparentActuator& entry = wrapped_entry(actuator, kPosition);
  const auto& low = compiled(actuator).store().get<LowActuatorModel>().low_actuators;
  // Guards the direct indexing below, as the flag is taken from the model-wide low actuator table.
  check_low_index(entry.low_start, low.size());
  return low[entry.low_start].dampratio;
}

/// The damping per world when the flag is `wanted`, else None.
std::optional<py::array_t<float>> damping_if(const PyActuator& actuator, binding_kit::SceneDataArg data, bool wanted) {
  // For an actuator with a damping ratio, get_kd_override (wanted false) gives None and
  // get_dampratio_override (wanted true) gives the values; with kd it is the other way round.
  if (dampratio_flag(actuator) != wanted) {
    // Called for its check alone, so an unsuitable data argument is refused even when the answer
    // would be None.
    data_argument(data, scene_model_of(actuator.model));
    return std::nullopt;
  }
  return get_override(actuator, kPosition, data, Param::Damping);
}

// Borrows the class object already in the module, because pybind11 refuses to register the same
// type twice. reinterpret_borrow does not check the type, so `name` must be the one under which T
// was registered.
template <class T>
binding_kit::class_<T, PyActuator> existing_class(py::module_& module, const char* name) {
  return py::reinterpret_borrow<binding_kit::class_<T, PyActuator>>(module.attr(name));
}

template <class Cls>
void def_getter(Cls& cls, const char* name, Wrapped wrapped, Param which, const char* doc) {
  // The lambda lives as long as the Python class, so it captures the type entry and the parameter
  // by value.
  cls.def(
      name,
      [wrapped, which](const PyActuator& a, binding_kit::SceneDataArg data) {
        return get_override(a, wrapped, data, which);
      },
      py::arg("data"), doc);
}

template <class Cls>
void def_setter(Cls& cls, const char* name, const char* arg, Wrapped wrapped, Rule rule,
                std::initializer_list<Param> params, const char* doc) {
  // Copied into a vector because the array behind an initializer_list ends with the caller's
  // expression, while the bound lambda goes on living. `arg` is kept as a bare pointer, so it must
  // be a string literal or otherwise outlast the class.
  const std::vector<Param> written(params);
  cls.def(
      name,
      [wrapped, arg, rule, written](const PyActuator& a, binding_kit::SceneDataArg data,
                                    binding_kit::ArrayLikeArg value) {
        set_override(a, wrapped, data, value, arg, rule, written);
      },
      py::arg("data"), py::arg(arg), doc);
}

py::handle override_error() {
  // The static makes the class once, on the first call; the derived errors and the module entry
  // then share that one object, so catching the base catches them.
  static const py::handle cell = binding_kit::new_exception_type(
      "tarvensim.ActuatorOverrideError", "Base class for actuator parameter override errors", PyExc_ValueError);
  return cell;
}

void register_override_errors(py::module_& module) {
  // Each derived type names override_error() as its base, and through it ValueError, so Python
  // code can catch at either level.
  static const py::handle invalid_value = binding_kit::new_exception_type(
      "tarvensim.ActuatorOverrideInvalidValueError",
      "Raised when an actuator override value is outside the valid domain", override_error().ptr());
  static const py::handle unsupported = binding_kit::new_exception_type(
      "tarvensim.ActuatorOverrideUnsupportedTypeError",
      "Raised when an actuator type does not support the requested override", override_error().ptr());
  static const py::handle damping_type = binding_kit::new_exception_type(
      "tarvensim.ActuatorOverrideDampingTypeError",
      "Raised when the requested damping override does not match the actuator damping type", override_error().ptr());
  module.add_object("ActuatorOverrideError", override_error());
  module.add_object("ActuatorOverrideInvalidValueError", invalid_value);
  module.add_object("ActuatorOverrideUnsupportedTypeError", unsupported);
  module.add_object("ActuatorOverrideDampingTypeError", damping_type);
}

}  // namespace

void add_actuator_overrides(py::module_& module) {
  auto general = existing_class<PyGeneralActuator>(module, "GeneralActuator");
  def_getter(general, "get_gain_override", kGeneral, Param::Gain,
             "get_gain_override($self, data)\nThe gain in effect in each selected world.");
  // Gain and bias take either sign, hence Rule::Finite; stiffness and damping below also refuse
  // negative numbers.
  def_setter(general, "set_gain_override", "gain", kGeneral, Rule::Finite, {Param::Gain},
             "set_gain_override($self, data, gain)\nSets the gain; NaN and infinities leave a world unchanged.");
  def_getter(general, "get_stiffness_override", kGeneral, Param::Stiffness,
             "get_stiffness_override($self, data)\nThe stiffness in effect in each selected world.");
  def_setter(general, "set_stiffness_override", "stiffness", kGeneral, Rule::FiniteNotNegative, {Param::Stiffness},
             "set_stiffness_override($self, data, stiffness)\nSets the stiffness; negative, NaN and infinite values\n"
             "leave a world unchanged.");
  def_getter(general, "get_damping_override", kGeneral, Param::Damping,
             "get_damping_override($self, data)\nThe damping in effect in each selected world.");
  def_setter(general, "set_damping_override", "damping", kGeneral, Rule::FiniteNotNegative, {Param::Damping},
             "set_damping_override($self, data, damping)\nSets the damping; negative, NaN and infinite values\n"
             "leave a world unchanged.");
  def_getter(general, "get_bias_override", kGeneral, Param::Bias,
             "get_bias_override($self, data)\nThe bias in effect in each selected world.");
  def_setter(general, "set_bias_override", "bias", kGeneral, Rule::Finite, {Param::Bias},
             "set_bias_override($self, data, bias)\nSets the bias; NaN and infinities leave a world unchanged.");

  auto position = existing_class<PyPositionActuator>(module, "PositionActuator");
  // Comes from the compiled description, so an override does not change it; get_kp_override shows
  // the value in effect.
  position.def_property_readonly(
      "kp", [](const PyActuator& a) { return std::get<2>(wrapped_entry(a, kPosition).actuator_type).param.kp; },
      "float: kp of the compiled model.");
  position.def_property_readonly(
      "kd",
      [](const PyActuator& a) -> std::optional<float> {
        const auto& p = std::get<2>(wrapped_entry(a, kPosition).actuator_type).param;
        // damping_value holds either a kd or a ratio, and only this tag tells which, so a ratio is
        // not passed off as kd.
        if (p.damping_type != velkora_scene_descriptor::actuator::DampingType::Kv) return std::nullopt;
        return p.damping_value;
      },
      "Optional[float]: kd of the compiled model, or None when the damping is a damping ratio.");
  // Reading the gain alone is enough because the setter below writes gain and stiffness together.
  def_getter(position, "get_kp_override", kPosition, Param::Gain,
             "get_kp_override($self, data)\nThe kp in effect in each selected world.");
  // Both must move together for a servo: with kp 50 the force terms are 50 * activation - 50 *
  // position, which vanish when position equals activation.
  def_setter(position, "set_kp_override", "kp", kPosition, Rule::FiniteNotNegative, {Param::Gain, Param::Stiffness},
             "set_kp_override($self, data, kp)\nSets gain and stiffness to kp; negative, NaN and infinite values\n"
             "leave a world unchanged.");
  position.def(
      "get_kd_override", [](const PyActuator& a, binding_kit::SceneDataArg data) { return damping_if(a, data, false); },
      py::arg("data"), "get_kd_override($self, data)\nkd in effect in each selected world; None for a damping ratio.");
  position.def(
      "get_dampratio_override",
      [](const PyActuator& a, binding_kit::SceneDataArg data) { return damping_if(a, data, true); }, py::arg("data"),
      "get_dampratio_override($self, data)\nThe damping ratio in effect in each selected world; None for kd.");
  // One setter serves both kinds because they share the damping field. It does not change the
  // flag: 0.7 becomes a kd of 0.7 on one actuator and a ratio of 0.7 on another.
  def_setter(position, "set_damping_override", "damping", kPosition, Rule::FiniteNotNegative, {Param::Damping},
             "set_damping_override($self, data, damping)\nSets kd or the damping ratio, whichever the actuator uses;\n"
             "negative, NaN and infinite values leave a world unchanged.");

  auto velocity = existing_class<PyVelocityActuator>(module, "VelocityActuator");
  def_getter(velocity, "get_kv_override", kVelocity, Param::Gain,
             "get_kv_override($self, data)\nThe kv in effect in each selected world.");
  // With kv 10 the terms are 10 * activation - 10 * velocity, zero once the velocity equals the
  // activation; writing only one of the two would shift that point.
  def_setter(velocity, "set_kv_override", "kv", kVelocity, Rule::FiniteNotNegative, {Param::Gain, Param::Damping},
             "set_kv_override($self, data, kv)\nSets gain and damping to kv; negative, NaN and infinite values\n"
             "leave a world unchanged.");
  register_override_errors(module);
}

}  // namespace tarvensim_python::elements
