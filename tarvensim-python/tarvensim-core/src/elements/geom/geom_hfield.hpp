#pragma once

// The Python class `GeomHField`: a height-field geometry, its height field and the
// terrain height under world points in every world.

#include <pybind11/pybind11.h>

#include "elements/geom/geom.hpp"

namespace tarvensim_python::elements::geom {

struct PyGeomHField : PyGeom {};

/// Adds the class `GeomHField` (after `Geom`).
void add_geom_hfield(pybind11::module_& module);

}  // namespace tarvensim_python::elements::geom
