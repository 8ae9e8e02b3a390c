/*
 * Wires the pipeline stages that lead to the constraint build into a graph, runs them on a model
 * the test supplies, and exposes the resulting islanded system. A `BuildRun` owns the model, the
 * world state derived from it, the pipeline data and the compiled graph; `run()` fills the
 * pipeline data, and `data()` and `system()` read from it afterwards. The comparison helpers then
 * hold two such systems against each other with exact equality, storage layout included.
 */
#pragma once

// The step up to its constraint build, on a model of the step fixtures, for tests that
// look at the islanded system as the solver receives it.

#include <cstdint>
#include <utility>
#include <vector>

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
  // The one stage with an empty dependency list, so the graph starts here; the others reach it
  // through their own dependencies.
  graph.add(pipeline::forward::ForwardKinematic{}, {});
  graph.add(pipeline::forward::ComputeDofWorldAxes{}, {stage_type<pipeline::forward::ForwardKinematic>()});
  graph.add(pipeline::inertia_force::ComputeInertiaMatrixBiasForce{},
            {stage_type<pipeline::forward::ForwardKinematic>()});
  graph.add(pipeline::explicit_force::BuildExplicitForce{},
            {stage_type<pipeline::inertia_force::ComputeInertiaMatrixBiasForce>()});
  // This branch depends on the world axes and not on the inertia stage, so the graph sets no order
  // between it and the inertia and explicit force branch.
  graph.add(pipeline::union_::UnionStage{}, {stage_type<pipeline::forward::ComputeDofWorldAxes>()});
  graph.add(pipeline::implicit_damping_force::BuildImplicitDampingForce{},
            {stage_type<pipeline::union_::UnionStage>()});
  // Joins the two branches. Naming their last stages is enough: the earlier ones are ordered
  // before the build through the chain of dependencies.
  graph.add(pipeline::constraints::BuildConstraints{},
            {stage_type<pipeline::explicit_force::BuildExplicitForce>(),
             stage_type<pipeline::implicit_damping_force::BuildImplicitDampingForce>()});
  graph.compile();
  return graph;
}

struct BuildRun {
  // The world is built from the member `model`, since the parameter `m` has already been moved
  // from by then.
  explicit BuildRun(Model m) : model(std::move(m)), world(tarvensim_core::data::LowDataBuilder::build(model)) {}

  void run() { graph.run({model, world, pipeline_data}); }
  // A reference into `pipeline_data`, so call `run()` first and keep the `BuildRun` alive while
  // using it, and likewise what `system()` returns.
  const tarvensim_core::pipeline::constraints::ConstraintData& data() const {
    return pipeline_data.data.get<tarvensim_core::pipeline::constraints::ConstraintData>();
  }
  const tarvensim_core::algorithm::impulse_method::IslandedDynamicSystem& system() const { return data().system; }

  // Declared before `world` because members are initialised in declaration order and `world` is
  // built from this one.
  Model model;
  tarvensim_core::data::InstanceState world;
  tarvensim_core::data::PipelineData pipeline_data;
  StepGraph graph = build_graph();
};

// Offsets, counts and ranges must match as well as the entries, so equal rows laid out differently
// count as a difference. Values have no tolerance.
inline void expect_same_row_set(const algebra_sparse::csr_matrix_set::CsrMatrixSet<float>& got,
                                const algebra_sparse::csr_matrix_set::CsrMatrixSet<float>& want) {
  EXPECT_EQ(got.col_indices, want.col_indices);
  EXPECT_EQ(got.values, want.values);
  EXPECT_EQ(got.row_offsets, want.row_offsets);
  EXPECT_EQ(got.col_counts, want.col_counts);
  EXPECT_EQ(got.ranges, want.ranges);
}

/// Both systems' row sets and per-row values, entry by entry.
inline void expect_same_rows(const tarvensim_core::algorithm::impulse_method::IslandedDynamicSystem& got,
                             const tarvensim_core::algorithm::impulse_method::IslandedDynamicSystem& want) {
  expect_same_row_set(got.uni_jacobians, want.uni_jacobians);
  EXPECT_EQ(got.uni_bounciness, want.uni_bounciness);
  EXPECT_EQ(got.uni_position_error, want.uni_position_error);
  EXPECT_EQ(got.uni_inv_eff_mass_scale, want.uni_inv_eff_mass_scale);
  EXPECT_EQ(got.uni_inv_eff_mass_add, want.uni_inv_eff_mass_add);
  EXPECT_EQ(got.uni_inv_eff_mass_floor, want.uni_inv_eff_mass_floor);
  EXPECT_EQ(got.uni_lambda_lower_bound, want.uni_lambda_lower_bound);
  EXPECT_EQ(got.uni_lambda_upper_bound, want.uni_lambda_upper_bound);
  // Fatal, unlike the other checks, because the loop indexes `want` by the size of `got`. On a
  // mismatch this function returns early, leaving the equality rows uncompared, while the calling
  // test carries on.
  ASSERT_EQ(got.uni_tangent_friction.size(), want.uni_tangent_friction.size());
  for (std::size_t r = 0; r < got.uni_tangent_friction.size(); ++r) {
    const auto& a = got.uni_tangent_friction[r];
    const auto& b = want.uni_tangent_friction[r];
    // The integer fields are widened into one vector so that a failure prints both together with
    // the row number.
    EXPECT_EQ(std::vector<std::uint64_t>({a.present, a.normal_row}),
              std::vector<std::uint64_t>({b.present, b.normal_row}))
        << "row " << r;
    // Compared whatever `present` holds, so a row without friction must still agree in `mu`.
    EXPECT_EQ(a.mu, b.mu) << "row " << r;
  }
  expect_same_row_set(got.eq_jacobians, want.eq_jacobians);
  EXPECT_EQ(got.eq_position_error, want.eq_position_error);
  EXPECT_EQ(got.eq_inv_eff_mass_scale, want.eq_inv_eff_mass_scale);
  EXPECT_EQ(got.eq_inv_eff_mass_add, want.eq_inv_eff_mass_add);
}

/// `three_articulations` and a fourth, link 5 (DOF 4), which stays an island of its
/// own: a world of several islands, whose rows are copied in one pass.
inline Model four_articulations() {
  // Five links give four articulations: this is the only link built with an argument.
  LinkDesc second = step_fixtures::pendulum_link(1);
  second.joint_frame = low_scene_fixtures::offset_frame({1, 0, 0});
  return step_fixtures::scene_model(
      step_fixtures::hinge_scene(step_fixtures::pendulum_link(), second, step_fixtures::pendulum_link(),
                                 step_fixtures::pendulum_link(), step_fixtures::pendulum_link()),
      step_fixtures::Options{});
}

}  // namespace build_run
