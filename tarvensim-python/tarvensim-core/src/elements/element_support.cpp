/*
 * Shared helpers for the element bindings that check a data argument, shape a value argument by
 * the selected worlds, and raise ValueError.
 */
#include "elements/element_support.hpp"

#include "binding_kit/arguments.hpp"

namespace py = pybind11;

namespace tarvensim_python::elements {

data::PySceneData& data_argument(py::handle data, const model::PySceneModel& model) {
  data::PySceneData& scene_data = binding_kit::extract_instance<data::PySceneData>(data, "data");
  // Models are compared by uid, so data made from a different SceneModel is refused even if both
  // describe the same scene.
  model::require_same_model(model, scene_data.model_uid);
  return scene_data;
}

binding_kit::ArrayArgument world_array(const data::PySceneData& data, py::handle value, std::string_view name,
                                       std::span<const std::size_t> item, binding_kit::Broadcast broadcast) {
  return binding_kit::array_argument(value, name, data.shape(), item, broadcast);
}

void throw_value_error(const std::string& message) {
  // pybind11 carries the Python error set here out to the interpreter through error_already_set.
  PyErr_SetString(PyExc_ValueError, message.c_str());
  throw py::error_already_set();
}

}  // namespace tarvensim_python::elements
