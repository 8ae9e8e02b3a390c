#pragma once

// The one argument every compile step receives.

#include "tarvensim_core/model/model.hpp"
#include "tarvensim_hl/pipeline/pipelines.hpp"
#include "tarvensim_mesh_cooking/pipeline/artifact.hpp"
#include "velkora_scene_descriptor/world.hpp"

namespace tarvensim_hl::vsd2model {

/// The model under construction, the graphs under construction and the scene
/// being compiled. Steps add modules to `model` and stages to `pipeline`, and read
/// the modules of the steps they declared as dependencies.
struct BuildContext {
  tarvensim_core::model::Model& model;
  pipeline::PipelineBuilder& pipeline;
  const velkora_scene_descriptor::World& world;
  /// The collision shapes mesh cooking made for the scene's geoms (empty without).
  tarvensim_mesh_cooking::pipeline::artifact::PreparedCollisionArtifacts artifacts{};

  /// Stores `RuntimeConvexHullIndex` built from the cooked hulls, replacing the content
  /// of one already in the model.
  void sync_runtime_convex_hull_index();
  /// Stores `RuntimeSdfOctreeBounds` (each cooked octree's mesh bound), replacing the
  /// content of one already in the model.
  void sync_runtime_sdf_octree_index();
};

}  // namespace tarvensim_hl::vsd2model
