#pragma once

// The geometry handles of one SceneModel, made once on first use and kept by the
// model, so that every list and lookup hands out the same objects.

#include <vector>

#include <pybind11/pybind11.h>

namespace tarvensim_python::elements::geom {

/// The `Geom` objects of the `SceneModel` object `model`, entry i for geometry i
/// (made on the first call for it; valid while the model object lives).
const std::vector<pybind11::object>& geom_list(const pybind11::object& model);

}  // namespace tarvensim_python::elements::geom
