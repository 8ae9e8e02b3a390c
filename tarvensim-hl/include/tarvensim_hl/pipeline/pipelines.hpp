#pragma once

// The compute graphs a compiled model runs on an instance, and their builder.

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/pipeline/step_graph.hpp"
#include "tarvensim_core/plugin/module.hpp"

namespace tarvensim_hl::pipeline {

using Graph = tarvensim_core::pipeline::StepGraph;

/// The compiled graphs of a model (a model module): `step_graph` runs one time step,
/// `forward_kinematics_graph` a kinematics-only update, `inertia_graph` forward
/// kinematics followed by the inertia matrix and bias forces.
class Pipelines final : public tarvensim_core::anyset::Storable<Pipelines, tarvensim_core::plugin::Module> {
public:
  Pipelines(Graph step_graph, Graph forward_kinematics_graph, Graph inertia_graph)
      : step_graph(std::move(step_graph)),
        forward_kinematics_graph(std::move(forward_kinematics_graph)),
        inertia_graph(std::move(inertia_graph)) {}

  Graph step_graph;
  Graph forward_kinematics_graph;
  Graph inertia_graph;
};

/// The three graphs while compile steps add their stages (uncompiled).
class PipelineBuilder {
public:
  /// step_graph: the nine built-in stages of a step with their dependencies;
  /// forward_kinematics_graph: ForwardKinematic, then ComputeDofWorldAxes after it;
  /// inertia_graph: ForwardKinematic, then ComputeInertiaMatrixBiasForce after it.
  static PipelineBuilder default_builder();

  /// Compiles step_graph, forward_kinematics_graph and inertia_graph in this order
  /// (a dependency cycle faults "Loop detected in the compute graph.") and moves them
  /// into a `Pipelines`.
  Pipelines finish() &&;

  Graph step_graph;
  Graph forward_kinematics_graph;
  Graph inertia_graph;
};

}  // namespace tarvensim_hl::pipeline

TARVEN_TYPE_NAME(tarvensim_hl::pipeline::Pipelines, "tarvensim_hl::pipeline::Pipelines");
