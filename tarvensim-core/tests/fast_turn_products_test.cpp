// The velocity products of a fast-turning articulation, taken linearly implicitly, and their
// Jacobian, against their closed forms computed here from whole-scene passes.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <array>
#include <cstdint>
#include <tuple>
#include <vector>

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include "dynamics_fixtures.hpp"
#include "low_scene_fixtures.hpp"
#include "tarvensim_core/algorithm/forward_kinematics.hpp"
#include "tarvensim_core/data/kinematics/link_kinematics.hpp"
#include "tarvensim_core/model/link/link_inertias.hpp"
#include "tarvensim_core/pipeline/inertia_force/inertia_matrix_bias_force.hpp"
#include "tarvensim_core/pipeline/inertia_force/inverse_dynamics.hpp"
#include "tarvensim_core/pipeline/inertia_force/velocity_product_jacobian.hpp"
#include "tarven_utils/mem/object/object_pools.hpp"

namespace {

namespace fk = tarvensim_core::algorithm::forward_kinematics;
using dynamics_fixtures::body;
using dynamics_fixtures::Sim;
using low_scene_fixtures::joint_link;
using low_scene_fixtures::offset_frame;
using tarvensim_core::data::kinematics::LinkKinematics;
using tarvensim_core::model::joint::LowJointKind;
using tarvensim_core::model::link::LinkInertias;
using tarvensim_core::model::scene::LowPhyScene;
using tarvensim_core::pipeline::inertia_force::ForceVector;
using tarvensim_core::pipeline::inertia_force::InertiaMatrixBiasForce;
using tarvensim_core::pipeline::inertia_force::MotionVector;

constexpr float kG = 9.81f;
constexpr double kTimestep = 0.01;  // Options' default

/// A hinge link of `flailing_tree` with its angle and speed.
struct Limb {
  tarvensim_core::model::scene_builder::LinkDesc link;
  float angle, speed;
};

/// A free base carrying an arm with a light hand at 30 rad/s (0.3 rad in a step), and a leg
/// with a foot. In depth-first order (arm, hand, leg, foot), or with the leg before the hand,
/// so that the arm's subtree is not a run of consecutive links and the leg's foot lies past
/// it. Returns the builder and the hinges' angles and speeds in link order.
std::tuple<tarvensim_core::model::scene_builder::LowPhySceneBuilder, std::vector<float>, std::vector<float>>
flailing_tree(bool depth_first) {
  const std::uint64_t arm_link = 3, leg_link = depth_first ? 5 : 4;
  Limb arm{joint_link(LowJointKind::Hinge, 2, body(0.4f, {0, 0, -0.15f}, {0.004f, 0.004f, 0.001f}),
                      Eigen::Vector3f::UnitX()), 0.4f, 12.0f};
  arm.link.joint_frame = offset_frame({0.2f, 0.1f, 0});
  Limb hand{joint_link(LowJointKind::Hinge, arm_link, body(0.05f, {0.03f, 0, 0}, {2e-5f, 3e-5f, 2e-5f}),
                       Eigen::Vector3f::UnitY()), -0.7f, 30.0f};
  hand.link.joint_frame = offset_frame({0, 0, -0.3f});
  Limb leg{joint_link(LowJointKind::Hinge, 2, body(0.8f, {0, 0.02f, -0.2f}, {0.01f, 0.01f, 0.002f}),
                      Eigen::Vector3f(0, 1, 1).normalized()), 0.5f, -9.0f};
  leg.link.joint_frame = offset_frame({0, -0.1f, -0.2f});
  Limb foot{joint_link(LowJointKind::Hinge, leg_link, body(0.3f, {0.05f, 0, -0.02f}, {5e-4f, 1e-3f, 1e-3f}),
                       Eigen::Vector3f::UnitY()), 0.2f, 6.0f};
  foot.link.joint_frame = offset_frame({0, 0, -0.4f});
  tarvensim_core::model::scene_builder::LowPhySceneBuilder builder{tarvensim_core::model::options::Options{}};
  builder.add_link(joint_link(LowJointKind::Translation, 0, std::nullopt));
  builder.add_link(joint_link(LowJointKind::Spherical, 1, body(3.0f, {0.05f, 0, 0.1f}, {0.05f, 0.08f, 0.06f})));
  std::vector<float> angles, speeds;
  for (const Limb* limb : depth_first ? std::array{&arm, &hand, &leg, &foot} : std::array{&arm, &leg, &hand, &foot}) {
    builder.add_link(limb->link);
    angles.push_back(limb->angle);
    speeds.push_back(limb->speed);
  }
  builder.compute_articulations();
  builder.compute_dof_to_link();
  return {std::move(builder), angles, speeds};
}

/// τ of whole-scene inverse dynamics at q̈ = 0 for link velocities propagated from `dof_vel`,
/// with the world link's acceleration `a0`.
Eigen::VectorXd inverse_dynamics_at_rest_acceleration(const Sim& sim, const std::vector<float>& dof_vel,
                                                      const MotionVector& a0) {
  const auto& scene = sim.model.store().get<LowPhyScene>();
  LinkKinematics links = sim.get<LinkKinematics>();
  fk::propagate_link_velocities(scene, links, dof_vel);
  const std::vector<float> qdd(scene.num_dof_vel, 0.0f);
  const std::vector<ForceVector> no_forces(scene.links.size());
  std::vector<float> tau;
  std::vector<MotionVector> accelerations;
  std::vector<ForceVector> forces;
  tarvensim_core::pipeline::inertia_force::inverse_dynamics(scene, sim.model.store().get<LinkInertias>(),
                                                            {qdd, links, no_forces, a0}, {tau, accelerations, forces});
  return Eigen::Map<const Eigen::VectorXf>(tau.data(), static_cast<Eigen::Index>(tau.size())).cast<double>();
}

// c = c_g − c_v + M·(M + h·D′)⁻¹·c_v, with D = ∂c_v/∂q̇ by central differences of whole passes
// and D′ = D − S₋, S₋ the negative part of D's symmetric part in M's metric: the bias force of
// the step `sim` took at velocities `v`, its scene one articulation, within `tolerance` of the
// largest entry.
void expect_linearly_implicit_closed_form(const Sim& sim, const std::vector<float>& v, double relative_tolerance) {
  const auto n = static_cast<Eigen::Index>(v.size());
  const auto& stored = sim.get<InertiaMatrixBiasForce>();
  ASSERT_EQ(stored.inertia_matrix.size(), v.size() * v.size());
  // A long chain's M is the one formed in double precision.
  const Eigen::MatrixXd M =
      stored.inertia_matrix_in_double.empty()
          ? Eigen::MatrixXd(Eigen::Map<const Eigen::MatrixXf>(stored.inertia_matrix.data(), n, n).cast<double>())
          : Eigen::MatrixXd(Eigen::Map<const Eigen::MatrixXd>(stored.inertia_matrix_in_double.data(), n, n));
  const Eigen::VectorXd c_v = inverse_dynamics_at_rest_acceleration(sim, v, MotionVector{});
  const Eigen::VectorXd c_g =
      inverse_dynamics_at_rest_acceleration(sim, v, MotionVector::from_parts({0, 0, 0}, {0, 0, kG}));
  const float epsilon = *std::ranges::max_element(v);
  Eigen::MatrixXd D(n, n);
  for (Eigen::Index k = 0; k < n; ++k) {
    std::vector<float> plus = v, minus = v;
    plus[static_cast<std::size_t>(k)] += epsilon;
    minus[static_cast<std::size_t>(k)] -= epsilon;
    D.col(k) = (inverse_dynamics_at_rest_acceleration(sim, plus, MotionVector{}) -
                inverse_dynamics_at_rest_acceleration(sim, minus, MotionVector{})) /
               (2.0 * epsilon);
  }
  const Eigen::MatrixXd S = 0.5 * (D + D.transpose());
  const Eigen::GeneralizedSelfAdjointEigenSolver<Eigen::MatrixXd> eigen(S, M);
  ASSERT_EQ(eigen.info(), Eigen::Success);
  ASSERT_LT(eigen.eigenvalues().minCoeff(), 0.0);
  ASSERT_GT(eigen.eigenvalues().maxCoeff(), 0.0);
  const Eigen::MatrixXd MV = M * eigen.eigenvectors();
  const Eigen::MatrixXd D_kept = D - MV * eigen.eigenvalues().cwiseMin(0.0).asDiagonal() * MV.transpose();
  const Eigen::VectorXd expected = c_g - c_v + M * (M + kTimestep * D_kept).partialPivLu().solve(c_v);

  const Eigen::VectorXd c = Eigen::Map<const Eigen::VectorXf>(stored.bias_force.data(), n).cast<double>();
  const double tolerance = relative_tolerance * expected.cwiseAbs().maxCoeff();
  EXPECT_GT((expected - c_g).cwiseAbs().maxCoeff(), 100 * tolerance);  // the implicit terms matter here
  for (Eigen::Index r = 0; r < n; ++r) EXPECT_NEAR(c[r], expected[r], tolerance) << "dof " << r;
}

class FastTurnProducts : public testing::TestWithParam<bool> {};

TEST_P(FastTurnProducts, AreTheLinearlyImplicitClosedFormOfWholeScenePasses) {
  auto [builder, angles, speeds] = flailing_tree(GetParam());
  Sim sim(dynamics_fixtures::dynamics_model(std::move(builder)));
  const Eigen::Quaternionf q(Eigen::AngleAxisf(0.7f, Eigen::Vector3f(1, -1, 2).normalized()));
  sim.dof().dof_pos = {0.1f, 0.2f, 0.3f, q.x(), q.y(), q.z(), q.w()};
  sim.dof().dof_pos.insert(sim.dof().dof_pos.end(), angles.begin(), angles.end());
  std::vector<float> v = {0.5f, -1.0f, 0.3f, 2.0f, -1.5f, 4.0f};
  v.insert(v.end(), speeds.begin(), speeds.end());
  sim.dof().dof_vel = v;
  sim.step();
  expect_linearly_implicit_closed_form(sim, v, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(LinkOrders, FastTurnProducts, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "DepthFirst" : "ASubtreeSplit";
                         });

// 40 hinges in a chain (an inertia taken in double precision, as a long chain's is), the
// last a light link at 150 rad/s: 1.5 rad in a step.
TEST(FastTurnProductsOfALongChain, AreTheLinearlyImplicitClosedFormOfWholeScenePasses) {
  constexpr std::size_t kLinks = 40;
  tarvensim_core::model::scene_builder::LowPhySceneBuilder builder{tarvensim_core::model::options::Options{}};
  std::vector<float> positions, v;
  for (std::size_t i = 0; i < kLinks; ++i) {
    const float mass = i + 1 == kLinks ? 0.005f : 0.1f;
    auto link = joint_link(LowJointKind::Hinge, i, body(mass, {0, 0, -0.05f}, {1e-4f * mass, 1e-4f * mass, 2e-5f * mass}),
                           i % 2 == 0 ? Eigen::Vector3f::UnitY() : Eigen::Vector3f(1, 0, 1).normalized());
    if (i > 0) link.joint_frame = offset_frame({0, 0, -0.1f});
    builder.add_link(link);
    positions.push_back(0.3f * std::sin(0.7f * static_cast<float>(i)));
    v.push_back(i + 1 == kLinks ? 150.0f : 2.0f * std::cos(1.3f * static_cast<float>(i)));
  }
  builder.compute_articulations();
  builder.compute_dof_to_link();
  Sim sim(dynamics_fixtures::dynamics_model(std::move(builder)));
  sim.dof().dof_pos = positions;
  sim.dof().dof_vel = v;
  sim.step();
  ASSERT_FALSE(sim.get<InertiaMatrixBiasForce>().inertia_matrix_in_double.empty());
  // The differences at ε = 150 rad/s, on joints that turn at 2, are off by 3e-4 of D's largest
  // 20 here, and move c by 4e-5 of its largest entry (with the derivative's D, 4e-8).
  expect_linearly_implicit_closed_form(sim, v, 1e-4);
}

/// A tree of the Jacobian's table: its scene and a state.
struct JacobianTree {
  const char* name;
  tarvensim_core::model::scene_builder::LowPhySceneBuilder builder;
  std::vector<float> positions, velocities;
};

/// Four hinges and a slide in a chain on the world, each frame offset and turned.
JacobianTree hinge_chain() {
  using dynamics_fixtures::turned_frame;
  tarvensim_core::model::scene_builder::LowPhySceneBuilder builder{tarvensim_core::model::options::Options{}};
  auto link = [&](LowJointKind kind, std::uint64_t parent, float mass, const Eigen::Vector3f& axis,
                  const Eigen::Vector3f& offset, float turn) {
    auto desc = joint_link(kind, parent, body(mass, {0.05f, -0.02f, -0.2f}, {0.01f, 0.02f, 0.005f}), axis);
    desc.joint_frame = turned_frame(offset, turn, Eigen::Vector3f(1, 2, 3));
    builder.add_link(desc);
  };
  link(LowJointKind::Hinge, 0, 2.0f, Eigen::Vector3f::UnitY(), {0, 0, 1}, 0.3f);
  link(LowJointKind::Hinge, 1, 1.5f, Eigen::Vector3f::UnitX(), {0.1f, 0, -0.4f}, -0.5f);
  link(LowJointKind::Slide, 2, 1.0f, Eigen::Vector3f(0, 0.6f, 0.8f), {0, 0.1f, -0.3f}, 0.2f);
  link(LowJointKind::Hinge, 3, 0.5f, Eigen::Vector3f(1, 1, 0).normalized(), {0, 0, -0.3f}, 0.7f);
  link(LowJointKind::Hinge, 4, 0.2f, Eigen::Vector3f::UnitZ(), {0.05f, 0, -0.2f}, -0.9f);
  builder.compute_articulations();
  builder.compute_dof_to_link();
  return {"Chain", std::move(builder), {0.4f, -0.8f, 0.1f, 1.2f, -0.3f}, {2.0f, -3.0f, 0.7f, 5.0f, -4.0f}};
}

/// A fixed shoulder (spherical) and elbow carrying a hand whose two-link finger and thumb,
/// of 2–5 g, turn at 250–310 rad/s: h·ω of half a radian at 2 ms.
JacobianTree fast_finger() {
  using dynamics_fixtures::turned_frame;
  tarvensim_core::model::scene_builder::LowPhySceneBuilder builder{tarvensim_core::model::options::Options{}};
  auto link = [&](LowJointKind kind, std::uint64_t parent, float mass, float length, const Eigen::Vector3f& axis,
                  const Eigen::Vector3f& offset) {
    const float moment = mass * length * length / 12.0f;
    auto desc = joint_link(kind, parent, body(mass, {0, 0, -0.5f * length}, {moment, moment, 0.1f * moment}), axis);
    desc.joint_frame = turned_frame(offset, 0.4f, Eigen::Vector3f(0, 1, 2));
    builder.add_link(desc);
  };
  link(LowJointKind::Spherical, 0, 1.8f, 0.3f, Eigen::Vector3f::UnitZ(), {0, 0.2f, 1.4f});
  link(LowJointKind::Hinge, 1, 1.2f, 0.28f, Eigen::Vector3f::UnitY(), {0, 0, -0.3f});
  link(LowJointKind::Hinge, 2, 0.4f, 0.08f, Eigen::Vector3f::UnitX(), {0, 0, -0.28f});
  link(LowJointKind::Hinge, 3, 0.005f, 0.03f, Eigen::Vector3f::UnitY(), {0.01f, 0, -0.08f});
  link(LowJointKind::Hinge, 4, 0.002f, 0.02f, Eigen::Vector3f::UnitY(), {0, 0, -0.03f});
  link(LowJointKind::Hinge, 3, 0.003f, 0.025f, Eigen::Vector3f(1, 0, 1).normalized(), {-0.02f, 0.01f, -0.05f});
  builder.compute_articulations();
  builder.compute_dof_to_link();
  const Eigen::Quaternionf q(Eigen::AngleAxisf(0.9f, Eigen::Vector3f(2, -1, 1).normalized()));
  return {"FastFinger", std::move(builder), {q.x(), q.y(), q.z(), q.w(), 1.1f, -0.4f, 0.8f, 1.3f, -0.6f},
          {3.0f, -2.0f, 5.0f, 8.0f, -12.0f, 250.0f, 310.0f, -280.0f}};
}

/// `flailing_tree` (a free base) at a state of its fast hand.
JacobianTree free_base(bool depth_first) {
  auto [builder, angles, speeds] = flailing_tree(depth_first);
  const Eigen::Quaternionf q(Eigen::AngleAxisf(0.7f, Eigen::Vector3f(1, -1, 2).normalized()));
  std::vector<float> positions = {0.1f, 0.2f, 0.3f, q.x(), q.y(), q.z(), q.w()};
  positions.insert(positions.end(), angles.begin(), angles.end());
  std::vector<float> velocities = {0.5f, -1.0f, 0.3f, 2.0f, -1.5f, 4.0f};
  velocities.insert(velocities.end(), speeds.begin(), speeds.end());
  return {depth_first ? "FreeBase" : "FreeBaseSubtreeSplit", std::move(builder), positions, velocities};
}

/// `offset_tree`: two articulations, the first branched with a slide and a spherical joint.
JacobianTree branched() {
  std::vector<float> velocities = dynamics_fixtures::offset_tree_velocities();
  for (float& v : velocities) v *= 6.0f;
  return {"Branched", dynamics_fixtures::offset_tree(), dynamics_fixtures::offset_tree_positions(), velocities};
}

std::vector<JacobianTree> jacobian_trees() {
  std::vector<JacobianTree> trees;
  trees.push_back(hinge_chain());
  trees.push_back(branched());
  trees.push_back(free_base(true));
  trees.push_back(free_base(false));
  trees.push_back(fast_finger());
  return trees;
}

// D from the passes' derivative against the central differences of whole-scene passes, which
// a quadratic c_v makes exact but for rounding; and Euler's D·q̇ = 2·c_v of a quadratic form.
TEST(VelocityProductJacobian, IsTheCentralDifferenceOfWholePassesAndTwiceTheProductsAlongTheVelocity) {
  for (JacobianTree& tree : jacobian_trees()) {
    SCOPED_TRACE(tree.name);
    Sim sim(dynamics_fixtures::dynamics_model(std::move(tree.builder)));
    sim.dof().dof_pos = tree.positions;
    sim.dof().dof_vel = tree.velocities;
    sim.step();
    const auto& scene = sim.model.store().get<LowPhyScene>();
    const std::vector<float>& v = tree.velocities;
    const Eigen::VectorXd c_v = inverse_dynamics_at_rest_acceleration(sim, v, MotionVector{});
    tarven_utils::mem::object::ObjectPoolsCell pools;
    LinkKinematics working_links;
    tarvensim_core::pipeline::inertia_force::VelocityProductJacobian jacobian(
        scene, sim.model.store().get<LinkInertias>(), sim.get<LinkKinematics>(), working_links, pools);
    double largest = 0.0;  // D of a lone hinge on the world is zero
    for (const auto& a : scene.articulations.articulations) {
      const auto m = static_cast<Eigen::Index>(a.dof_count);
      const auto start = static_cast<Eigen::Index>(a.dof_start);
      std::vector<float> own_c_v;
      Eigen::MatrixXd D;
      jacobian.evaluate(a, v, own_c_v, D);
      ASSERT_EQ(D.rows(), m);
      ASSERT_EQ(D.cols(), m);
      for (Eigen::Index r = 0; r < m; ++r) {
        EXPECT_EQ(own_c_v[static_cast<std::size_t>(start + r)], static_cast<float>(c_v[start + r])) << "c_v " << r;
      }
      float epsilon = 1.0f;
      for (Eigen::Index k = 0; k < m; ++k) epsilon = std::max(epsilon, std::fabs(v[static_cast<std::size_t>(start + k)]));
      double worst = 0.0;
      for (Eigen::Index k = 0; k < m; ++k) {
        std::vector<float> plus = v, minus = v;
        plus[static_cast<std::size_t>(start + k)] += epsilon;
        minus[static_cast<std::size_t>(start + k)] -= epsilon;
        const Eigen::VectorXd high = inverse_dynamics_at_rest_acceleration(sim, plus, MotionVector{});
        const Eigen::VectorXd low = inverse_dynamics_at_rest_acceleration(sim, minus, MotionVector{});
        const Eigen::VectorXd difference = (high - low).segment(start, m) / (2.0 * epsilon);
        // The differences' rounding: some tens of float ε (1.2e-7) of the largest product, over 2ε.
        // Where q̇_k changes no product (the base's translation) they are all rounding.
        const double rounding =
            std::max(high.cwiseAbs().maxCoeff(), low.cwiseAbs().maxCoeff()) / epsilon * 1e-5 + 1e-9;
        for (Eigen::Index r = 0; r < m; ++r) {
          EXPECT_NEAR(D(r, k), difference[r], rounding) << "entry (" << r << ", " << k << ")";
          worst = std::max(worst, std::fabs(D(r, k) - difference[r]) / rounding);
        }
        largest = std::max(largest, D.col(k).cwiseAbs().maxCoeff());
      }
      const Eigen::VectorXd q_dot = Eigen::Map<const Eigen::VectorXf>(v.data() + start, m).cast<double>();
      const Eigen::VectorXd twice = 2.0 * c_v.segment(start, m);
      const double scale = (D.cwiseAbs() * q_dot.cwiseAbs()).maxCoeff();
      for (Eigen::Index r = 0; r < m; ++r) EXPECT_NEAR((D * q_dot)[r], twice[r], 1e-5 * scale) << "row " << r;
      std::printf("%s, %lld DOFs: largest |D| %.3g, worst difference %.3g of the differences' rounding\n", tree.name,
                  static_cast<long long>(m), largest, worst);
    }
    EXPECT_GT(largest, 1.0);
  }
}

}  // namespace
