/*
 * These tests drive the joint friction constraint builder through a small two-joint model and
 * check the rows and per-DOF state it produces. Building reads the friction losses and joint
 * velocities, writes one bounded row for each DOF with a nonzero loss, and marks that DOF active.
 * After a solve, the same active flags map row impulses back to DOFs, so the state written by the
 * build step is what the later step relies on. The tests seed that state by hand to exercise each
 * half alone.
 */
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "constraint_fixtures.hpp"
#include "step_fixtures.hpp"
#include "tarvensim_core/model/constraint/joint_friction_losses.hpp"
#include "tarvensim_core/pipeline/constraints/joint/frictionloss/build_joint_friction.hpp"
#include "tarvensim_core/pipeline/constraints/joint/frictionloss/friction_loss_lambdas.hpp"

namespace {

using namespace step_fixtures;
using ::testing::ElementsAre;
using constraint_fixtures::PluginHarness;
using tarvensim_core::model::constraint::JointFrictionLosses;
using tarvensim_core::pipeline::constraints::joint::JointConstraintState;
using tarvensim_core::pipeline::constraints::joint::frictionloss::BuildJointFriction;
using tarvensim_core::pipeline::constraints::joint::frictionloss::FrictionLossLambdas;

constexpr float kH = 0.01f;

/// A hinge with friction loss `hinge_loss` (DOF 0), then a spherical joint with
/// `ball_loss` (DOFs 1–3), each with friction damping b and impedance z.
Model friction_model(float hinge_loss, float ball_loss, float b = 0.0f, float z = 0.0f, Options options = {}) {
  LowPhySceneBuilder builder{Options{}};
  auto hinge = pendulum_link();
  hinge.friction_loss = hinge_loss;
  hinge.friction_damping = b;
  hinge.friction_impedance = z;
  builder.add_link(hinge);
  auto ball = joint_link(LowJointKind::Spherical, 0, dynamics_fixtures::body(1.0f, {0, 0, -1}, {0.1f, 0.1f, 0.1f}));
  ball.friction_loss = ball_loss;
  builder.add_link(ball);
  return scene_model(finished(std::move(builder)), options);
}

// Returns a mutable reference into the harness world, indexed by DOF, so assigning to it seeds the
// impulses and flags that the next call sees. The lookup result is dereferenced unchecked, so the
// world must already hold the lambdas.
std::vector<JointConstraintState>& states(PluginHarness& harness) {
  return harness.world.try_get_mut<FrictionLossLambdas>()->states;
}

TEST(JointFriction, ARowPerDofBoundedByFrictionLossTimesTheStep) {
  PluginHarness harness(friction_model(0.0f, 2.0f));
  // Each flag starts opposite to the expected result, so the assertions prove that the build
  // rewrites it.
  states(harness) = {{0.5f, true}, {0.1f, false}, {0.2f, false}, {0.3f, false}};
  auto ctx = harness.build_ctx(kH);
  BuildJointFriction{}.build_constraints(ctx);
  // The hinge has none: no row, state inactive (impulse kept).
  EXPECT_FALSE(states(harness)[0].active);
  EXPECT_EQ(states(harness)[0].impulse, 0.5f);
  ASSERT_EQ(harness.unilateral.row_count(), 3u);
  EXPECT_THAT(harness.unilateral.col_indices, ElementsAre(1u, 2u, 3u));
  EXPECT_THAT(harness.unilateral.values, ElementsAre(1.0f, 1.0f, 1.0f));
  // The impulses stored for DOFs 1 to 3 become the starting values of rows 0 to 2.
  EXPECT_EQ(harness.unilateral.initial_impulses, (std::vector<float>{0.1f, 0.2f, 0.3f}));
  for (std::size_t r = 0; r < 3; ++r) {
    const auto& params = harness.unilateral.params[r];
    EXPECT_TRUE(states(harness)[r + 1].active);
    // With a loss of 2 and a step of 0.01, the impulse stays within ±0.02.
    EXPECT_EQ(params.lower, -(2.0f * kH));
    EXPECT_EQ(params.upper, 2.0f * kH);
    EXPECT_EQ(params.diag_scale, 1.0f);
    EXPECT_EQ(params.bias, 0.0f);
    EXPECT_EQ(params.kind, 0u);
  }
}

TEST(JointFriction, DampedFrictionIsSoft) {
  struct Case {
    float b, z;
    float diag_scale, bias;
  };
  // v = 2: diag_scale = (1 − z)/(z + h b) + 1, bias = −z v/(z + h b) when b > 0 and z ≥ 0.
  for (const Case& c : std::vector<Case>{{10.0f, 0.5f, 0.5f / 0.6f + 1.0f, -1.0f / 0.6f},
                                         {10.0f, 0.0f, 1.0f / 0.1f + 1.0f, 0.0f},
                                         {0.0f, 0.5f, 1.0f, 0.0f},
                                         {10.0f, -0.5f, 1.0f, 0.0f}}) {
    // The ball has zero loss, leaving the hinge as the single row. In the first case z + h b = 0.5
    // + 0.01 · 10 = 0.6, giving a scale of about 1.833 and a bias of about -1.667. The last two
    // cases fail one condition each and fall back to scale 1 and bias 0.
    PluginHarness harness(friction_model(1.0f, 0.0f, c.b, c.z));
    harness.dof().dof_vel[0] = 2.0f;
    auto ctx = harness.build_ctx(kH);
    BuildJointFriction{}.build_constraints(ctx);
    ASSERT_EQ(harness.unilateral.row_count(), 1u);
    EXPECT_NEAR(harness.unilateral.params[0].diag_scale, c.diag_scale, 1e-5f) << "b " << c.b << ", z " << c.z;
    EXPECT_NEAR(harness.unilateral.params[0].bias, c.bias, 1e-5f) << "b " << c.b << ", z " << c.z;
  }
}

TEST(JointFriction, TheWorldsOverrideOfTheFrictionLossesWins) {
  PluginHarness harness(friction_model(1.0f, 0.0f));
  // The override holds one value per joint, not per DOF. It swaps which joint has friction: the
  // hinge drops out and the ball's 3 spreads over DOFs 1 to 3.
  harness.world.override_buf<JointFrictionLosses>(harness.model).friction_losses = {0.0f, 3.0f};
  auto ctx = harness.build_ctx(kH);
  BuildJointFriction{}.build_constraints(ctx);
  EXPECT_THAT(harness.unilateral.col_indices, ElementsAre(1u, 2u, 3u));
  EXPECT_EQ(harness.unilateral.params[0].upper, 3.0f * kH);
}

TEST(JointFriction, SolvedImpulsesGoToTheActiveDofs) {
  PluginHarness harness(friction_model(1.0f, 1.0f));
  // DOF 1 is inactive and owns no row, so rows 0, 1 and 2 belong to DOFs 0, 2 and 3. Its 9 must
  // survive, and a mapping that used the DOF as the row number would fail here.
  states(harness) = {{0.0f, true}, {9.0f, false}, {0.0f, true}, {0.0f, true}};
  const std::vector<float> impulses = {0.3f, 0.2f, 0.1f};  // rows 0, 1, 2 stored in reverse
  auto ctx = harness.solved_ctx(impulses);
  BuildJointFriction{}.post_constraint_solved(ctx);
  EXPECT_EQ(states(harness)[0].impulse, 0.1f);
  EXPECT_EQ(states(harness)[1].impulse, 9.0f);
  EXPECT_EQ(states(harness)[2].impulse, 0.2f);
  EXPECT_EQ(states(harness)[3].impulse, 0.3f);
}

TEST(JointFriction, NameAndSwitch) {
  Options options;
  // Both models have friction on each joint, so the switch alone decides the result.
  options.disable_frictionloss = true;
  EXPECT_FALSE(BuildJointFriction{}.is_active(friction_model(1.0f, 1.0f, 0.0f, 0.0f, options)));
  EXPECT_TRUE(BuildJointFriction{}.is_active(friction_model(1.0f, 1.0f)));
  EXPECT_EQ(BuildJointFriction{}.name(), "joint_friction");
}

}  // namespace
