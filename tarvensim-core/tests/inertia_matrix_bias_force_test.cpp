#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <Eigen/Cholesky>
#include <Eigen/Core>
#include <Eigen/Eigenvalues>
#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include "dynamics_fixtures.hpp"
#include "tarven_testing/fault_message.hpp"
#include "low_scene_fixtures.hpp"
#include "tarven_utils/mem/mem_pool.hpp"
#include "tarvensim_core/algorithm/forward_kinematics.hpp"
#include "tarvensim_core/data/kinematics/link_kinematics.hpp"
#include "tarvensim_core/model/joint/joint_armatures.hpp"
#include "tarvensim_core/model/link/link_inertias.hpp"
#include "tarvensim_core/model/options/gravity_override.hpp"
#include "tarvensim_core/pipeline/inertia_force/generalized_inertia_matrix.hpp"
#include "tarvensim_core/pipeline/inertia_force/inertia_matrix_bias_force.hpp"
#include "tarvensim_core/pipeline/inertia_force/inverse_dynamics.hpp"
#include "tarvensim_core/query/query.hpp"

namespace {

using dynamics_fixtures::body;
using dynamics_fixtures::dynamics_model;
using dynamics_fixtures::expect_near;
using dynamics_fixtures::Sim;
using low_scene_fixtures::joint_link;
using low_scene_fixtures::offset_frame;
using tarvensim_core::data::kinematics::LinkKinematics;
using tarvensim_core::model::Model;
using tarvensim_core::model::joint::JointArmatures;
using tarvensim_core::model::joint::LowJointKind;
using tarvensim_core::model::link::LinkInertias;
using tarvensim_core::model::options::Options;
using tarvensim_core::model::scene::LowPhyScene;
using tarvensim_core::model::scene_builder::LowPhySceneBuilder;
using tarvensim_core::pipeline::inertia_force::ForceVector;
using tarvensim_core::pipeline::inertia_force::InertiaMatrixBiasForce;
using tarvensim_core::pipeline::inertia_force::MotionVector;

constexpr float kG = 9.81f;

/// Articulation `a`'s block of M as a matrix.
Eigen::MatrixXf block(const Sim& sim, std::size_t a) {
  const auto& articulation = sim.model.store().get<LowPhyScene>().articulations.articulations.at(a);
  const auto n = static_cast<Eigen::Index>(articulation.dof_count);
  const auto& m = sim.get<InertiaMatrixBiasForce>().inertia_matrix;
  return Eigen::Map<const Eigen::MatrixXf>(m.data() + articulation.mass_matrix_offset, n, n);
}

Eigen::VectorXf bias(const Sim& sim) {
  const auto& c = sim.get<InertiaMatrixBiasForce>().bias_force;
  return Eigen::Map<const Eigen::VectorXf>(c.data(), static_cast<Eigen::Index>(c.size()));
}

/// A pendulum on a hinge about y: a body of mass m centred l below the axis,
/// with moment I about its centre around y, and the hinge's armature A.
struct Pendulum {
  float m = 2.0f, l = 0.5f, inertia = 0.1f, armature = 0.05f;

  LowPhySceneBuilder scene() const {
    LowPhySceneBuilder builder{Options{}};
    auto hinge =
        joint_link(LowJointKind::Hinge, 0, body(m, {0, 0, -l}, {0.3f, inertia, 0.2f}), Eigen::Vector3f::UnitY());
    hinge.armature = armature;
    builder.add_link(hinge);
    builder.compute_articulations();
    builder.compute_dof_to_link();
    return builder;
  }
};

TEST(InertiaMatrixBiasForce, PendulumHoldingTorque) {
  const Pendulum p;
  for (float theta : {0.0f, 0.4f, -1.2f, 2.5f}) {
    for (float theta_dot : {0.0f, 3.0f}) {
      Sim sim(dynamics_model(p.scene()));
      sim.dof().dof_pos = {theta};
      sim.dof().dof_vel = {theta_dot};
      sim.step();
      // M = m l² + I + A; c = ∂V/∂θ = m g l sin θ (a single hinge has no velocity terms).
      EXPECT_FLOAT_EQ(block(sim, 0)(0, 0), p.m * p.l * p.l + p.inertia + p.armature) << theta;
      EXPECT_NEAR(bias(sim)(0), p.m * kG * p.l * std::sin(theta), 1e-5f) << theta << " " << theta_dot;
    }
  }
}

TEST(InertiaMatrixBiasForce, GravityOverrideAndDisabledGravity) {
  const Pendulum p;
  const float theta = 0.6f;
  struct Case {
    Eigen::Vector3f model_gravity;
    bool disable_gravity;
    std::optional<Eigen::Vector3f> world_gravity;
    float expected;
  };
  const float down = p.m * p.l * std::sin(theta);
  const std::vector<Case> cases = {
      {{0, 0, -kG}, false, std::nullopt, kG * down},
      {{0, 0, -3.7f}, false, std::nullopt, 3.7f * down},
      {{0, 0, -kG}, false, Eigen::Vector3f(0, 0, -2), 2.0f * down},
      // Sideways gravity along x pulls the body towards θ = −π/2.
      {{0, 0, -kG}, false, Eigen::Vector3f(1, 0, 0), p.m * p.l * std::cos(theta)},
      {{0, 0, -kG}, true, Eigen::Vector3f(0, 0, -2), 0.0f},
      {{0, 0, -kG}, true, std::nullopt, 0.0f},
  };
  for (const Case& c : cases) {
    Options options;
    options.gravity = c.model_gravity;
    options.disable_gravity = c.disable_gravity;
    Sim sim(dynamics_model(p.scene(), options));
    if (c.world_gravity) tarvensim_core::model::options::set_gravity_override(sim.world, *c.world_gravity);
    sim.dof().dof_pos = {theta};
    sim.step();
    EXPECT_NEAR(bias(sim)(0), c.expected, 1e-5f);
  }
}

TEST(InertiaMatrixBiasForce, WorldOverrideOfArmatureAndInertia) {
  const Pendulum p;
  Sim sim(dynamics_model(p.scene()));
  sim.world.override_buf<JointArmatures>(sim.model).armatures[0] = 1.0f;
  sim.world.override_buf<LinkInertias>(sim.model).inertias[1] = body(4.0f, {0, 0, -1.0f}, {0, 0.5f, 0});
  sim.step();
  EXPECT_FLOAT_EQ(block(sim, 0)(0, 0), 4.0f + 0.5f + 1.0f);
}

/// Two bodies on hinges about y, the second hinge l₁ below the first; angles
/// from the downward vertical, θ₂ relative to link 1.
struct DoublePendulum {
  float m1 = 1.5f, lc1 = 0.4f, l1 = 0.9f, i1 = 0.05f;
  float m2 = 0.8f, lc2 = 0.35f, i2 = 0.02f;

