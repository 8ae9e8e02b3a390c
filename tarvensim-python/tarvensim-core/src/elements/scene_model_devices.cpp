#include "elements/scene_model_devices.hpp"

#include <cstddef>
#include <string>

#include "elements/actuator/actuator.hpp"
#include "model/scene_model.hpp"

namespace py = pybind11;

namespace tarvensim_python::elements {

namespace {

using model::PySceneModel;
using tarvensim_actuator::apparent::ApparentActuatorSet;

const ApparentActuatorSet& actuator_set(const py::object& scene_model) {
  return scene_model.cast<const PySceneModel&>().model().store().get<ApparentActuatorSet>();
}

py::list actuators(const py::object& scene_model) {
  py::list out;
  const std::size_t count = actuator_set(scene_model).actuators.size();
  for (std::size_t i = 0; i < count; ++i) out.append(new_actuator(scene_model, i));
  return out;
}

/// An int key is an index (None past the end), a str key a name (None when unknown);
/// another key is a TypeError.
py::object get_actuator(const py::object& scene_model, py::handle key) {
  const ApparentActuatorSet& set = actuator_set(scene_model);
  if (py::isinstance<py::str>(key)) {
    const auto found = set.name_index.find(key.cast<std::string>());
    return found == set.name_index.end() ? py::none() : new_actuator(scene_model, found->second);
  }
  if (py::isinstance<py::int_>(key) && !py::isinstance<py::bool_>(key)) {
    const auto index = key.cast<py::int_>();
    if (index < py::int_(0) || index >= py::int_(set.actuators.size())) return py::none();
    return new_actuator(scene_model, index.cast<std::size_t>());
  }
  PyErr_SetString(PyExc_TypeError, ("Invalid argument type: " + std::string(py::str(py::type::of(key).attr("__name__")))).c_str());
  throw py::error_already_set();
}

}  // namespace

void add_scene_model_devices(py::module_& module) {
  auto cls = py::reinterpret_borrow<py::class_<PySceneModel>>(module.attr("SceneModel"));
  cls.def_property_readonly("actuators", &actuators,
                            "List[Actuator]: The actuators of the model, entry i for actuator i.");
  cls.def("get_actuator", &get_actuator, py::arg("arg"),
          "get_actuator($self, arg)\nThe actuator of a name (str) or an index (int), or None.");
}

}  // namespace tarvensim_python::elements
