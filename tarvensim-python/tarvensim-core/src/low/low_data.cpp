#include "low/low_data.hpp"

#include <string>

#include "binding_kit/arity_messages.hpp"
#include "binding_kit/gc_support.hpp"
#include "elements/element_support.hpp"
#include "tarven_utils/fault.hpp"

namespace py = pybind11;

namespace tarvensim_python::low {

namespace {

constexpr const char* kLowDataDoc = R"(Low-level simulation data object.

This class provides low-level access to the simulation data, including DoF positions,
velocities, and other low-level data.

Made by the SceneData constructor; `data.low` and the `low` of every view taken
from `data` are this one object, which keeps `data` alive.
)";

}  // namespace

void add_low_data(py::module_& module) {
  py::class_<PyLowData> cls(module, "LowData", kLowDataDoc, binding_kit::gc_members<&PyLowData::data>());
  elements::refuse_construction(cls, "LowData");
  add_low_data_members(cls);
}

void add_scene_data_low(py::class_<data::PySceneData>& cls) {
  // The LowData must refer to the Python object itself, which a factory
  // constructor never sees: attach it once the constructor has run.
  py::object construct = cls.attr("__init__");
  binding_kit::reword_refusals_of(construct);
  const py::object doc = construct.attr("__doc__");
  const std::string doc_text = doc.is_none() ? std::string() : doc.cast<std::string>();
  cls.attr("__init__") = py::cpp_function(
      [construct](py::handle self, py::args args, py::kwargs kwargs) {
        construct(self, *args, **kwargs);
        self.cast<data::PySceneData&>().low = py::cast(PyLowData{py::reinterpret_borrow<py::object>(self)});
      },
      py::name("__init__"), py::is_method(cls), py::doc(doc_text.c_str()));
  cls.def_property_readonly(
      "low",
      [](const data::PySceneData& data) {
        if (!data.low) tarven_utils::fault("missing low data");
        return data.low;
      },
      "LowData: The low-level data of these worlds; every view of them returns the same object.\n\n"
      "Note:\n    Only modify the low-level data if you understand the implications.\n"
      "    Incorrect modifications may lead to unstable simulation behavior.");
}

}  // namespace tarvensim_python::low