  LowPhySceneBuilder scene() const {
    LowPhySceneBuilder builder{Options{}};
    builder.add_link(
        joint_link(LowJointKind::Hinge, 0, body(m1, {0, 0, -lc1}, {0.07f, i1, 0.03f}), Eigen::Vector3f::UnitY()));
    auto second =
        joint_link(LowJointKind::Hinge, 1, body(m2, {0, 0, -lc2}, {0.01f, i2, 0.04f}), Eigen::Vector3f::UnitY());
    second.joint_frame = offset_frame({0, 0, -l1});
    builder.add_link(second);
    builder.compute_articulations();
    builder.compute_dof_to_link();
    return builder;
  }

  /// The Lagrangian closed form (e.g. Spong, Robot Modeling and Control, §6.4).
  Eigen::Matrix2f mass(float t2) const {
    const float k = m2 * l1 * lc2 * std::cos(t2);
    Eigen::Matrix2f m;
    m(0, 0) = i1 + i2 + m1 * lc1 * lc1 + m2 * (l1 * l1 + lc2 * lc2) + 2 * k;
    m(0, 1) = m(1, 0) = i2 + m2 * lc2 * lc2 + k;
    m(1, 1) = i2 + m2 * lc2 * lc2;
    return m;
  }
  Eigen::Vector2f bias(float t1, float t2, float d1, float d2) const {
    const float h = -m2 * l1 * lc2 * std::sin(t2);
    const float g1 = kG * ((m1 * lc1 + m2 * l1) * std::sin(t1) + m2 * lc2 * std::sin(t1 + t2));
    const float g2 = kG * m2 * lc2 * std::sin(t1 + t2);
    return {h * (2 * d1 * d2 + d2 * d2) + g1, -h * d1 * d1 + g2};
  }
};

TEST(InertiaMatrixBiasForce, DoublePendulumClosedForm) {
  const DoublePendulum dp;
  struct State {
    float t1, t2, d1, d2;
  };
  for (const State& s : std::vector<State>{{0, 0, 0, 0}, {0.3f, -0.7f, 0, 0}, {0.3f, -0.7f, 1.5f, -2.0f},
                                           {-1.1f, 2.2f, -0.8f, 0.6f}, {2.0f, 1.0f, 3.0f, 0}}) {
    Sim sim(dynamics_model(dp.scene()));
    sim.dof().dof_pos = {s.t1, s.t2};
    sim.dof().dof_vel = {s.d1, s.d2};
    sim.step();
    expect_near(block(sim, 0), dp.mass(s.t2), 1e-5f);
    expect_near(bias(sim), dp.bias(s.t1, s.t2, s.d1, s.d2), 1e-4f);
  }
}

/// A rope of n links of mass m, d apart on hinges about y, each link's mass a sphere of
/// moment I at its joint. With θ_k = Σ_{j ≤ k} q_j the absolute angles, the spheres below a
/// link give M_θ(i, j) = m d² (n − 1 − max(i, j)) cos(θ_i − θ_j) + I δ_ij, and with T the
/// lower triangle of ones (θ = T q), M = Tᵀ M_θ T.
struct Rope {
  std::uint64_t n = 400;
  double m = 0.01, d = 0.02, inertia = 4e-7;

