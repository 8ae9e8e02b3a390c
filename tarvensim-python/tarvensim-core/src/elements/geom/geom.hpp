#pragma once

// The record behind the Python class `Geom` (the handle of one geometry of a
// compiled model) and what every geometry method does first.

#include <cstddef>

#include <pybind11/pybind11.h>

#include "binding_kit/typed_argument.hpp"
#include "data/scene_data.hpp"
#include "model/scene_model.hpp"
#include "tarvensim_hl/model/collider/geometry_view.hpp"

namespace tarvensim_python::elements::geom {

struct PyGeom {
  pybind11::object model;
  std::size_t index = 0;

  const model::PySceneModel& scene_model() const { return model.cast<const model::PySceneModel&>(); }
  /// The geometry's view over the compiled model (valid while the model lives).
  tarvensim_hl::model::collider::GeometryView view() const;
  /// `data` as a SceneData of this geometry's model: TypeError naming `data` for
  /// another object, ValueError "scene data belongs to another SceneModel" for
  /// another model's data.
  data::PySceneData& data_argument(binding_kit::SceneDataArg data) const;
};

/// A new object of the `Geom` subclass that matches the shape of geometry `index`
/// of the `SceneModel` object `model`.
pybind11::object new_geom_object(const pybind11::object& model, std::size_t index);

/// Adds the class `Geom` with its properties and per-world methods.
void add_geom(pybind11::module_& module);

}  // namespace tarvensim_python::elements::geom
