#pragma once

// The one argument every compile step receives.

#include "tarvensim_core/model/model.hpp"
#include "tarvensim_hl/pipeline/pipelines.hpp"
#include "velkora_scene_descriptor/world.hpp"

namespace tarvensim_hl::vsd2model {

/// The model under construction, the graphs under construction and the scene
/// being compiled. Steps add modules to `model` and stages to `pipeline`, and read
/// the modules of the steps they declared as dependencies.
struct BuildContext {
  tarvensim_core::model::Model& model;
  pipeline::PipelineBuilder& pipeline;
  const velkora_scene_descriptor::World& world;
};

}  // namespace tarvensim_hl::vsd2model
