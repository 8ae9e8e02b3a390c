// The mass-matrix walk keeps its links' entries for the model it gathered them for: a
// thread that steps models of the same size but another tree in turn gives each model the
// matrix a model never stepped before gets.

#include <cstdint>
#include <thread>
#include <vector>

#include <Eigen/Core>
#include <gtest/gtest.h>

#include "dynamics_fixtures.hpp"
#include "low_scene_fixtures.hpp"
#include "same_bits.hpp"
#include "tarvensim_core/pipeline/inertia_force/inertia_matrix_bias_force.hpp"

namespace {

using dynamics_fixtures::body;
using dynamics_fixtures::dynamics_model;
using dynamics_fixtures::Sim;
using low_scene_fixtures::joint_link;
using low_scene_fixtures::offset_frame;
using tarvensim_core::model::Model;
using tarvensim_core::model::joint::LowJointKind;
using tarvensim_core::model::options::Options;
using tarvensim_core::model::scene_builder::LowPhySceneBuilder;
using tarvensim_core::pipeline::inertia_force::InertiaMatrixBiasForce;

constexpr std::uint64_t kTreeLinks = 10;

/// Ten hinges, link k hung from `parents[k − 1]` 0.3 below it and turning about x, y or z in
/// turn: more degrees of freedom than a kept small matrix holds, so every step walks.
Model hinge_tree(const std::vector<std::uint64_t>& parents) {
  LowPhySceneBuilder builder{Options{}};
  for (std::uint64_t k = 1; k <= kTreeLinks; ++k) {
    const float f = static_cast<float>(k);
    auto link = joint_link(LowJointKind::Hinge, parents[k - 1],
                           body(1.0f + 0.1f * f, {0.02f * f, 0, -0.15f}, {0.01f, 0.02f, 0.015f}),
                           Eigen::Vector3f::Unit(static_cast<Eigen::Index>(k % 3)));
    if (parents[k - 1] != 0) link.joint_frame = offset_frame({0, 0.01f * f, -0.3f});
    builder.add_link(link);
  }
  builder.compute_articulations();
  builder.compute_dof_to_link();
  return dynamics_model(std::move(builder));
}

/// The world's mass matrix after one step at positions q (the dynamics graph moves nothing).
Eigen::MatrixXf walked_matrix_at(Sim& sim, const std::vector<float>& q) {
  sim.dof().dof_pos = q;
  sim.step();
  const std::vector<float>& m = sim.get<InertiaMatrixBiasForce>().inertia_matrix;
  EXPECT_EQ(m.size(), kTreeLinks * kTreeLinks);
  return Eigen::Map<const Eigen::MatrixXf>(m.data(), static_cast<Eigen::Index>(m.size()), 1);
}

/// What a copy of `model` gives at q, stepped on a thread of its own (whose pools hold no
/// other model's entries).
Eigen::MatrixXf walked_matrix_of_a_fresh_copy(const Model& model, const std::vector<float>& q) {
  Eigen::MatrixXf matrix;
  std::thread([&] {
    Sim sim(model.clone());
    matrix = walked_matrix_at(sim, q);
  }).join();
  return matrix;
}

TEST(KeptWalkEntries, ModelsSteppedInTurnGetTheirOwnMatrices) {
  // One chain, and a tree of a chain of five with a branch of five from its second link.
  const Model chain = hinge_tree({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  const Model branched = hinge_tree({0, 1, 2, 3, 4, 2, 6, 7, 8, 9});
  const std::vector<float> q{0.3f, -0.2f, 0.5f, 0.1f, -0.4f, 0.2f, 0.6f, -0.3f, 0.25f, -0.15f};
  std::vector<Eigen::MatrixXf> steps;
  std::thread([&] {
    Sim first(chain.clone());
    Sim second(branched.clone());
    steps.push_back(walked_matrix_at(first, q));
    steps.push_back(walked_matrix_at(second, q));
    steps.push_back(walked_matrix_at(first, q));
    steps.push_back(walked_matrix_at(second, q));
  }).join();
  const Eigen::MatrixXf chain_matrix = walked_matrix_of_a_fresh_copy(chain, q);
  const Eigen::MatrixXf branched_matrix = walked_matrix_of_a_fresh_copy(branched, q);
  EXPECT_FALSE(same_bits(chain_matrix, branched_matrix));
  for (std::size_t k = 0; k < steps.size(); ++k) {
    EXPECT_TRUE(same_bits(steps[k], k % 2 == 0 ? chain_matrix : branched_matrix)) << "step " << k;
  }
}

}  // namespace
