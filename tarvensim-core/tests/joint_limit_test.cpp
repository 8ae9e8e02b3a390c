/*
 * Checks how a joint limit becomes either a row for the constraint solver or an explicit force,
 * chiefly on a limited hinge beside a cone-limited spherical joint. A test writes positions,
 * velocities and earlier limit states into a harness, runs one plug-in on it, then reads the
 * unilateral rows, the force arrays or the states. JointLimitData is what links one step to the
 * next: the row builder sets its active flags and starts rows from its impulses, and the pass
 * after the solve writes impulses back to the active states. The last test runs a whole simulation
 * step instead.
 */
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "constraint_fixtures.hpp"
#include "tarven_testing/fault_message.hpp"
#include "step_fixtures.hpp"
#include "tarvensim_core/pipeline/constraints/constraint_data.hpp"
#include "tarvensim_core/pipeline/constraints/joint/limit/build_joint_pos_limit_constraints.hpp"
#include "tarvensim_core/pipeline/constraints/joint/limit/build_joint_pos_limit_forces.hpp"
#include "tarvensim_core/pipeline/constraints/joint/limit/joint_limit_data.hpp"
#include "tarvensim_core/pipeline/constraints/joint/limit/limit_rules.hpp"
#include "tarvensim_core/pipeline/explicit_force/explicit_force_plugin.hpp"

