#pragma once

// What every element handle does first: find its compiled model, take a SceneData
// argument of the same model, and turn value arguments into float32 rows.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include "binding_kit/array_argument.hpp"
#include "data/scene_data.hpp"
#include "model/scene_model.hpp"

namespace tarvensim_python::elements {

/// The record of a `SceneModel` object.
inline const model::PySceneModel& scene_model_of(const pybind11::object& model) {
  return model.cast<const model::PySceneModel&>();
}

/// `data` as a SceneData of `model`: TypeError naming `data` for another object,
/// ValueError "scene data belongs to another SceneModel" for another model's data.
data::PySceneData& data_argument(pybind11::handle data, const model::PySceneModel& model);

/// `value` as one item of shape `item` per selected world of `data` (or, under
/// OneForAll, one item for all of them): see binding_kit::array_argument.
binding_kit::ArrayArgument world_array(const data::PySceneData& data, pybind11::handle value, std::string_view name,
                                       std::span<const std::size_t> item,
                                       binding_kit::Broadcast broadcast = binding_kit::Broadcast::PerWorldOnly);

/// The values of a float32 array as a span.
inline std::span<const float> span_of(const pybind11::array_t<float>& values) {
  return {values.data(), static_cast<std::size_t>(values.size())};
}

/// Raises ValueError `message` (before any world is written).
[[noreturn]] void throw_value_error(const std::string& message);

/// Gives `cls` an `__init__` that raises TypeError "No constructor defined for <name>":
/// handles are only made by their SceneModel.
template <class Class>
void refuse_construction(Class& cls, const char* name) {
  cls.def("__init__", [name](pybind11::handle, pybind11::args, pybind11::kwargs) {
    PyErr_SetString(PyExc_TypeError, (std::string("No constructor defined for ") + name).c_str());
    throw pybind11::error_already_set();
  });
}

}  // namespace tarvensim_python::elements
