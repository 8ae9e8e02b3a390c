#pragma once

// The `Shape` value of a geometry's shape kind.

#include <pybind11/pybind11.h>

#include "velkora_scene_descriptor/multibody/geom.hpp"

namespace tarvensim_python::elements::geom {

/// A new object of the module's `Shape` class for a descriptor shape kind. The two
/// orders differ: the descriptor puts the sized plane first, `Shape` the sphere.
pybind11::object shape_value(velkora_scene_descriptor::multibody::geom::ShapeType type);

}  // namespace tarvensim_python::elements::geom