  LowPhySceneBuilder scene() const {
    LowPhySceneBuilder builder{Options{}};
    const auto i = static_cast<float>(inertia);
    for (std::uint64_t k = 0; k < n; ++k) {
      auto link = joint_link(LowJointKind::Hinge, k, body(static_cast<float>(m), {0, 0, 0}, {i, i, i}),
                             Eigen::Vector3f::UnitY());
      if (k > 0) link.joint_frame = offset_frame({0, 0, -static_cast<float>(d)});
      builder.add_link(link);
    }
    builder.compute_articulations();
    builder.compute_dof_to_link();
    return builder;
  }

  Eigen::MatrixXd mass(const std::vector<float>& q) const {
    const auto size = static_cast<Eigen::Index>(n);
    Eigen::VectorXd theta(size);
    double sum = 0.0;
    for (Eigen::Index k = 0; k < size; ++k) theta[k] = sum += q[static_cast<std::size_t>(k)];
    Eigen::MatrixXd m_theta(size, size);
    for (Eigen::Index i = 0; i < size; ++i) {
      for (Eigen::Index j = 0; j < size; ++j) {
        m_theta(i, j) = m * d * d * static_cast<double>(size - 1 - std::max(i, j)) * std::cos(theta[i] - theta[j]) +
                        (i == j ? inertia : 0.0);
      }
    }
    const Eigen::MatrixXd t = Eigen::MatrixXd::Ones(size, size).triangularView<Eigen::Lower>();
    return t.transpose() * m_theta * t;
  }
};

/// Rounded to single precision, the inertia of a rope of 400 links is indefinite (its
/// smallest eigenvalue, 3·10⁻⁷ of a largest of 8·10³, is below the rounding); formed in
/// double precision it has the rope's eigenvalues. A short chain has no double-precision copy.
TEST(InertiaMatrixBiasForce, ALongChainsInertiaIsFormedInDoublePrecision) {
  const Rope rope;
  Sim sim(dynamics_model(rope.scene()));
  std::vector<float> q(rope.n);
  for (std::size_t k = 0; k < q.size(); ++k) q[k] = k == 0 ? 0.3f : 0.01f * std::sin(static_cast<float>(k));
  sim.dof().dof_pos = q;
  sim.dof().dof_vel.assign(rope.n, 0.0f);
  sim.step();
  const auto n = static_cast<Eigen::Index>(rope.n);
  const auto& record = sim.get<InertiaMatrixBiasForce>();
  ASSERT_EQ(record.inertia_matrix_in_double.size(), record.inertia_matrix.size());
  const Eigen::MatrixXd in_double = Eigen::Map<const Eigen::MatrixXd>(record.inertia_matrix_in_double.data(), n, n);
  const Eigen::MatrixXd in_single = block(sim, 0).cast<double>();
  const Eigen::MatrixXd exact = rope.mass(q);
  const double largest = exact.cwiseAbs().maxCoeff();
  EXPECT_LT((in_double - exact).cwiseAbs().maxCoeff(), 1e-6 * largest);
  EXPECT_LT((in_single - in_double).cwiseAbs().maxCoeff(), 1e-5 * largest);
  const auto smallest = [](const Eigen::MatrixXd& h) {
    return Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd>(h, Eigen::EigenvaluesOnly).eigenvalues()[0];
  };
  const double exact_smallest = smallest(exact);
  EXPECT_NEAR(smallest(in_double), exact_smallest, 0.01 * exact_smallest);
  EXPECT_LT(smallest(in_single), 0.0);

  Sim short_chain(dynamics_model(DoublePendulum{}.scene()));
  short_chain.step();
  EXPECT_TRUE(short_chain.get<InertiaMatrixBiasForce>().inertia_matrix_in_double.empty());
}

/// The lower triangle of a long chain's block is mirrored and the whole block rounded in
/// tiles of four (two in the baseline kernel), the rest one entry at a time, and the links'
/// inertias are formed four links at a time: on chains whose length leaves each remainder
/// past the last four, the double block is the rope's, symmetric to the bit, and the single
/// block is each of its entries rounded.
TEST(InertiaMatrixBiasForce, ALongChainsSingleBlockIsItsDoubleBlockRounded) {
  for (const std::uint64_t links : {32, 33, 34, 35}) {
    Rope rope;
    rope.n = links;
    Sim sim(dynamics_model(rope.scene()));
    std::vector<float> q(rope.n);
    for (std::size_t k = 0; k < q.size(); ++k) q[k] = 0.3f * std::sin(static_cast<float>(k) + 1.0f);
    sim.dof().dof_pos = q;
    sim.dof().dof_vel.assign(rope.n, 0.0f);
    sim.step();
    const auto n = static_cast<Eigen::Index>(rope.n);
    const auto& record = sim.get<InertiaMatrixBiasForce>();
    ASSERT_EQ(record.inertia_matrix_in_double.size(), record.inertia_matrix.size()) << links << " links";
    const Eigen::MatrixXd in_double = Eigen::Map<const Eigen::MatrixXd>(record.inertia_matrix_in_double.data(), n, n);
    const Eigen::MatrixXf in_single = block(sim, 0);
    const Eigen::MatrixXd exact = rope.mass(q);
    EXPECT_LT((in_double - exact).cwiseAbs().maxCoeff(), 1e-6 * exact.cwiseAbs().maxCoeff()) << links << " links";
    for (Eigen::Index c = 0; c < n; ++c) {
      for (Eigen::Index r = 0; r < n; ++r) {
        ASSERT_EQ(std::bit_cast<std::uint64_t>(in_double(r, c)), std::bit_cast<std::uint64_t>(in_double(c, r)))
            << links << " links, entry " << r << ", " << c;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(in_single(r, c)),
                  std::bit_cast<std::uint32_t>(static_cast<float>(in_double(r, c))))
            << links << " links, entry " << r << ", " << c;
      }
    }
  }
}

