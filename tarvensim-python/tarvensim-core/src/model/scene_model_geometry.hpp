#pragma once

#include <pybind11/pybind11.h>

namespace tarvensim_python::model {

/// Adds the geometry and height-field members of `SceneModel` (geoms, get_geom,
/// num_hfields, get_hfield, get_hfield_index) to the class already in `module`.
void add_scene_model_geometry(pybind11::module_& module);

}  // namespace tarvensim_python::model
