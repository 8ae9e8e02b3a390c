#pragma once

#include "tarvensim_core/model/model.hpp"
#include "tarvensim_core/model/options/options.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/query/query.hpp"

namespace tarvensim_core::pipeline::constraints::joint::limit {

/// Whether the limit plug-ins take part in the steps of `model`: limits are on and the
/// model limits some joint. The limits are the model's alone (a world holds only their
/// states), so a model without any gives the plug-ins nothing to build or read back.
inline bool limits_in_play(const model::Model& model) {
  const auto& [options, scene] =
      query::query<const model::options::Options&, const model::scene::LowPhyScene&>(model.store());
  const auto& limits = scene.dof_constraints;
  return !options.disable_limit && !(limits.dof_limits.empty() && limits.spherical_limits.empty());
}

}  // namespace tarvensim_core::pipeline::constraints::joint::limit