TEST(InertiaMatrixBiasForce, NoGravityAtRestGivesZeroBias) {
  Options options;
  options.disable_gravity = true;
  Sim sim(dynamics_model(DoublePendulum{}.scene(), options));
  sim.dof().dof_pos = {0.5f, -1.0f};
  sim.step();
  EXPECT_EQ(bias(sim), Eigen::Vector2f::Zero());
}

/// A free body (translation joint on a virtual link, then a spherical joint)
/// centred on its link origin: M = diag(m + A_t, J + A_s); c holds the weight on
/// the translation and the gyroscopic torque ω × Jω (Euler's equations).
TEST(InertiaMatrixBiasForce, FreeBodyWeightAndGyroscopicTorque) {
  const float m = 2.5f, a_t = 0.5f, a_s = 0.25f;
  const Eigen::Vector3f moments(0.1f, 0.2f, 0.3f);
  LowPhySceneBuilder builder{Options{}};
  auto translation = joint_link(LowJointKind::Translation, 0, std::nullopt);
  translation.armature = a_t;
  auto spherical = joint_link(LowJointKind::Spherical, 1, body(m, {0, 0, 0}, moments));
  spherical.armature = a_s;
  builder.add_link(translation);
  builder.add_link(spherical);
  builder.compute_articulations();
  builder.compute_dof_to_link();

  Sim sim(dynamics_model(std::move(builder)));
  const Eigen::Quaternionf q(Eigen::AngleAxisf(1.0f, Eigen::Vector3f(1, -2, 3).normalized()));
  const Eigen::Vector3f omega(0.3f, -0.5f, 0.7f);
  sim.dof().dof_pos = {1, 2, 3, q.x(), q.y(), q.z(), q.w()};
  sim.dof().dof_vel = {1, 2, 3, omega.x(), omega.y(), omega.z()};
  sim.step();

  Eigen::Matrix<float, 6, 6> expected_m = Eigen::Matrix<float, 6, 6>::Zero();
  expected_m.diagonal() << m + a_t, m + a_t, m + a_t, moments.x() + a_s, moments.y() + a_s, moments.z() + a_s;
  expect_near(block(sim, 0), expected_m, 1e-5f);
  Eigen::Matrix<float, 6, 1> expected_c;
  expected_c << 0, 0, m * kG, omega.cross(moments.asDiagonal() * omega);
  expect_near(bias(sim), expected_c, 1e-5f);
}

/// External forces enter c with a minus sign; a virtual link's are ignored.
TEST(InertiaMatrixBiasForce, ExternalForcesAndVirtualLinks) {
  Sim sim(dynamics_model(low_scene_fixtures::free_body()));
  sim.dynamics().add_external_force(1, ForceVector::from_parts({1, 2, 3}, {4, 5, 6}));
  sim.step();
  const float weight = 1.0f * kG;  // the fixture's body has unit mass
  expect_near(bias(sim), (Eigen::Matrix<float, 6, 1>() << 0, 0, weight, 0, 0, 0).finished(), 1e-5f);

  // A lift equal to the weight at the body's centre cancels gravity.
  Sim lifted(dynamics_model(low_scene_fixtures::free_body()));
  lifted.dynamics().add_external_force(2, ForceVector::from_parts({0, 0, 0}, {0, 0, weight}));
  lifted.step();
  expect_near(bias(lifted), Eigen::Matrix<float, 6, 1>::Zero(), 1e-5f);
}

