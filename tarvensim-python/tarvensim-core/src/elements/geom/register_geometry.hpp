#pragma once

#include <pybind11/pybind11.h>

namespace tarvensim_python::elements::geom {

/// Adds `HField`, `Geom` and its shape subclasses, `TerrainScanner`, and
/// the geometry members of `SceneModel` (which must already be in `module`).
void register_geometry(pybind11::module_& module);

}  // namespace tarvensim_python::elements::geom
