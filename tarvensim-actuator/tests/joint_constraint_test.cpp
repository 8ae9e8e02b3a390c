// Joint actuators with a force range and damping, solved as bounded constraint rows.

#include <cmath>

#include <gtest/gtest.h>

#include "actuator_world.hpp"
#include "tarvensim_core/pipeline/constraints/constraint_data.hpp"

namespace {

using namespace actuator_world;
using tarvensim_core::pipeline::constraints::ConstraintData;

constexpr float kStep = 0.001f;
constexpr float kGravity = 9.81f;

/// A unit mass on a vertical slide under gravity, held by a position servo
/// (kp, damping) with force range [−limit, limit] at target 0.
Sim held_mass(float kp, float damping, float limit) {
  vsd::World world = single_joint(JointType::Slide, Eigen::Vector3f::UnitZ(), kStep, std::nullopt);
  world.actuators = {on_joint(position(kp, damping), Range{-limit, limit})};
  return Sim(world);
}

struct Row {
  float compliance, bias, lower, upper, warm_start;
  std::vector<float> jacobian;
};

/// The unilateral rows of the last step.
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

TEST(JointActuatorConstraint, RowCarriesTheDampedServoLaw) {
  // R = 1 / (h d), b = −(kp u − kp l) / d, bounds forcerange · h.
  Sim sim = held_mass(10, 2, 1);
  sim.dofs().dof_pos[0] = 0.3f;
  sim.set_ctrl(0, 0.5f);
  sim.step();
  const auto built = rows(sim);
  ASSERT_EQ(built.size(), 1u);
  EXPECT_FLOAT_EQ(built[0].compliance, 1.0f / (kStep * 2.0f));
  EXPECT_FLOAT_EQ(built[0].bias, -(10.0f * 0.5f - 10.0f * 0.3f) / 2.0f);
  EXPECT_FLOAT_EQ(built[0].lower, -kStep);
  EXPECT_FLOAT_EQ(built[0].upper, kStep);
  EXPECT_EQ(built[0].warm_start, 0.0f);
  EXPECT_EQ(built[0].jacobian, std::vector<float>{1.0f});
}

TEST(JointActuatorConstraint, ImpulseStaysInTheForceRangeAndWarmStartsTheNextStep) {
  struct Case {
    float limit;
    float final_impulse;  // at rest: the weight over one step; saturated: the limit
  };
  const Case cases[] = {{20.0f, kGravity * kStep}, {5.0f, 5.0f * kStep}};
  for (const Case& c : cases) {
    Sim sim = held_mass(100, 20, c.limit);
    float previous = 0.0f;
    for (int i = 0; i < 2000; ++i) {
      sim.step();
      EXPECT_EQ(rows(sim).at(0).warm_start, previous) << "step " << i;
      previous = sim.data().joint_constraint_impulses.at(0);
      ASSERT_GE(previous, -c.limit * kStep * (1 + 1e-6f));
      ASSERT_LE(previous, c.limit * kStep * (1 + 1e-6f));
    }
    EXPECT_NEAR(previous, c.final_impulse, 1e-6f);
  }
}

TEST(JointActuatorConstraint, StrongServoHoldsTheMassWhereSpringBalancesWeight) {
  // kp (u − z) = m g: the mass sags by g / kp below the target.
  Sim sim = held_mass(100, 20, 20);
  sim.step(3000);
  EXPECT_NEAR(sim.q(), -kGravity / 100.0f, 1e-4f);
  EXPECT_NEAR(sim.v(), 0.0f, 1e-4f);
}

TEST(JointActuatorConstraint, WeakServoCannotHoldTheMass) {
  // The whole actuator force, damping included, is bounded by 5: the mass falls
  // with g − 5.
  Sim sim = held_mass(100, 20, 5);
  sim.step(500);
  const float v0 = sim.v();
  sim.step(500);
  EXPECT_NEAR(sim.v() - v0, -(kGravity - 5.0f) * 0.5f, 1e-3f);
}

TEST(JointActuatorConstraint, SphericalRowHasThreeEntries) {
  vsd::World world = single_joint(JointType::Ball, Eigen::Vector3f::Zero(), kStep);
  act::Actuator a = on_joint(position(10, 2), Range{-1, 1});
  a.gear = {0.5f, -2.0f, 1.0f, 0, 0, 0};
  world.actuators = {a};
  Sim sim(world);
  sim.step();
  const auto built = rows(sim);
  ASSERT_EQ(built.size(), 1u);
  EXPECT_EQ(built[0].jacobian, (std::vector<float>{0.5f, -2.0f, 1.0f}));
}

TEST(JointActuatorConstraint, DampratioRowTakesItsDampingFromTheJointMass) {
  // d = sqrt(M kp / g²) · 2 ζ = sqrt(0.5 · 50) · 2 · 0.4 = 4.
  vsd::World world = single_joint(JointType::Revolute, Eigen::Vector3f::UnitZ(), kStep);
  world.actuators = {on_joint(position(50, 0.4f, act::DampingType::Dampratio), Range{-3, 3})};
  Sim sim(world);
  sim.step();
  EXPECT_FLOAT_EQ(rows(sim).at(0).compliance, 1.0f / (kStep * 4.0f));
}

TEST(JointActuatorConstraint, DisabledActuationBuildsNoRow) {
  Sim sim = held_mass(100, 20, 20);
  sim.model.store_mut().try_get_mut<tarvensim_actuator::low::model::LowActuatorModel>()->enabled = false;
  sim.step();
  EXPECT_TRUE(rows(sim).empty());
  EXPECT_NEAR(sim.v(), -kGravity * kStep, 1e-6f);
}

}  // namespace
