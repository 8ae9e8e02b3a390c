#include "tarvensim_hl/pipeline/pipelines.hpp"

#include "tarven_utils/fault.hpp"
#include "tarvensim_core/pipeline/forward/compute_dof_world_axes.hpp"
#include "tarvensim_core/pipeline/forward/forward_kinematic.hpp"
#include "tarvensim_core/pipeline/inertia_force/compute_inertia_matrix_bias_force.hpp"

namespace tarvensim_hl::pipeline {

namespace forward = tarvensim_core::pipeline::forward;
namespace inertia_force = tarvensim_core::pipeline::inertia_force;
using tarvensim_core::graph::stage_type;

PipelineBuilder PipelineBuilder::default_builder() {
  PipelineBuilder builder;
  tarvensim_core::pipeline::add_builtin_stages(builder.step_graph);

  builder.forward_kinematics_graph.add(forward::ForwardKinematic{}, {});
  builder.forward_kinematics_graph.add(forward::ComputeDofWorldAxes{}, {stage_type<forward::ForwardKinematic>()});

  builder.inertia_graph.add(forward::ForwardKinematic{}, {});
  builder.inertia_graph.add(inertia_force::ComputeInertiaMatrixBiasForce{},
                            {stage_type<forward::ForwardKinematic>()});
  return builder;
}

namespace {

/// Compiles `graph`. A stage the compiled order leaves out depends, directly or
/// through others, on a cycle (every other stage is reached from one without
/// dependencies), so it is reported as the loop it is.
void compile_whole(Graph& graph) {
  graph.compile();
  if (graph.order().size() != graph.nodes().len()) tarven_utils::fault("Loop detected in the compute graph.");
}

}  // namespace

Pipelines PipelineBuilder::finish() && {
  compile_whole(step_graph);
  compile_whole(forward_kinematics_graph);
  compile_whole(inertia_graph);
  return Pipelines(std::move(step_graph), std::move(forward_kinematics_graph), std::move(inertia_graph));
}

}  // namespace tarvensim_hl::pipeline
