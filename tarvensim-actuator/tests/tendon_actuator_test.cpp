// Tendon actuators on compiled worlds: the force split over the tendon's joints by
// weight, the damper across articulations, the constraint rows and the build's
// refusals.

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "actuator_world.hpp"
#include "tarvensim_actuator/apparent/apparent_actuator_set.hpp"
#include "tarvensim_actuator/builtin/targets/tendon/tendon_actuator.hpp"
#include "tarvensim_actuator/low/model/low_actuator_model.hpp"
#include "tarvensim_core/pipeline/constraints/constraint_data.hpp"
#include "tarvensim_core/pipeline/explicit_force/explicit_force_data.hpp"
#include "tarvensim_core/pipeline/implicit_damping_force/implicit_damping_forces.hpp"
#include "tarvensim_tendon/low/model/tendon_model.hpp"

namespace tendon_actuator_test {

namespace {

using namespace actuator_world;
using tarvensim_actuator::builtin::targets::tendon::TendonActuatorConstraint;
using tarvensim_actuator::builtin::targets::tendon::TendonActuatorConstraintData;
using tarvensim_actuator::builtin::targets::tendon::TendonActuatorSpec;
using tarvensim_actuator::low::model::LowActuatorMutableParamsSet;
using tarvensim_core::pipeline::constraints::ConstraintData;
using tarvensim_core::pipeline::explicit_force::ExplicitForceData;

/// Two unit masses on x slides "ja" and "jb", each its own articulation, and tendon
/// "t" of length q_a − q_b (and "empty" without joints).
vsd::World two_slides(std::vector<act::Actuator> actuators, float timestep = 0.001f) {
  vsd::World world;
  // The bodies are listed a then b, so index 0 of the positions, speeds and forces belongs to "ja"
  // and index 1 to "jb".
  world.hierarchy.bodies = {body(mass_link("a", {joint(JointType::Slide, Eigen::Vector3f::UnitX(), "ja")})),
                            body(mass_link("b", {joint(JointType::Slide, Eigen::Vector3f::UnitX(), "jb")}))};
  vsd::tendon::JointTendon tendon;
  tendon.name = "t";
  tendon.joints = {{"ja", 1.0f}, {"jb", -1.0f}};
  vsd::tendon::JointTendon empty;
  empty.name = "empty";
  world.tendon_set.joint_tendons = {tendon, empty};
  world.simulate_option.timestep = timestep;
  // With gravity off, only the actuators can move the masses, so expected forces and speeds need
  // no weight term.
  world.simulate_option.gravity = std::array<float, 3>{0, 0, 0};
  world.actuators = std::move(actuators);
  return world;
}

// The force range comes before the control range in the parameters. Both have the same type, so
// swapping them compiles silently. Only the first gear entry is set.
act::Actuator on_tendon(act::ActuatorType type, std::string tendon = "t", float gear = 1.0f,
                        std::optional<Range> forcerange = std::nullopt, std::optional<Range> ctrlrange = std::nullopt) {
  act::Actuator a = actuator(std::move(type), act::TendonTarget{std::move(tendon)});
  a.gear[0] = gear;
  a.forcerange = forcerange;
  a.ctrlrange = ctrlrange;
  return a;
}

std::vector<float> explicit_forces(Sim& sim) {
  return sim.scratch<ExplicitForceData>([](const ExplicitForceData& d) { return d.forces; });
}

TEST(TendonActuator, SplitsItsForceOverTheJointsByWeight) {
  struct Case {
    act::Actuator actuator;
    float qa, qb, ctrl;
    std::vector<float> forces;
  };
  // In the servo case F is −4, and gear 2 with weights 1 and −1 turns it into −8 and 8. The gear
  // scales the applied force but not the measured length, unlike a joint servo, whose length is
  // gear times position. The tendon without joints still leaves one zero per degree of freedom.
  const Case cases[] = {
      // A motor force F = 3 with gear 2 on weights 1 and −1: 2F and −2F.
      {on_tendon(act::Motor{}, "t", 2), 0, 0, 3, {6, -6}},
      // The length term uses the plain length L = 0.3 − (−0.1): F = 10 · 0 − 10 · 0.4.
      {on_tendon(position(10, 0), "t", 2), 0.3f, -0.1f, 0, {-8, 8}},
      {on_tendon(act::Motor{}, "t", 1, Range{-1, 1}), 0, 0, 3, {1, -1}},
      {on_tendon(act::Motor{}, "empty"), 0, 0, 3, {0, 0}},
  };
  for (const Case& c : cases) {
    Sim sim(two_slides({c.actuator}));
    sim.dofs().dof_pos = {c.qa, c.qb};
    sim.set_ctrl(0, c.ctrl);
    sim.step();
    EXPECT_EQ(explicit_forces(sim), c.forces);
  }
}

TEST(TendonActuator, VelocityServoDrivesTheTendonAcrossTwoArticulations) {
  // kv (u − L̇) pulls the two masses apart until L̇ = v_a − v_b reaches u; the
  // damper couples both articulations, so they share one effective-mass group.
  constexpr float kKv = 20.0f;
  Sim sim(two_slides({on_tendon(act::Velocity{kKv})}));
  sim.set_ctrl(0, 0.8f);
  sim.step();
  // One row for two articulations shows that the damper is a single coupled row and not one per
  // joint.
  const auto rows = sim.scratch<tarvensim_core::pipeline::implicit_damping_force::ImplicitDampingForces>(
      [](const auto& d) { return d.row_count(); });
  EXPECT_EQ(rows, 1u);
  // With unit masses the tendon speed closes its gap to the control at a rate of 2 · kv = 40 per
  // second, so after the full second the remaining error is far below the tolerance.
  sim.step(999);
  EXPECT_NEAR(sim.v(0) - sim.v(1), 0.8f, 1e-4f);
  EXPECT_NEAR(sim.v(0) + sim.v(1), 0.0f, 1e-5f);  // equal and opposite pushes
}

// An empty tendon is accepted as long as the actuator has no force range: its damping of 5 simply
// produces no row. The refusal cases below show the same tendon failing once a constraint row is
// required.
TEST(TendonActuator, TendonWithoutJointsGetsNoDamper) {
  Sim sim(two_slides({on_tendon(act::Velocity{5}, "empty")}));
  sim.set_ctrl(0, 1.0f);
  sim.step();
  const auto rows = sim.scratch<tarvensim_core::pipeline::implicit_damping_force::ImplicitDampingForces>(
      [](const auto& d) { return d.row_count(); });
  EXPECT_EQ(rows, 0u);
  EXPECT_EQ(explicit_forces(sim), (std::vector<float>{0, 0}));
}

TEST(TendonActuator, ActivationReplacesTheControlEvenOutsideItsRange) {
  // An integrator with control 5 (range [−1, 1]): the second step's force is the
  // activation h · 5 of the first.
  Sim sim(two_slides({on_tendon(general(act::DynType::Integrator, 1.0f), "t", 1, std::nullopt, Range{-1, 1})}));
  sim.set_ctrl(0, 5.0f);
  sim.step(2);
  // The first step applies the initial activation of 0 and then integrates 0.001 · 5 = 0.005,
  // which the second step applies. Had the control been clamped to 1, the result would be 0.001.
  EXPECT_FLOAT_EQ(explicit_forces(sim)[0], 0.005f);
}

TEST(TendonActuator, TwoActuatorsOnOneTendon) {
  Sim sim(two_slides({on_tendon(act::Motor{}), on_tendon(act::Velocity{1})}));
  const auto& apparent = sim.model.store().get<tarvensim_actuator::apparent::ApparentActuatorSet>();
  ASSERT_EQ(apparent.actuators.size(), 2u);
  EXPECT_EQ(apparent.actuators[0].low_start, 0u);
  // The second actuator's low actuators begin where the first one's single entry ends, so
  // low_start is a running offset into the low list.
  EXPECT_EQ(apparent.actuators[1].low_start, 1u);
  const auto& low = sim.model.store().get<tarvensim_actuator::low::model::LowActuatorModel>();
  // Actuators on the same tendon share one target index instead of each getting its own.
  EXPECT_EQ(low.low_actuators[0].target_index, low.low_actuators[1].target_index);
}

TEST(TendonActuator, RefusedActuators) {
  struct Case {
    act::Actuator actuator;
    std::string message;
  };
  act::Actuator named = on_tendon(position(10, 1, act::DampingType::Dampratio));
  named.name = "arm";
  // Each case must fail at compile time with exactly this text. The last two have a valid servo,
  // but no joints or a gear of 0 leave the constraint row without any effect on a joint, so
  // pushing it fails.
  const Case cases[] = {
      {on_tendon(act::Motor{}, "nope"), "invalid tendon name"},
      {named, "Position actuator arm with dampratio cannot be attached to tendon t yet"},
      {on_tendon(position(10, 1, act::DampingType::Dampratio)),
       "Position actuator <unnamed> with dampratio cannot be attached to tendon t yet"},
      {on_tendon(act::Velocity{-1}), "velocity actuator damping must be non-negative and finite"},
      {on_tendon(act::Velocity{std::numeric_limits<float>::infinity()}),
       "velocity actuator damping must be non-negative and finite"},
      {on_tendon(position(10, 1), "empty", 1, Range{-1, 1}),
       "Failed to push tendon implicit actuator constraint (actuator #0)"},
      {on_tendon(position(10, 1), "t", 0, Range{-1, 1}),
       "Failed to push tendon implicit actuator constraint (actuator #0)"},
  };
  for (const Case& c : cases) EXPECT_EQ(compile_error(two_slides({c.actuator})), c.message);
  // Negative zero compares equal to zero, so it passes the non-negative check that refuses −1.
  EXPECT_TRUE(compile(two_slides({on_tendon(act::Velocity{-0.0f})})));

  // Without the tendon modules the tendon target cannot resolve tendon names.
  const Model bare = tarvensim_core::model::Model::default_model();
  const std::vector<act::Actuator> actuators{on_tendon(act::Motor{})};
  // The matched entries are indices into the actuator list passed beside them, here its only
  // element.
  const std::vector<std::uint64_t> matched{0};
  EXPECT_EQ(TendonActuatorSpec().build_low_actuators(matched, actuators, bare).error(),
            "BuiltinActuators: ApparentTendonModel not found for tendon actuator build");
}

// Both conditions have to hold: a tendon target with an adhesion type is refused, and so is a
// motor on a joint.
TEST(TendonActuator, OnlyTendonTargetsOfNonAdhesionTypesMatch) {
  TendonActuatorSpec spec;
  EXPECT_TRUE(spec.matches(on_tendon(act::Motor{})));
  EXPECT_FALSE(spec.matches(on_tendon(act::Adhesion{1})));
  EXPECT_FALSE(spec.matches(on_joint(act::Motor{})));
}

struct Row {
  float compliance, bias, lower, upper, warm_start;
  std::vector<float> jacobian;
};

// Copies every value out of the step's scratch data, so the result does not depend on the buffer
// afterwards. The parameters, starting impulses and coefficients are parallel and share the row
// index r.
std::vector<Row> rows(Sim& sim) {
  return sim.scratch<ConstraintData>([](const ConstraintData& d) {
    const auto& b = d.unilateral_buffer;
    std::vector<Row> out;
    for (std::uint64_t r = 0; r < b.row_count(); ++r) {
      const auto v = b.row_values(r);
      out.push_back({b.params[r].compliance, b.params[r].bias, b.params[r].lower, b.params[r].upper,
                     b.initial_impulses[r], std::vector<float>(v.begin(), v.end())});
    }
    return out;
  });
}

TEST(TendonActuatorConstraint, RowOfADampedServoWithAForceRange) {
  // Force range [−2, 3] with h = 0.01: impulse bounds −0.02 and 0.03;
  // R = 1 / (h d), b = (kp L − kp u) / d.
  Sim sim(two_slides({on_tendon(position(10, 4), "t", 2, Range{-2, 3})}, 0.01f));
  sim.dofs().dof_pos = {0.25f, 0.0f};
  sim.set_ctrl(0, 1.0f);
  sim.step();
  const auto built = rows(sim);
  ASSERT_EQ(built.size(), 1u);
  EXPECT_FLOAT_EQ(built[0].lower, -0.02f);
  EXPECT_FLOAT_EQ(built[0].upper, 0.03f);
  EXPECT_FLOAT_EQ(built[0].compliance, 1.0f / (0.01f * 4.0f));
  // The bias is (2.5 − 10) / 4 = −1.875. It uses the plain tendon length 0.25; the gear of 2 shows
  // up only in the jacobian, multiplied by the weights 1 and −1.
  EXPECT_FLOAT_EQ(built[0].bias, (10.0f * 0.25f - 10.0f * 1.0f) / 4.0f);
  EXPECT_EQ(built[0].jacobian, (std::vector<float>{2.0f, -2.0f}));
  // No step has been solved before this one, so there is no impulse to start from.
  EXPECT_EQ(built[0].warm_start, 0.0f);
}

TEST(TendonActuatorConstraint, SolvedImpulseWarmStartsTheNextStepWithinTheRange) {
  Sim sim(two_slides({on_tendon(position(50, 5), "t", 1, Range{-1, 1})}));
  sim.set_ctrl(0, 0.5f);
  float previous = 0.0f;
  for (int i = 0; i < 500; ++i) {
    sim.step();
    // The row built in this step must start from the impulse that the step before it stored in the
    // state. In the first pass that is 0.
    EXPECT_EQ(rows(sim).at(0).warm_start, previous) << "step " << i;
    previous = sim.state.get<TendonActuatorConstraintData>().impulses.at(0);
    // The force limit 1 over a step of 0.001 bounds the impulse by 0.001. The small relative
    // margin only absorbs float rounding.
    ASSERT_GE(previous, -0.001f * (1 + 1e-6f));
    ASSERT_LE(previous, 0.001f * (1 + 1e-6f));
  }
  // The saturated servo pulls with its whole range: L̈ = 2 · 1 / m at first.
  EXPECT_GT(sim.q(0) - sim.q(1), 0.2f);
}

TEST(TendonActuatorConstraint, DampingBelowTheFloorIsRaisedToIt) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  // NaN compares false with every number, so it is a separate case from a small value. Both must
  // end at the floor of 1e-6, because the row divides by the damping.
  for (const float damping : {5e-7f, kNaN}) {
    Sim sim(two_slides({on_tendon(position(10, 4), "t", 1, Range{-1, 1})}, 0.01f));
    // The world is compiled with damping 4 so that the actuator becomes a constraint row, and the
    // value is lowered only in the state. A tiny damping at compile time would give no row at all,
    // as the next test shows.
    sim.state.override_buf<LowActuatorMutableParamsSet>(sim.model).params.at(0).damping = damping;
    sim.step();
    EXPECT_FLOAT_EQ(rows(sim).at(0).compliance, 1.0f / (0.01f * 1e-6f));
  }
}

TEST(TendonActuatorConstraint, ActiveOnlyWithConstrainedTendonActuatorsAndTendons) {
  const TendonActuatorConstraint plugin;
  // A force range alone is not enough: with damping 1e-7 the actuator is not constrained, and no
  // impulse slot is reserved for it.
  Sim unconstrained(two_slides({on_tendon(position(10, 1e-7f), "t", 1, Range{-1, 1})}));
  EXPECT_FALSE(plugin.is_active(unconstrained.model));
  EXPECT_TRUE(unconstrained.state.get<TendonActuatorConstraintData>().impulses.empty());
  Sim constrained(two_slides({on_tendon(position(10, 1), "t", 1, Range{-1, 1})}));
  EXPECT_TRUE(plugin.is_active(constrained.model));
  EXPECT_EQ(constrained.state.get<TendonActuatorConstraintData>().impulses.size(), 1u);
  // The tendon model is removed from a clone, so the model inside the constrained Sim stays whole.
  // The actuators are still there, which shows that the plug-in checks for tendons separately.
  Model without_tendons = constrained.model.clone();
  without_tendons.store_mut().remove<tarvensim_tendon::low::model::TendonModel>();
  EXPECT_FALSE(plugin.is_active(without_tendons));
}

}  // namespace

}  // namespace tendon_actuator_test
