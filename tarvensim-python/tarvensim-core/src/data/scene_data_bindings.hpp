#pragma once

#include <pybind11/pybind11.h>

namespace tarvensim_python::data {

/// Adds the class `SceneData`.
void add_scene_data(pybind11::module_& module);

}  // namespace tarvensim_python::data
