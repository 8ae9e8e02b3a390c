#pragma once

// The step up to its constraint build, on a model of the step fixtures, for tests that
// look at the islanded system as the solver receives it.

#include <utility>

#include <gtest/gtest.h>

#include "step_fixtures.hpp"
#include "tarvensim_core/pipeline/constraints/build_constraints.hpp"
#include "tarvensim_core/pipeline/constraints/constraint_data.hpp"
#include "tarvensim_core/pipeline/explicit_force/build_explicit_force.hpp"
#include "tarvensim_core/pipeline/forward/compute_dof_world_axes.hpp"
#include "tarvensim_core/pipeline/forward/forward_kinematic.hpp"
#include "tarvensim_core/pipeline/implicit_damping_force/build_implicit_damping_force.hpp"
#include "tarvensim_core/pipeline/inertia_force/compute_inertia_matrix_bias_force.hpp"
#include "tarvensim_core/pipeline/union/union_stage.hpp"

namespace build_run {

using step_fixtures::LinkDesc;
using step_fixtures::Model;
using tarvensim_core::pipeline::StepGraph;

/// The step up to and including `BuildConstraints`, so that the islanded system
/// is seen as the solver receives it.
inline StepGraph build_graph() {
  namespace pipeline = tarvensim_core::pipeline;
  using tarvensim_core::graph::stage_type;
  StepGraph graph;
  graph.add(pipeline::forward::ForwardKinematic{}, {});
  graph.add(pipeline::forward::ComputeDofWorldAxes{}, {stage_type<pipeline::forward::ForwardKinematic>()});
  graph.add(pipeline::inertia_force::ComputeInertiaMatrixBiasForce{},
            {stage_type<pipeline::forward::ForwardKinematic>()});
  graph.add(pipeline::explicit_force::BuildExplicitForce{},
            {stage_type<pipeline::inertia_force::ComputeInertiaMatrixBiasForce>()});
  graph.add(pipeline::union_::UnionStage{}, {stage_type<pipeline::forward::ComputeDofWorldAxes>()});
  graph.add(pipeline::implicit_damping_force::BuildImplicitDampingForce{},
            {stage_type<pipeline::union_::UnionStage>()});
  graph.add(pipeline::constraints::BuildConstraints{},
            {stage_type<pipeline::explicit_force::BuildExplicitForce>(),
             stage_type<pipeline::implicit_damping_force::BuildImplicitDampingForce>()});
  graph.compile();
  return graph;
}

struct BuildRun {
  explicit BuildRun(Model m) : model(std::move(m)), world(tarvensim_core::data::LowDataBuilder::build(model)) {}

  void run() { graph.run({model, world, pipeline_data}); }
  const tarvensim_core::pipeline::constraints::ConstraintData& data() const {
    return pipeline_data.data.get<tarvensim_core::pipeline::constraints::ConstraintData>();
  }
  const tarvensim_core::algorithm::impulse_method::IslandedDynamicSystem& system() const { return data().system; }

  Model model;
  tarvensim_core::data::InstanceState world;
  tarvensim_core::data::PipelineData pipeline_data;
  StepGraph graph = build_graph();
};

inline void expect_same_row_set(const algebra_sparse::csr_matrix_set::CsrMatrixSet<float>& got,
                                const algebra_sparse::csr_matrix_set::CsrMatrixSet<float>& want) {
  EXPECT_EQ(got.col_indices, want.col_indices);
  EXPECT_EQ(got.values, want.values);
  EXPECT_EQ(got.row_offsets, want.row_offsets);
  EXPECT_EQ(got.col_counts, want.col_counts);
  EXPECT_EQ(got.ranges, want.ranges);
}

/// `three_articulations` and a fourth, link 5 (DOF 4), which stays an island of its
/// own: a world of several islands, whose rows are copied in one pass.
inline Model four_articulations() {
  LinkDesc second = step_fixtures::pendulum_link(1);
  second.joint_frame = low_scene_fixtures::offset_frame({1, 0, 0});
  return step_fixtures::scene_model(
      step_fixtures::hinge_scene(step_fixtures::pendulum_link(), second, step_fixtures::pendulum_link(),
                                 step_fixtures::pendulum_link(), step_fixtures::pendulum_link()),
      step_fixtures::Options{});
}

}  // namespace build_run