/// On a branched tree in motion: M is symmetric positive definite, zero between
/// sibling branches, gives the kinetic energy of the links, and M q̈ + c equals
/// inverse dynamics at q̈.
TEST(InertiaMatrixBiasForce, BranchedTreeConsistency) {
  Sim sim(dynamics_model(dynamics_fixtures::offset_tree()));
  dynamics_fixtures::step_offset_tree_in_motion(sim);

  const auto& scene = sim.model.store().get<LowPhyScene>();
  ASSERT_EQ(scene.articulations.articulations.size(), 2u);
  ASSERT_EQ(sim.get<InertiaMatrixBiasForce>().inertia_matrix.size(), 37u);
  const Eigen::MatrixXf m = block(sim, 0);
  EXPECT_EQ(m, m.transpose());
  EXPECT_EQ(Eigen::LLT<Eigen::MatrixXf>(m).info(), Eigen::Success);
  // The slide (dof 1) and the spherical branch (dofs 2..5) are siblings under hinge 1.
  for (Eigen::Index d = 2; d < 6; ++d) EXPECT_EQ(m(1, d), 0.0f);
  // Hinge 5 about z: I_zz + m r² = 0.3 + 2 · 0.5²; gravity along z exerts no torque.
  EXPECT_FLOAT_EQ(block(sim, 1)(0, 0), 0.8f);

  // ½ q̇ᵀ M q̇ = Σ ½ v_iᵀ I_i v_i.
  const auto& inertias = sim.model.store().get<LinkInertias>().inertias;
  const auto& links = sim.get<LinkKinematics>();
  float link_energy = 0.0f;
  for (std::size_t i = 1; i < links.link_velocities.size(); ++i) {
    link_energy += 0.5f * velkora_math::spatial::spatial_vec::dot(links.link_velocities[i],
                                                                  inertias[i].apply_inertia(links.link_velocities[i]));
  }
  const Eigen::VectorXf qd = Eigen::Map<const Eigen::VectorXf>(sim.dof().dof_vel.data(), 7);
  const float matrix_energy = 0.5f * qd.head(6).dot(m * qd.head(6)) + 0.5f * qd(6) * block(sim, 1)(0, 0) * qd(6);
  EXPECT_NEAR(matrix_energy, link_energy, 1e-5f);

  // τ(q̈) of inverse dynamics = M q̈ + c.
  const std::vector<float> qdd = {1.0f, -2.0f, 0.5f, 0.3f, -0.7f, 1.2f, 0.4f};
  std::vector<float> tau;
  std::vector<MotionVector> accelerations;
  std::vector<ForceVector> forces;
  const auto& dynamics = sim.dynamics();
  tarvensim_core::pipeline::inertia_force::inverse_dynamics(
      scene, sim.model.store().get<LinkInertias>(),
      {qdd, links, dynamics.external_forces, MotionVector::from_parts({0, 0, 0}, {0, 0, kG})},
      {tau, accelerations, forces});
  const Eigen::VectorXf qdd_v = Eigen::Map<const Eigen::VectorXf>(qdd.data(), 7);
  Eigen::VectorXf expected = bias(sim);
  expected.head(6) += m * qdd_v.head(6);
  expected(6) += block(sim, 1)(0, 0) * qdd_v(6);
  expect_near(Eigen::Map<const Eigen::VectorXf>(tau.data(), 7), expected, 1e-4f);
}

/// M by the composite-rigid-body recurrence written plainly on six-float columns (the forms
/// the packet routines are checked against), one column of F at a time; the diagonal block
/// is written once, every other block with its transpose.
std::vector<float> mass_matrix_on_vectors(const LowPhyScene& scene, const LinkInertias& inertias,
                                          const std::vector<velkora_math::spatial::transform::PluckerTransform>& x) {
  using velkora_math::spatial::spatial_inertia::ArticulatedBodyInertia;
  using velkora_math::spatial::subspace_axes::SubspaceAxesView;
  using velkora_math::spatial::subspace_axes::SubspaceAxesViewExt;
  std::vector<ArticulatedBodyInertia> composite;
  for (const auto& inertia : inertias.inertias) composite.push_back(ArticulatedBodyInertia::from_rigid_body(inertia));
  const auto joint = [&](std::uint64_t link) -> const auto& { return scene.joints[scene.links[link].joint]; };
  const auto axes = [&](std::uint64_t link) {
    return SubspaceAxesView(scene.dof_axes.axes).subspan(joint(link).dof_vel_start, joint(link).vel_count());
  };
  std::vector<float> m(scene.articulations.mass_matrix_size, 0.0f);
  for (const auto& a : scene.articulations.articulations) {
    const auto at = [&](std::uint64_t row, std::uint64_t col) -> float& {
      return m[a.mass_matrix_offset + (row - a.dof_start) + (col - a.dof_start) * a.dof_count];
    };
    for (std::uint64_t i = a.link_start + a.link_count; i-- > a.link_start;) {
      const std::uint64_t p = *scene.links[i].parent;
      if (p != 0) composite[p].add_congruent(x[i], composite[i]);
      auto f = composite[i].mul_axes(axes(i));
      for (std::uint64_t j = i;;) {
        for (std::size_t c = 0; c < f.size(); ++c) {
          const Eigen::Matrix<float, 6, 1> column = SubspaceAxesViewExt::transpose_mul(axes(j), f[c]);
          for (std::size_t r = 0; r < axes(j).size(); ++r) {
            at(joint(j).dof_vel_start + r, joint(i).dof_vel_start + c) = column[static_cast<Eigen::Index>(r)];
            if (j != i) at(joint(i).dof_vel_start + c, joint(j).dof_vel_start + r) = column[static_cast<Eigen::Index>(r)];
          }
        }
        const std::uint64_t up = *scene.links[j].parent;
        if (up == 0) break;
        for (auto& column : f) column = x[j].transpose_transform_force(column);
        j = up;
      }
    }
  }
  return m;
}

