#pragma once

// Compiles a scene descriptor into a steppable model.

#include <expected>

#include "tarvensim_core/model/model.hpp"
#include "tarvensim_hl/vsd2model/compile_error.hpp"
#include "tarvensim_hl/vsd2model/plugin_set.hpp"
#include "velkora_scene_descriptor/world.hpp"

namespace tarvensim_hl::vsd2model {

/// Registers the core steps: `CompileSolverOptions`, `CompileKeyFrames`,
/// `CompileLinkTree`.
void register_core_steps(PluginSet& steps);

/// `Model::default_model()` plus the (empty) height-field set, the default pipeline
/// builder, the core steps together with `feature_steps`, all built in dependency
/// order, then the finished `Pipelines` added. The first error ends it and nothing of
/// the model is returned.
std::expected<tarvensim_core::model::Model, CompileError> compile_world(const velkora_scene_descriptor::World& world,
                                                                        PluginSet feature_steps = {});

}  // namespace tarvensim_hl::vsd2model
