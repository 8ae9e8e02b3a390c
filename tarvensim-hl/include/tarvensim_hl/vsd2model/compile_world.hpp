#pragma once

// Compiles a scene descriptor into a steppable model.

#include <expected>

#include "tarvensim_core/model/model.hpp"
#include "tarvensim_hl/vsd2model/compile_error.hpp"
#include "tarvensim_hl/vsd2model/plugin_set.hpp"
#include "tarvensim_hl/vsd2model/progress.hpp"
#include "velkora_scene_descriptor/world.hpp"

namespace tarvensim_hl::vsd2model {

/// Registers the core steps: `CompileSolverOptions`, `CompileKeyFrames`,
/// `CompileLinkTree`, `CompileRuntimeConvexHullIndex`, `CompileRuntimeSdfOctreeBounds`.
void register_core_steps(PluginSet& steps);

/// Cooks the world's in-memory mesh assets (a mesh file asset fails as not found: files
/// are read by the loading front), fits primitive geoms that name a mesh, then builds
/// `Model::default_model()` plus the `MeshModelSet` and the (empty) height-field set,
/// the default pipeline builder, the core steps together with `feature_steps`, all in
/// dependency order, and adds the finished `Pipelines`. Decomposition progress goes to
/// `progress`. The first error ends it and nothing of the model is returned.
std::expected<tarvensim_core::model::Model, CompileError> compile_world(const velkora_scene_descriptor::World& world,
                                                                        PluginSet feature_steps = {},
                                                                        ProgressReporter progress = {});

}  // namespace tarvensim_hl::vsd2model