/// The step's mass matrix, formed again from the world's transforms, entry by entry with
/// the bits of `mass_matrix_on_vectors`.
void expect_mass_matrix_bits_of_recurrence(Sim& sim) {
  const auto& scene = sim.model.store().get<LowPhyScene>();
  const auto& inertias = sim.model.store().get<LinkInertias>();
  const auto& x = sim.get<LinkKinematics>().parent_transforms;
  std::vector<float> m(scene.articulations.mass_matrix_size, 0.0f);
  tarven_utils::mem::object::ObjectPoolsCell pools;
  tarvensim_core::pipeline::inertia_force::compute_generalized_inertia_matrix(scene, inertias, {x, m}, pools);
  const std::vector<float> expected = mass_matrix_on_vectors(scene, inertias, x);
  ASSERT_EQ(m.size(), expected.size());
  for (std::size_t k = 0; k < m.size(); ++k) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(m[k]), std::bit_cast<std::uint32_t>(expected[k]))
        << "entry " << k << ": " << m[k] << " vs " << expected[k];
  }
}

TEST(InertiaMatrixBiasForce, MassMatrixHasTheBitsOfTheRecurrenceOnVectors) {
  // Single columns (hinges, the slide) carried up through a three-row spherical joint and
  // the spherical joint's three columns through a one-row hinge, zeros between branches.
  Sim sim(dynamics_model(dynamics_fixtures::offset_tree()));
  dynamics_fixtures::step_offset_tree_in_motion(sim);
  expect_mass_matrix_bits_of_recurrence(sim);
}

/// Hinge 1 carrying a spherical 2, a chain of hinges 3, 4 and 5 below it, and a slide 6 on
/// hinge 1, each joint frame offset and turned: links of one degree of freedom walk up in
/// pairs (6 beside 5, the earlier one's path the longer; 4 beside 3, the later one's the
/// longer, through the spherical joint's three rows), the rest alone.
LowPhySceneBuilder paired_walk_tree() {
  using dynamics_fixtures::turned_frame;
  LowPhySceneBuilder builder{Options{}};
  const struct {
    LowJointKind kind;
    std::uint64_t parent;
    Eigen::Vector3f axis;
  } joints[] = {{LowJointKind::Hinge, 0, Eigen::Vector3f::UnitY()},     {LowJointKind::Spherical, 1, Eigen::Vector3f::UnitZ()},
                {LowJointKind::Hinge, 2, Eigen::Vector3f::UnitX()},     {LowJointKind::Hinge, 3, Eigen::Vector3f(0, 0.6f, 0.8f)},
                {LowJointKind::Hinge, 4, Eigen::Vector3f::UnitZ()},     {LowJointKind::Slide, 1, Eigen::Vector3f(0.8f, 0, 0.6f)}};
  float k = 1.0f;
  for (const auto& joint : joints) {
    auto link = joint_link(joint.kind, joint.parent, body(0.5f + 0.2f * k, {0.1f * k, 0, -0.2f}, {0.02f, 0.03f, 0.01f * k}),
                           joint.axis);
    link.joint_frame = turned_frame({0.1f, 0.05f * k, -0.4f}, 0.3f * k, Eigen::Vector3f(1, k, 0.5f).normalized());
    builder.add_link(link);
    k += 1.0f;
  }
  builder.compute_articulations();
  builder.compute_dof_to_link();
  return builder;
}

TEST(InertiaMatrixBiasForce, PairedColumnWalksHaveTheBitsOfTheRecurrenceOnVectors) {
  Sim sim(dynamics_model(paired_walk_tree()));
  const Eigen::Quaternionf q(Eigen::AngleAxisf(0.7f, Eigen::Vector3f(2, 1, 2).normalized()));
  sim.dof().dof_pos = {0.4f, q.x(), q.y(), q.z(), q.w(), -0.6f, 1.1f, 0.5f, 0.2f};
  sim.dof().dof_vel = {0.5f, -0.7f, 0.2f, 0.9f, -0.4f, 1.3f, -0.8f, 0.6f};
  sim.step();
  ASSERT_EQ(sim.model.store().get<LowPhyScene>().articulations.articulations.size(), 1u);
  expect_mass_matrix_bits_of_recurrence(sim);
  // The slide's column meets only its ancestor hinge 1: zeros against the other branch.
  const Eigen::MatrixXf block_m = block(sim, 0);
  for (Eigen::Index d = 1; d < 7; ++d) EXPECT_EQ(block_m(7, d), 0.0f);
}

/// Inverse dynamics written plainly on six-float vectors (the forms the packet passes are
/// checked against): τ for q̈, with each link's acceleration and force.
struct InverseDynamicsOnVectors {
  std::vector<float> tau;
  std::vector<MotionVector> accelerations;
  std::vector<ForceVector> forces;

