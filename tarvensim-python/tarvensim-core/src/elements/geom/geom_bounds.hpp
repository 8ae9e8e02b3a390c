#pragma once

// `get_local_aabb` and `get_world_aabb` of every geometry: the box of its shape
// with the world's effective size, in its own frame or around it in the world.

#include <pybind11/pybind11.h>

#include "binding_kit/recorded_class.hpp"

namespace tarvensim_python::elements::geom {

struct PyGeom;

/// Adds the two box methods to the class `Geom`.
void add_bound_methods(binding_kit::class_<PyGeom>& cls);

}  // namespace tarvensim_python::elements::geom
