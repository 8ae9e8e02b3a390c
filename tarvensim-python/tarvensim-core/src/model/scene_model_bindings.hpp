#pragma once

#include <pybind11/pybind11.h>

namespace tarvensim_python::model {

/// Adds the class `SceneModel`.
void add_scene_model(pybind11::module_& module);

}  // namespace tarvensim_python::model