  InverseDynamicsOnVectors(const LowPhyScene& scene, const LinkInertias& inertias, const LinkKinematics& links,
                           const std::vector<float>& qdd, const std::vector<ForceVector>& external,
                           const MotionVector& base)
      : tau(scene.num_dof_vel), accelerations(scene.links.size()), forces(scene.links.size()) {
    using velkora_math::spatial::spatial_vec::cross_force;
    using velkora_math::spatial::spatial_vec::cross_motion;
    using velkora_math::spatial::spatial_vec::ordered_dot;
    const auto joint = [&](std::uint64_t link) -> const auto& { return scene.joints[scene.links[link].joint]; };
    accelerations[0] = base;
    for (std::uint64_t i = 1; i < scene.links.size(); ++i) {
      MotionVector a = links.parent_transforms[i].transform_motion(accelerations[*scene.links[i].parent]);
      for (std::uint64_t k = 0; k < joint(i).vel_count(); ++k) {
        const std::uint64_t d = joint(i).dof_vel_start + k;
        a = a + qdd[d] * scene.dof_axes.axes[d];
      }
      accelerations[i] = a + cross_motion(links.link_velocities[i], links.joint_velocities[i]);
      const auto& inertia = inertias.inertias[i];
      const MotionVector& v = links.link_velocities[i];
      forces[i] = scene.links[i].is_virtual ? ForceVector{}
                                            : inertia.apply_inertia(accelerations[i]) +
                                                  cross_force(v, inertia.apply_inertia(v)) - external[i];
    }
    for (std::uint64_t i = scene.links.size(); i-- > 1;) {
      for (std::uint64_t k = 0; k < joint(i).vel_count(); ++k) {
        const std::uint64_t d = joint(i).dof_vel_start + k;
        tau[d] = ordered_dot(scene.dof_axes.axes[d], forces[i]);
      }
      const std::uint64_t p = *scene.links[i].parent;
      if (p != 0) forces[p] = forces[p] + links.parent_transforms[i].transpose_transform_force(forces[i]);
    }
  }
};

template <class Vector>
void expect_same_bits(const std::vector<Vector>& got, const std::vector<Vector>& expected, const char* what) {
  ASSERT_EQ(got.size(), expected.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(std::memcmp(&got[i], &expected[i], sizeof(Vector)), 0) << what << " " << i;
  }
}

TEST(InertiaMatrixBiasForce, InverseDynamicsHasTheBitsOfTheRecurrenceOnVectors) {
  // The branched tree in motion, with joint accelerations and a force on every link.
  Sim sim(dynamics_model(dynamics_fixtures::offset_tree()));
  dynamics_fixtures::step_offset_tree_in_motion(sim);
  const auto& scene = sim.model.store().get<LowPhyScene>();
  const auto& inertias = sim.model.store().get<LinkInertias>();
  const auto& links = sim.get<LinkKinematics>();
  const std::vector<float> qdd = {1.0f, -2.0f, 0.5f, 0.3f, -0.7f, 1.2f, 0.4f};
  ASSERT_EQ(qdd.size(), scene.num_dof_vel);
  std::vector<ForceVector> external;
  for (std::size_t i = 0; i < scene.links.size(); ++i) {
    const auto k = static_cast<float>(i);
    external.push_back(ForceVector::from_parts({0.1f * k, -0.2f, 0.3f}, {0.5f, 0.25f * k, -1.5f}));
  }
  const MotionVector base = MotionVector::from_parts({0, 0, 0}, {0, 0, kG});
  std::vector<float> tau;
  std::vector<MotionVector> accelerations;
  std::vector<ForceVector> forces;
  tarvensim_core::pipeline::inertia_force::inverse_dynamics(scene, inertias, {qdd, links, external, base},
                                                            {tau, accelerations, forces});
  const InverseDynamicsOnVectors expected(scene, inertias, links, qdd, external, base);
  expect_same_bits(tau, expected.tau, "tau");
  expect_same_bits(accelerations, expected.accelerations, "link acceleration");
  expect_same_bits(forces, expected.forces, "link force");
  // The accelerations alone, without the forces, have the same bits.
  std::vector<MotionVector> alone;
  tarvensim_core::pipeline::inertia_force::link_accelerations(scene, inertias, {qdd, links, external, base}, alone);
  expect_same_bits(alone, expected.accelerations, "link acceleration alone");
}