namespace joint_limit_test {

namespace {

using namespace step_fixtures;
using ::testing::ElementsAre;
using constraint_fixtures::PluginHarness;
using tarvensim_core::model::constraint::ConstraintForceModel;
using tarvensim_core::pipeline::constraints::joint::limit::BuildJointPosLimitConstraints;
using tarvensim_core::pipeline::constraints::joint::limit::BuildJointPosLimitForces;
using tarvensim_core::pipeline::constraints::joint::limit::get_spherical_pos_vel;
using tarvensim_core::pipeline::constraints::joint::limit::is_force_handled;
using tarvensim_core::pipeline::constraints::joint::limit::JointLimitData;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kH = 0.01f;

/// A hinge limited to [−0.5, 0.5] with `force`, next to a spherical joint with a
/// cone limit of 0.4 under the same model.
Model limited_model(const ConstraintForceModel& force, Options options = {}) {
  // The builder runs on default options; the caller's `options` take effect only through
  // `scene_model`, which is how a test switches limits off.
  LowPhySceneBuilder builder{Options{}};
  auto hinge = pendulum_link();
  hinge.lower = -0.5f;
  hinge.upper = 0.5f;
  hinge.limit_force = force;
  builder.add_link(hinge);
  auto ball = joint_link(LowJointKind::Spherical, 0, dynamics_fixtures::body(1.0f, {0, 0, -1}, {0.1f, 0.1f, 0.1f}));
  // Only `upper` is set, since a cone bounds the rotation angle from one side.
  ball.upper = 0.4f;
  ball.limit_force = force;
  builder.add_link(ball);
  return scene_model(finished(std::move(builder)), options);
}

// The pointer is dereferenced unchecked, so the harness's world must already hold JointLimitData.
JointLimitData& limit_states(PluginHarness& harness) { return *harness.world.try_get_mut<JointLimitData>(); }

/// The spherical joint's quaternion: `angle` about the unit `axis`.
void set_ball(PluginHarness& harness, float angle, const Eigen::Vector3f& axis) {
  // The hinge takes position 0, so the quaternion fills positions 1 to 4, stored x, y, z, w. The
  // joint has only three velocities, at DOFs 1 to 3, so position and velocity indices part ways
  // within it.
  const Eigen::Quaternionf q(Eigen::AngleAxisf(angle, axis));
  auto& pos = harness.dof().dof_pos;
  pos[1] = q.x();
  pos[2] = q.y();
  pos[3] = q.z();
  pos[4] = q.w();
}

// Zero, negative and NaN damping all count as undamped here. A check written as `damping <= 0`
// would fail on the NaN case, because every ordered comparison with NaN is false. The accepted
// impedance has its second and third arguments at zero and a fifth of 0.0005; each rejected one
// raises one of those three.
TEST(JointLimit, ForceHandledLimitsAreUndampedSprings) {
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    ConstraintForceModel force;
    bool handled;
  };
  for (const Case& c : std::vector<Case>{
           {ConstraintForceModel::hard(0.0f, 0.0f), false},
           {ConstraintForceModel::force_spring(100.0f, 0.0f), true},
           {ConstraintForceModel::force_spring(100.0f, 0.1f), false},
           {ConstraintForceModel::acceleration_spring(100.0f, -1.0f), true},
           {ConstraintForceModel::acceleration_spring(100.0f, nan), true},
           {ConstraintForceModel::impedance(100.0f, 0.0f, 0.0f, 0.9f, 0.0005f, 0.5f, 2.0f), true},
           {ConstraintForceModel::impedance(100.0f, 0.0f, 0.9f, 0.9f, 0.0f, 0.5f, 2.0f), false},
           {ConstraintForceModel::impedance(100.0f, 0.0f, 0.0f, 0.9f, 0.5f, 0.5f, 2.0f), false},
           {ConstraintForceModel::impedance(100.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.5f, 2.0f), false},
       }) {
    EXPECT_EQ(is_force_handled(c.force), c.handled) << static_cast<int>(c.force.kind) << " " << c.force.params[1];
  }
}

// A row needs both a position strictly past the bound and a velocity that does not lead back.
// Resting at −0.7 still gets one, while sitting exactly at 0.5 and moving outwards does not.
TEST(JointLimit, HardHingeRowOnlyWhileMovingFurtherOut) {
  struct Case {
    float q, v;
    bool row;
    // Signed distance past the nearer bound: −0.7 − (−0.5) = −0.2 below, 0.6 − 0.5 = 0.1 above.
    float e;
  };
  // erp 0.2: bias = e · 0.2 / h.
  for (const Case& c : std::vector<Case>{{-0.7f, -0.1f, true, -0.2f},
                                         {-0.7f, 0.0f, true, -0.2f},
                                         {-0.7f, 0.3f, false, 0.0f},
                                         {0.6f, 0.1f, true, 0.1f},
                                         {0.6f, -0.1f, false, 0.0f},
                                         {0.5f, 0.2f, false, 0.0f},
                                         {0.0f, 0.2f, false, 0.0f}}) {
    PluginHarness harness(limited_model(ConstraintForceModel::hard(0.3f, 0.2f)));
    harness.dof().dof_pos[0] = c.q;
    harness.dof().dof_vel[0] = c.v;
    // The flag starts as the opposite of what is expected, so a build that leaves it untouched
    // fails. The 0.7 stands for an earlier solve's impulse and must reappear as the new row's
    // starting value.
    limit_states(harness).dof_limit_states[0] = {0.7f, !c.row};
    auto ctx = harness.build_ctx(kH);
    BuildJointPosLimitConstraints{}.build_constraints(ctx);

    EXPECT_EQ(limit_states(harness).dof_limit_states[0].active, c.row) << "q " << c.q << ", v " << c.v;
    ASSERT_EQ(harness.unilateral.row_count(), c.row ? 1u : 0u) << "q " << c.q << ", v " << c.v;
    // Without a row there is no `params[0]` to read.
    if (!c.row) continue;
    EXPECT_THAT(harness.unilateral.col_indices, ElementsAre(0u));
    EXPECT_THAT(harness.unilateral.values, ElementsAre(1.0f));
    EXPECT_EQ(harness.unilateral.initial_impulses, std::vector<float>{0.7f});
    const auto& params = harness.unilateral.params[0];
    // For q = −0.7 this is −0.2 · 0.2 / 0.01 = −4, and for q = 0.6 it is 0.1 · 0.2 / 0.01 = 2.
    EXPECT_NEAR(params.bias, c.e * 0.2f / kH, 1e-4f);
    EXPECT_EQ(params.bounciness, 0.3f);
    // The row's coefficient is +1 on either side, so the impulse range alone gives the direction:
    // non-negative below the lower bound, non-positive above the upper one.
    EXPECT_EQ(params.lower, c.e < 0 ? 0.0f : -kInf);
    EXPECT_EQ(params.upper, c.e < 0 ? kInf : 0.0f);
  }
}

// Both plug-ins run on the same state to show that a limit is handled by exactly one of them. If
// they disagreed about which springs are undamped, a limit would act twice or not at all.
TEST(JointLimit, UndampedSpringLimitIsAForceDampedOneARow) {
  struct Case {
    ConstraintForceModel force;
    bool row;
    float force_term, acceleration_term;
  };
  // q = 0.7 is 0.2 above the bound: −k e = −20.
  for (const Case& c : std::vector<Case>{{ConstraintForceModel::force_spring(100.0f, 0.0f), false, -20.0f, 0.0f},
                                         {ConstraintForceModel::acceleration_spring(100.0f, 0.0f), false, 0.0f, -20.0f},
                                         {ConstraintForceModel::force_spring(100.0f, 0.1f), true, 0.0f, 0.0f}}) {
    PluginHarness harness(limited_model(c.force));
    harness.dof().dof_pos[0] = 0.7f;
    auto ctx = harness.build_ctx(kH);
    BuildJointPosLimitConstraints{}.build_constraints(ctx);
    // Four entries: the hinge's DOF, then the spherical joint's three.
    std::vector<float> forces(4, 0.0f), accelerations(4, 0.0f);
    BuildJointPosLimitForces{}.build_explicit_forces(
        {harness.model, tarven_utils::mem::MEM_POOL(), harness.world, harness.pipeline_data, forces, accelerations});
    EXPECT_EQ(harness.unilateral.row_count(), c.row ? 1u : 0u);
    // A force spring writes to `forces` and an acceleration spring to `accelerations`; the damped
    // spring, which has a row, leaves both at zero.
    EXPECT_NEAR(forces[0], c.force_term, 1e-4f);
    EXPECT_NEAR(accelerations[0], c.acceleration_term, 1e-4f);
  }
}

// With a damping of −2 the velocity term pushes along the motion: 2 · 0.5 = 1 on the hinge, and
// −20 + 2 = −18 on the cone. The hinge's result also shows that the force already acts at the
// bound itself, where a hard limit has no row yet.
TEST(JointLimit, SpringForceDampsTheVelocityAndActsOnTheConeAxis) {
  PluginHarness harness(limited_model(ConstraintForceModel::force_spring(100.0f, -2.0f)));
  harness.dof().dof_pos[0] = 0.5f;  // exactly at the bound: no spring term
  harness.dof().dof_vel[0] = 0.5f;
  set_ball(harness, 0.6f, Eigen::Vector3f::UnitY());
  // DOF 2 is the joint's y component, as its velocities start at DOF 1.
  harness.dof().dof_vel[2] = 1.0f;  // ω along the axis
  std::vector<float> forces(4, 0.0f), accelerations(4, 0.0f);
  BuildJointPosLimitForces{}.build_explicit_forces(
      {harness.model, tarven_utils::mem::MEM_POOL(), harness.world, harness.pipeline_data, forces, accelerations});
  // hinge: −k·0 − c v = 1;   cone: (−k (0.6 − 0.4) − c · 1) along y = −18
  EXPECT_NEAR(forces[0], 1.0f, 1e-5f);
  EXPECT_NEAR(forces[1], 0.0f, 1e-5f);
  EXPECT_NEAR(forces[2], -18.0f, 1e-3f);
  EXPECT_NEAR(forces[3], 0.0f, 1e-5f);
}

// The row's coefficients are the rotation axis itself, placed on the joint's DOFs 1 to 3, so it
// constrains the angular velocity along that axis.
TEST(JointLimit, ConeRowAlongTheRotationAxis) {
  PluginHarness harness(limited_model(ConstraintForceModel::hard(0.0f, 0.5f)));
  const Eigen::Vector3f axis = Eigen::Vector3f(0.0f, 0.6f, 0.8f);
  set_ball(harness, 0.7f, axis);
  auto ctx = harness.build_ctx(kH);
  BuildJointPosLimitConstraints{}.build_constraints(ctx);
  ASSERT_EQ(harness.unilateral.row_count(), 1u);
  // The x component of the axis is below 1e-4 and dropped.
  EXPECT_THAT(harness.unilateral.col_indices, ElementsAre(2u, 3u));
  EXPECT_NEAR(harness.unilateral.values[0], 0.6f, 1e-5f);
  EXPECT_NEAR(harness.unilateral.values[1], 0.8f, 1e-5f);
  // Works out as 0.3 · 0.5 / 0.01 = 15.
  EXPECT_NEAR(harness.unilateral.params[0].bias, (0.7f - 0.4f) * 0.5f / kH, 1e-3f);
  // The impulse may only reduce the angle; a cone has no lower side.
  EXPECT_EQ(harness.unilateral.params[0].upper, 0.0f);
  EXPECT_TRUE(limit_states(harness).spherical_limit_states[0].active);
}

// q and −q are the same rotation, but reading the angle straight from −q would give 2π − 0.8, far
// outside a cone that 0.8 might satisfy. The axis is (1/3, 2/3, 2/3), so a velocity of 1 about x
// has an axial part of 1/3.
TEST(JointLimit, SphericalPoseIsTheSameForBothQuaternionSigns) {
  const Eigen::Quaternionf q(Eigen::AngleAxisf(0.8f, Eigen::Vector3f(1, 2, 2).normalized()));
  const std::vector<float> velocities = {0.0f, 1.0f, 0.0f, 0.0f};
  for (float sign : {1.0f, -1.0f}) {
    const std::vector<float> positions = {0.0f, sign * q.x(), sign * q.y(), sign * q.z(), sign * q.w()};
    const auto pose = get_spherical_pos_vel(positions, velocities, 1, 1);
    ASSERT_TRUE(pose.valid);
    EXPECT_NEAR(pose.angle, 0.8f, 1e-5f);
    EXPECT_NEAR(pose.axis.y(), 2.0f / 3.0f, 1e-5f);
    EXPECT_NEAR(pose.axial_velocity, 1.0f / 3.0f, 1e-5f);
  }
  const std::vector<float> identity = {0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
  // A zero rotation has no axis, so the pose is reported as invalid and callers must test that
  // before using it.
  EXPECT_FALSE(get_spherical_pos_vel(identity, velocities, 1, 1).valid);
}

TEST(JointLimit, SphericalJointAtTheIdentityHasNoRowAndNoForce) {
  for (const auto& force : {ConstraintForceModel::hard(0.0f, 0.5f), ConstraintForceModel::force_spring(10.0f, 0.0f)}) {
    PluginHarness harness(limited_model(force));
    harness.dof().dof_vel[1] = 3.0f;
    // Set beforehand to show that the build clears the flag even when it adds no row; a stale one
    // would claim an impulse belonging to another joint.
    limit_states(harness).spherical_limit_states[0].active = true;
    auto ctx = harness.build_ctx(kH);
    BuildJointPosLimitConstraints{}.build_constraints(ctx);
    std::vector<float> forces(4, 0.0f), accelerations(4, 0.0f);
    BuildJointPosLimitForces{}.build_explicit_forces(
        {harness.model, tarven_utils::mem::MEM_POOL(), harness.world, harness.pipeline_data, forces, accelerations});
    EXPECT_EQ(harness.unilateral.row_count(), 0u);
    EXPECT_FALSE(limit_states(harness).spherical_limit_states[0].active);
    EXPECT_EQ(forces, std::vector<float>(4, 0.0f));
  }
}

// Active states take rows in order, DOF states first and spherical ones after. An inactive state
// uses up no row and keeps its impulse, so DOF state 2 gets row 1. With the reversed storage, row
// 0 is read from the last element, −0.1.
TEST(JointLimit, SolvedImpulsesGoToTheActiveStatesInOrder) {
  PluginHarness harness(limited_model(ConstraintForceModel::hard(0.0f, 0.5f)));
  auto& states = limit_states(harness);
  // The states are written by hand, so no build has to run first; their flags alone decide which
  // rows they claim.
  states.dof_limit_states = {{1.0f, true}, {2.0f, false}, {3.0f, true}};
  states.spherical_limit_states = {{4.0f, true}};
  const std::vector<float> impulses = {-0.3f, -0.2f, -0.1f};  // rows 0, 1, 2 stored in reverse
  auto ctx = harness.solved_ctx(impulses);
  BuildJointPosLimitConstraints{}.post_constraint_solved(ctx);
  EXPECT_EQ(states.dof_limit_states[0].impulse, -0.1f);
  EXPECT_EQ(states.dof_limit_states[1].impulse, 2.0f);
  EXPECT_EQ(states.dof_limit_states[2].impulse, -0.2f);
  EXPECT_EQ(states.spherical_limit_states[0].impulse, -0.3f);
}

// Both plug-ins go by whether the model has limits that are switched on, not by the kind of limit
// force. The force plug-in is therefore active for hard limits too, and the choice between force
// and row is left to the build.
TEST(JointLimit, PlugInsSitOutAModelThatLimitsNoJoint) {
  Options disabled;
  disabled.disable_limit = true;
  const struct {
    const char* name;
    Model model;
    bool active;
  } cases[] = {
      {"unlimited hinge", scene_model(hinge_scene(pendulum_link()), Options{}), false},
      {"limited hinge and cone", limited_model(ConstraintForceModel::hard(0.0f, 0.5f)), true},
      {"spring-limited hinge and cone", limited_model(ConstraintForceModel::force_spring(10.0f, 0.0f)), true},
      {"limits switched off", limited_model(ConstraintForceModel::hard(0.0f, 0.5f), disabled), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BuildJointPosLimitConstraints{}.is_active(c.model), c.active) << c.name;
    EXPECT_EQ(BuildJointPosLimitForces{}.is_active(c.model), c.active) << c.name;
  }
}

TEST(JointLimit, DisabledLimitsAddNothingAndKeepTheirStates) {
  Options options;
  options.disable_limit = true;
  auto link = pendulum_link();
  link.upper = 0.1f;
  link.limit_force = ConstraintForceModel::hard(0.0f, 0.5f);
  SteppedWorld sim(scene_model(hinge_scene(link), options));
  // Far past the upper bound of 0.1, so an enabled limit would be violated here.
  sim.dof().dof_pos[0] = 1.0f;
  sim.world.try_get_mut<JointLimitData>()->dof_limit_states[0] = {0.7f, true};
  EXPECT_FALSE(BuildJointPosLimitConstraints{}.is_active(sim.model));
  EXPECT_FALSE(BuildJointPosLimitForces{}.is_active(sim.model));
  sim.step();
  // An active build would have rewritten the flag, so unchanged values show that neither the build
  // nor the pass after the solve touched the state during the step.
  const auto& state = sim.world.get<JointLimitData>().dof_limit_states[0];
  EXPECT_EQ(state.impulse, 0.7f);
  EXPECT_TRUE(state.active);
  using tarvensim_core::pipeline::constraints::ConstraintData;
  sim.with_scratch<ConstraintData>(
      [](const ConstraintData& data) { EXPECT_EQ(data.unilateral_buffer.row_count(), 0u); });
}

}  // namespace

}  // namespace joint_limit_test
