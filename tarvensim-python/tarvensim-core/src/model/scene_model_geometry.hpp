#pragma once

#include <pybind11/pybind11.h>

namespace tarvensim_python::model {

/// Adds the geometry and height-field members of `SceneModel` (geoms, get_geom,
/// get_hfield) to the class already in `module`.
void add_scene_model_geometry(pybind11::module_& module);

}  // namespace tarvensim_python::model