// One articulation's passes over its own links give its entries of the whole scene's
// passes, bit for bit, and leave every other entry as it was.
TEST(InertiaMatrixBiasForce, OneArticulationsPassesHaveTheBitsOfTheWholeScenes) {
  namespace fk = tarvensim_core::algorithm::forward_kinematics;
  namespace inertia_force = tarvensim_core::pipeline::inertia_force;
  Sim sim(dynamics_model(dynamics_fixtures::offset_tree()));
  dynamics_fixtures::step_offset_tree_in_motion(sim);
  const auto& scene = sim.model.store().get<LowPhyScene>();
  const auto& inertias = sim.model.store().get<LinkInertias>();
  const std::vector<float> dof_vel = {-1.1f, 0.6f, 2.0f, -0.3f, 0.8f, -1.7f, 0.9f};
  const std::vector<float> qdd(scene.num_dof_vel, 0.0f);
  const std::vector<ForceVector> no_forces(scene.links.size());
  const MotionVector at_rest{};
  LinkKinematics whole = sim.get<LinkKinematics>();
  fk::propagate_link_velocities(scene, whole, dof_vel);
  std::vector<float> tau;
  std::vector<MotionVector> accelerations;
  std::vector<ForceVector> forces;
  inertia_force::inverse_dynamics(scene, inertias, {qdd, whole, no_forces, at_rest}, {tau, accelerations, forces});
  const auto& articulations = scene.articulations.articulations;
  ASSERT_EQ(articulations.size(), 2u);
  for (const auto& a : articulations) {
    LinkKinematics one = sim.get<LinkKinematics>();
    const LinkKinematics untouched = one;
    fk::propagate_articulation_velocities(scene, one, dof_vel, a);
    std::vector<float> one_tau(scene.num_dof_vel, 7.0f);
    std::vector<MotionVector> one_accelerations;
    std::vector<ForceVector> one_forces;
    inertia_force::articulation_inverse_dynamics(scene, inertias, {qdd, one, no_forces, at_rest},
                                                 {one_tau, one_accelerations, one_forces}, a);
    for (std::uint64_t link = 1; link < scene.links.size(); ++link) {
      const bool inside = link >= a.link_start && link < a.link_start + a.link_count;
      const LinkKinematics& expected = inside ? whole : untouched;
      EXPECT_EQ(std::memcmp(&one.link_velocities[link], &expected.link_velocities[link], sizeof(MotionVector)), 0)
          << "link " << link;
      EXPECT_EQ(std::memcmp(&one.joint_velocities[link], &expected.joint_velocities[link], sizeof(MotionVector)), 0)
          << "link " << link;
    }
    for (std::uint64_t d = 0; d < scene.num_dof_vel; ++d) {
      const bool inside = d >= a.dof_start && d < a.dof_start + a.dof_count;
      EXPECT_EQ(std::bit_cast<std::uint32_t>(one_tau[d]), std::bit_cast<std::uint32_t>(inside ? tau[d] : 7.0f))
          << "dof " << d;
    }
  }
  auto outside = articulations[1];
  outside.link_count = scene.links.size();
  LinkKinematics links = sim.get<LinkKinematics>();
  EXPECT_EQ(fault_message([&] { fk::propagate_articulation_velocities(scene, links, dof_vel, outside); }),
            "Matrix slicing out of bounds.");
  EXPECT_EQ(fault_message([&] {
              inertia_force::articulation_inverse_dynamics(scene, inertias, {qdd, links, no_forces, at_rest},
                                                           {tau, accelerations, forces}, outside);
            }),
            "Matrix slicing out of bounds.");
  // The second articulation (link 5 alone) hung from a link of the first.
  Model model = dynamics_model(dynamics_fixtures::offset_tree());
  LowPhyScene& broken = tarvensim_core::query::query<LowPhyScene&>(model.store_mut());
  broken.links[5].parent = 4;
  EXPECT_EQ(fault_message([&] {
              fk::propagate_articulation_velocities(broken, links, dof_vel, broken.articulations.articulations[1]);
            }),
            "link 5 has parent 4, outside its articulation");
}

TEST(InertiaMatrixBiasForce, FaultsOnBrokenModel) {
  struct Case {
    std::string name;
    std::function<void(Model&)> corrupt;
    std::string message;
  };
  auto scene = [](Model& model) -> LowPhyScene& {
    return tarvensim_core::query::query<LowPhyScene&>(model.store_mut());
  };
  const std::vector<Case> cases = {
      {"block too small",
       [&](Model& model) {
         scene(model).articulations.articulations[0].dof_count = 1;
         scene(model).articulations.mass_matrix_size = 1;
       },
       "Matrix index out of bounds."},
      {"block outside storage",
       [&](Model& model) { scene(model).articulations.articulations[0].mass_matrix_offset = 3; },
       "Matrix slicing out of bounds."},
      {"orphan link", [&](Model& model) { scene(model).links[2].parent.reset(); },
       "The non-root link must have a parent"},
      {"missing armature",
       [](Model& model) { tarvensim_core::query::query<JointArmatures&>(model.store_mut()).armatures.pop_back(); },
       "joint 1 has no armature (1 armatures, 2 joints)"},
      {"no armature module", [](Model& model) { model.store_mut().remove<JointArmatures>(); },
       "Type not found: \"tarvensim_core::model::joint::JointArmatures\""},
  };
  for (const Case& c : cases) {
    Model model = dynamics_model(DoublePendulum{}.scene());
    c.corrupt(model);
    Sim sim(std::move(model));
    EXPECT_EQ(fault_message([&] { sim.step(); }), c.message) << c.name;
  }
}

TEST(InertiaMatrixBiasForce, ParentInAnotherArticulationFaults) {
  // Link 5 alone forms the second articulation; a parent in the first puts its column
  // walk into degrees of freedom outside its own block.
  Model model = dynamics_model(dynamics_fixtures::offset_tree());
  tarvensim_core::query::query<LowPhyScene&>(model.store_mut()).links[5].parent = 4;
  Sim sim(std::move(model));
  EXPECT_EQ(fault_message([&] { sim.step(); }), "Matrix index out of bounds.");
}

}  // namespace
