#pragma once

// What one batch write of a `Link` works on: its model, the SceneData argument and
// the link's view of the compiled model.

#include <span>

#include <Eigen/Core>
#include <pybind11/pybind11.h>

#include "data/scene_data.hpp"
#include "elements/element_support.hpp"
#include "model/link.hpp"
#include "model/scene_model.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"

namespace tarvensim_python::model {

struct LinkTarget {
  const PySceneModel& model;
  /// TypeError naming `data` for another object, ValueError for another model's data.
  const data::PySceneData& data;
  tarvensim_hl::model::SceneTreeViewer viewer;
  tarvensim_hl::model::link::LinkView view;

  LinkTarget(const PyLink& link, pybind11::handle data_arg)
      : model(link.model.cast<const PySceneModel&>()),
        data(elements::data_argument(data_arg, model)),
        viewer(model.model()),
        view(viewer.link(link.index)) {}
};

/// The first three values as a vector.
inline Eigen::Vector3f vector3_of(std::span<const float> v) { return {v[0], v[1], v[2]}; }

}  // namespace tarvensim_python::model
