#pragma once

// The geometry handles of one SceneModel, made once on first use so that every
// list and lookup hands out the same objects.

#include <vector>

#include <pybind11/pybind11.h>

namespace tarvensim_python::elements::geom {

/// The `Geom` objects of the `SceneModel` object `model`, entry i for geometry i
/// (made on the first call for it). The handles keep their model alive, so the
/// list lives as long as the process.
const std::vector<pybind11::object>& geom_list(const pybind11::object& model);

}  // namespace tarvensim_python::elements::geom
