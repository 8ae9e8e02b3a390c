#pragma once

#include "tarvensim_core/data/instance_state.hpp"
#include "tarvensim_core/graph/compute_graph.hpp"
#include "tarvensim_core/model/model.hpp"
#include "tarvensim_core/pipeline/context.hpp"

namespace tarvensim_core::pipeline {

using StepGraph = graph::ComputeGraph<StepContext>;

/// Adds the nine built-in stages of a step, in this order and with these
/// dependencies (depths 1 … 7):
///   ForwardKinematic
///   ComputeDofWorldAxes            ← ForwardKinematic
///   ComputeInertiaMatrixBiasForce  ← ForwardKinematic
///   BuildExplicitForce             ← ComputeInertiaMatrixBiasForce, ComputeDofWorldAxes
///   UnionStage                     ← ComputeDofWorldAxes
///   BuildImplicitDampingForce      ← ComputeDofWorldAxes, UnionStage
///   BuildConstraints               ← ComputeDofWorldAxes, ComputeInertiaMatrixBiasForce,
///                                    BuildExplicitForce, BuildImplicitDampingForce, UnionStage
///   SolveConstraints               ← BuildConstraints, ComputeInertiaMatrixBiasForce, BuildExplicitForce
///   ClearAccumulatedForce          ← SolveConstraints
/// Feature compile steps add their stages and edges afterwards; the caller compiles.
void add_builtin_stages(StepGraph& graph);

/// A compiled step graph of the built-in stages alone.
StepGraph builtin_step_graph();

/// One step of `world`: takes the calling thread's `PipelineData` for `model`
/// and runs the compiled `graph` with (model, world, pipeline data).
void step_world(const StepGraph& graph, const model::Model& model, data::InstanceState& world);

}  // namespace tarvensim_core::pipeline
