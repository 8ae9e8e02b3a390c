#pragma once

// The record behind the Python class `IkChain`: a link chain of a compiled model
// and the `SceneModel` it was built from.

#include <cstdint>

#include <pybind11/pybind11.h>

#include "data/scene_data.hpp"
#include "model/scene_model.hpp"
#include "tarvensim_hl/model/chain/link_chain.hpp"
#include "tarvensim_hl/model/chain/link_chain_ref.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"

namespace tarvensim_python::ik {

struct PyIkChain {
  tarvensim_hl::model::chain::LinkChain chain;
  /// The `SceneModel` object; never changes after construction.
  pybind11::object model;
  std::uint64_t num_dof_pos = 0;
  std::uint64_t num_dof_vel = 0;
  std::uint64_t num_links = 0;

  const model::PySceneModel& scene_model() const { return model.cast<const model::PySceneModel&>(); }

  /// `data` as a SceneData of this chain's model: TypeError naming the argument for
  /// another object, ValueError "scene data belongs to another SceneModel" for
  /// another model's worlds.
  const data::PySceneData& data_of(pybind11::handle data) const;
};

/// Adds the class `IkChain` to `module`.
void add_ik_chain(pybind11::module_& module);

}  // namespace tarvensim_python::ik
