// The inertia stage keeps a small model's mass matrix, and the axes stage its degrees of
// freedom's world axes, while their inputs keep their bits: every step's matrix and axes
// are what a model never stepped before gets.

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <Eigen/Core>
#include <gtest/gtest.h>

#include "dynamics_fixtures.hpp"
#include "low_scene_fixtures.hpp"
#include "same_bits.hpp"
#include "tarvensim_core/model/link/link_inertias.hpp"
#include "tarvensim_core/pipeline/forward/dof_world_axes.hpp"
#include "tarvensim_core/pipeline/inertia_force/inertia_matrix_bias_force.hpp"

namespace {

using dynamics_fixtures::body;
using dynamics_fixtures::dynamics_model;
using dynamics_fixtures::Sim;
using low_scene_fixtures::joint_link;
using low_scene_fixtures::offset_frame;
using tarvensim_core::model::Model;
using tarvensim_core::model::joint::LowJointKind;
using tarvensim_core::model::link::LinkInertias;
using tarvensim_core::model::options::Options;
using tarvensim_core::model::scene_builder::LowPhySceneBuilder;
using tarvensim_core::pipeline::forward::DofWorldAxes;
using tarvensim_core::pipeline::inertia_force::InertiaMatrixBiasForce;

/// Two bodies on hinges, the second l below the first, turning about `second_axis`.
Model two_hinges_turning(const Eigen::Vector3f& second_axis) {
  LowPhySceneBuilder builder{Options{}};
  builder.add_link(
      joint_link(LowJointKind::Hinge, 0, body(1.5f, {0, 0, -0.4f}, {0.07f, 0.05f, 0.03f}), Eigen::Vector3f::UnitY()));
  auto second =
      joint_link(LowJointKind::Hinge, 1, body(0.8f, {0.1f, 0, -0.35f}, {0.01f, 0.02f, 0.04f}), second_axis);
  second.joint_frame = offset_frame({0, 0, -0.9f});
  builder.add_link(second);
  builder.compute_articulations();
  builder.compute_dof_to_link();
  return dynamics_model(std::move(builder));
}

/// The world's mass matrix and world axes, one after the other, after one step at positions
/// q (the dynamics graph moves nothing).
Eigen::MatrixXf matrix_after_step_at(Sim& sim, const std::vector<float>& q) {
  sim.dof().dof_pos = q;
  sim.step();
  std::vector<float> both = sim.get<InertiaMatrixBiasForce>().inertia_matrix;
  const auto& axes = sim.get<DofWorldAxes>().axes;
  both.insert(both.end(), axes.begin(), axes.end());
  return Eigen::Map<const Eigen::MatrixXf>(both.data(), static_cast<Eigen::Index>(both.size()), 1);
}

/// Runs `work` on a thread of its own: its pools hold no record of another test's steps.
void on_a_new_thread(const std::function<void()>& work) { std::thread(work).join(); }

/// What a copy of `model` gives at q, with `prepare` applied to its world: a copy has its
/// own identity, and it is stepped on a thread of its own, so that no record is its own.
Eigen::MatrixXf matrix_of_a_fresh_copy(const Model& model, const std::vector<float>& q,
                                       const std::function<void(Sim&)>& prepare) {
  Eigen::MatrixXf matrix;
  on_a_new_thread([&] {
    Sim sim(model.clone());
    prepare(sim);
    matrix = matrix_after_step_at(sim, q);
  });
  return matrix;
}

void world_as_built(Sim&) {}

void heavier_second_link(Sim& sim) {
  sim.world.override_buf<LinkInertias>(sim.model).inertias[2] = body(3.0f, {0, 0.2f, -0.5f}, {0.1f, 0.2f, 0.3f});
}

TEST(KeptSmallResults, EveryStepsMatrixAndAxesAreTheComputationsOwn) {
  const Model model = two_hinges_turning(Eigen::Vector3f::UnitY());
  const std::vector<float> q{0.3f, -0.7f};
  struct Case {
    std::string name;
    /// Steps `sim` before the step that is compared.
    std::function<void(Sim&)> before;
    /// The world's overrides for the compared step.
    std::function<void(Sim&)> prepare;
    std::vector<float> positions;
  };
  const std::vector<Case> cases = {
      {"the same positions again", [&](Sim& sim) { matrix_after_step_at(sim, q); }, world_as_built, q},
      {"the same positions, a link made heavier by the world",
       [&](Sim& sim) {
         matrix_after_step_at(sim, q);
         matrix_after_step_at(sim, q);
       },
       heavier_second_link, q},
      {"moved between steps", [&](Sim& sim) { matrix_after_step_at(sim, q); }, world_as_built, {0.3f, -0.6f}},
      {"the same positions after a run of moving steps",
       [&](Sim& sim) {
         for (int k = 0; k < 40; ++k) matrix_after_step_at(sim, {0.01f * static_cast<float>(k), -0.7f});
         matrix_after_step_at(sim, q);
       },
       world_as_built, q},
  };
  for (const Case& c : cases) {
    Eigen::MatrixXf matrix;
    on_a_new_thread([&] {
      Sim sim(model.clone());
      c.before(sim);
      c.prepare(sim);
      matrix = matrix_after_step_at(sim, c.positions);
    });
    EXPECT_TRUE(same_bits(matrix, matrix_of_a_fresh_copy(model, c.positions, c.prepare))) << c.name;
  }
}

TEST(KeptSmallResults, AnotherModelWhoseWorldHasTheSameBitsGetsItsOwnResults) {
  // At q = 0 both models' worlds have the same transforms and inertias, bit for bit; only
  // the second hinge's axis differs, which gives it another world axis and couples the two
  // rows of the mass matrix differently.
  const Model about_y = two_hinges_turning(Eigen::Vector3f::UnitY());
  const Model about_x = two_hinges_turning(Eigen::Vector3f::UnitX());
  const std::vector<float> q{0.0f, 0.0f};
  Eigen::MatrixXf y, x, y_again;
  on_a_new_thread([&] {
    Sim first(about_y.clone());
    Sim second(about_x.clone());
    y = matrix_after_step_at(first, q);
    matrix_after_step_at(first, q);
    x = matrix_after_step_at(second, q);
    y_again = matrix_after_step_at(first, q);
  });
  EXPECT_FALSE(same_bits(x, y));
  EXPECT_TRUE(same_bits(x, matrix_of_a_fresh_copy(about_x, q, world_as_built)));
  EXPECT_TRUE(same_bits(y_again, y));
}

}  // namespace
