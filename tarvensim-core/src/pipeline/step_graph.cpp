/*
 * Declares the built-in stages of a simulation step with the stages each one has to follow,
 * compiles them into a graph, and runs such a graph over one world. Registering and compiling are
 * separate steps, so a caller can fill a graph with the built-in stages before it is compiled.
 * Stages share their results through the world and the pipeline data.
 */
#include "tarvensim_core/pipeline/step_graph.hpp"

#include "tarven_utils/mem/mem_pool.hpp"
#include "tarvensim_core/data/pipeline_data.hpp"
#include "tarvensim_core/pipeline/clear/clear_accumulated_force.hpp"
#include "tarvensim_core/pipeline/constraints/build_constraints.hpp"
#include "tarvensim_core/pipeline/constraints/solve_constraints.hpp"
#include "tarvensim_core/pipeline/explicit_force/build_explicit_force.hpp"
#include "tarvensim_core/pipeline/forward/compute_dof_world_axes.hpp"
#include "tarvensim_core/pipeline/forward/forward_kinematic.hpp"
#include "tarvensim_core/pipeline/implicit_damping_force/build_implicit_damping_force.hpp"
#include "tarvensim_core/pipeline/inertia_force/compute_inertia_matrix_bias_force.hpp"
#include "tarvensim_core/pipeline/union/union_stage.hpp"

namespace tarvensim_core::pipeline {

void add_builtin_stages(StepGraph& graph) {
  using constraints::BuildConstraints;
  using constraints::SolveConstraints;
  using explicit_force::BuildExplicitForce;
  using forward::ComputeDofWorldAxes;
  using forward::ForwardKinematic;
  using graph::stage_type;
  using implicit_damping_force::BuildImplicitDampingForce;
  using inertia_force::ComputeInertiaMatrixBiasForce;
  using union_::UnionStage;

  graph.add(ForwardKinematic{}, {});
  graph.add(ComputeDofWorldAxes{}, {stage_type<ForwardKinematic>()});
  graph.add(ComputeInertiaMatrixBiasForce{}, {stage_type<ForwardKinematic>()});
  graph.add(BuildExplicitForce{}, {stage_type<ComputeInertiaMatrixBiasForce>(), stage_type<ComputeDofWorldAxes>()});
  // The union needs no force or mass result, yet it comes before both stages that lay out rows by
  // group or island.
  graph.add(UnionStage{}, {stage_type<ComputeDofWorldAxes>()});
  graph.add(BuildImplicitDampingForce{}, {stage_type<ComputeDofWorldAxes>(), stage_type<UnionStage>()});
  // The islanded system is put together from bias forces, mass blocks, damping rows and the
  // islands, so every stage giving one of these is named here.
  graph.add(BuildConstraints{},
            {stage_type<ComputeDofWorldAxes>(), stage_type<ComputeInertiaMatrixBiasForce>(),
             stage_type<BuildExplicitForce>(), stage_type<BuildImplicitDampingForce>(), stage_type<UnionStage>()});
  graph.add(SolveConstraints{}, {stage_type<BuildConstraints>(), stage_type<ComputeInertiaMatrixBiasForce>(),
                                 stage_type<BuildExplicitForce>()});
  // Follows the solve, so that accumulated forces are still there while the stages above run.
  graph.add(clear::ClearAccumulatedForce{}, {stage_type<SolveConstraints>()});
}

StepGraph builtin_step_graph() {
  StepGraph graph;
  add_builtin_stages(graph);
  graph.compile();
  return graph;
}

void step_world(const StepGraph& graph, const model::Model& model, data::InstanceState& world) {
  // Taken for this one step and held until the run returns, since the context is given the object
  // itself and not the handle.
  auto pipeline_data = data::PipelineData::take(tarven_utils::mem::MEM_POOL(), model);
  graph.run({model, world, *pipeline_data});
}

}  // namespace tarvensim_core::pipeline
