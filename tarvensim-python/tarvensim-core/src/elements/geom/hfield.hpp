#pragma once

// The record behind the Python class `HField` (the handle of one height field of a
// compiled model) and the lookups that make handles.

#include <cstddef>
#include <optional>
#include <string>

#include <pybind11/pybind11.h>

#include "model/scene_model.hpp"
#include "tarven_utils/asset.hpp"
#include "tarvensim_core/model/hfield/hfield.hpp"

namespace tarvensim_python::elements::geom {

struct PyGeom;

struct PyHField {
  pybind11::object model;
  std::size_t index = 0;
};

/// The model's height fields.
const tarven_utils::asset::AssetSet<tarvensim_core::model::hfield::HField>& hfields_of(
    const model::PySceneModel& model);

/// The index of the height field named `name`, or none.
std::optional<std::size_t> get_hfield_index(const model::PySceneModel& model, const std::string& name);

/// A new handle of height field `index` of the `SceneModel` object `model`, or None
/// when `index` is not below the number of height fields.
pybind11::object get_hfield(const pybind11::object& model, std::size_t index);

/// The height field the geometry names, or none (no name, or an unknown one).
std::optional<std::size_t> hfield_index_of_geom(const PyGeom& geom);

/// A new handle of the height field the geometry names, or None.
pybind11::object hfield_of_geom(const PyGeom& geom);

/// Adds the class `HField`.
void add_hfield(pybind11::module_& module);

}  // namespace tarvensim_python::elements::geom
