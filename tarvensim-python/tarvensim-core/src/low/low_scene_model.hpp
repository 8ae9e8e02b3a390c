#pragma once

// The Python class `LowSceneModel` of `tarvensim.low`: the low-level view of a
// SceneModel, returned by `SceneModel.low` (the same object while it lives).

#include <pybind11/pybind11.h>

#include "binding_kit/recorded_class.hpp"
#include "model/scene_model.hpp"

namespace tarvensim_python::low {

struct PyLowSceneModel {
  /// The SceneModel object this belongs to.
  pybind11::object model;
};

/// A new `LowSceneModel` object for the SceneModel object `model`.
pybind11::object new_low_scene_model(const pybind11::object& model);

/// Adds the class `LowSceneModel` (no Python constructor) to `module`.
void add_low_scene_model(pybind11::module_& module);

/// Gives `SceneModel` its `low` property.
void add_scene_model_low(binding_kit::class_<model::PySceneModel>& cls);

}  // namespace tarvensim_python::low
