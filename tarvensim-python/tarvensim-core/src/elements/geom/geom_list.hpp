#pragma once

// The geometry handles of one SceneModel, held weakly by the model (see
// model/kind_handles.hpp): while a handle lives, every list and lookup hands out
// that same object.

#include <pybind11/pybind11.h>

#include "model/kind_handles.hpp"

namespace tarvensim_python::elements::geom {

/// The `Geom` objects of the `SceneModel` object `model`, entry i for geometry i.
model::KindHandles geom_list(const pybind11::object& model);

}  // namespace tarvensim_python::elements::geom
