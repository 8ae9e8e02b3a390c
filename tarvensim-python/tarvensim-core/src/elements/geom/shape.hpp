#pragma once

// The Python enumeration `Shape`: the source shape kind of a geometry as the user
// described it, before compilation.

#include <cstdint>

#include <pybind11/pybind11.h>

#include "velkora_scene_descriptor/multibody/geom.hpp"

namespace tarvensim_python::elements::geom {

struct PyShape {
  std::uint8_t value = 0;
};

/// The `Shape` of a descriptor shape kind. The two orders differ: the descriptor
/// puts the sized plane first, `Shape` the sphere.
PyShape shape_of(velkora_scene_descriptor::multibody::geom::ShapeType type);

/// Adds the class `Shape`.
void add_shape(pybind11::module_& module);

}  // namespace tarvensim_python::elements::geom
