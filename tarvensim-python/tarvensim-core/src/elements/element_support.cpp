#include "elements/element_support.hpp"

#include <fmt/format.h>

#include "binding_kit/arguments.hpp"
#include "binding_kit/array_checks.hpp"
#include "binding_kit/conversion_error.hpp"

namespace py = pybind11;

namespace tarvensim_python::elements {

data::PySceneData& data_argument(py::handle data, const model::PySceneModel& model) {
  data::PySceneData& scene_data = binding_kit::extract_instance<data::PySceneData>(data, "data");
  model::require_same_model(model, scene_data.model_uid);
  return scene_data;
}

py::array_t<float> values_argument(py::handle value, std::string_view name) {
  return binding_kit::float32_input(value, name);
}

py::array_t<float> float32_like(py::handle value, std::string_view name) {
  try {
    py::object array = py::module_::import("numpy").attr("asarray")(value, "float32");
    return py::reinterpret_borrow<py::array_t<float>>(array);
  } catch (py::error_already_set& error) {
    // NumPy refuses text with ValueError and odd objects with TypeError; both are
    // an argument that cannot be converted.
    if (!error.matches(PyExc_TypeError) && !error.matches(PyExc_ValueError)) throw;
    const std::string text = py::str(error.value());
    binding_kit::throw_type_error(fmt::format("argument '{}': {}", name, text));
  }
}

void throw_value_error(const std::string& message) {
  PyErr_SetString(PyExc_ValueError, message.c_str());
  throw py::error_already_set();
}

}  // namespace tarvensim_python::elements
