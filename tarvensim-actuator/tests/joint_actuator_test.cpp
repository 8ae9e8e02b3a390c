// Joint actuators on compiled worlds: explicit forces and dampers, the second-order
// response of position servos, velocity servos under load, motors, and the actuator
// length of every joint kind.

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "actuator_world.hpp"
#include "tarvensim_actuator/builtin/targets/joint/joint_actuator_math.hpp"
#include "tarvensim_core/pipeline/explicit_force/explicit_force_data.hpp"
#include "tarvensim_core/pipeline/implicit_damping_force/implicit_damping_forces.hpp"

namespace {

using namespace actuator_world;
using tarvensim_core::pipeline::explicit_force::ExplicitForceData;
using tarvensim_core::pipeline::implicit_damping_force::ImplicitDampingForces;

std::vector<float> explicit_forces(Sim& sim) {
  return sim.scratch<ExplicitForceData>([](const ExplicitForceData& d) { return d.forces; });
}

/// (damping value, coefficients) of every damper row of the last step.
std::vector<std::pair<float, std::vector<float>>> dampers(Sim& sim) {
  return sim.scratch<ImplicitDampingForces>([](const ImplicitDampingForces& d) {
    std::vector<std::pair<float, std::vector<float>>> rows;
    for (std::uint64_t r = 0; r < d.row_count(); ++r) {
      const auto c = d.row_coefficients(r);
      rows.emplace_back(d.damping[r], std::vector<float>(c.begin(), c.end()));
    }
    return rows;
  });
}

TEST(JointActuator, ForceAndDamperOfOneStep) {
  struct Case {
    act::ActuatorType type;
    float gear;
    float q;
    float ctrl;
    float moment;
    float force;
    std::vector<std::pair<float, std::vector<float>>> dampers;
  };
  const Case cases[] = {
      // f = kp·u − kp·(g·q), applied as f·g; the damping becomes a damper along g.
      {position(10, 2), 1, 0.3f, 0.5f, 0.5f, 2.0f, {{2.0f, {1.0f}}}},
      {position(10, 2), 2, 0.3f, 0.5f, 0.5f, -2.0f, {{2.0f, {2.0f}}}},
      // Critical damping of the joint mass 0.25 under kp = 100: sqrt(0.25 · 100) · 2 = 10.
      {position(100, 1, act::DampingType::Dampratio), 1, 0.0f, 0.0f, 0.25f, 0.0f, {{10.0f, {1.0f}}}},
      {act::Velocity{0.0f}, 1, 0.0f, 1.0f, 0.5f, 0.0f, {}},
      {act::Velocity{5e-7f}, 1, 0.0f, 1.0f, 0.5f, 5e-7f, {}},
      {act::Velocity{1e-6f}, 1, 0.0f, 1.0f, 0.5f, 1e-6f, {{1e-6f, {1.0f}}}},
  };
  for (const Case& c : cases) {
    vsd::World world = single_joint(JointType::Revolute, Eigen::Vector3f::UnitZ());
    world.hierarchy.bodies[0].link.inertial.diag_inertia = Eigen::Vector3f::Constant(c.moment);
    world.actuators = {on_joint(c.type, std::nullopt, std::nullopt, c.gear)};
    Sim sim(world);
    sim.dofs().dof_pos[0] = c.q;
    sim.set_ctrl(0, c.ctrl);
    sim.step();
    const auto forces = explicit_forces(sim);
    ASSERT_EQ(forces.size(), 1u);
    EXPECT_NEAR(forces[0], c.force, 1e-5f);
    const auto rows = dampers(sim);
    ASSERT_EQ(rows.size(), c.dampers.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
      EXPECT_NEAR(rows[r].first, c.dampers[r].first, 1e-5f * c.dampers[r].first);
      EXPECT_EQ(rows[r].second, c.dampers[r].second);
    }
  }
}

TEST(JointActuator, MotorAppliesGearTimesTheClampedControl) {
  struct Case {
    float gear;
    float ctrl;
    std::optional<Range> ctrlrange;
    std::optional<Range> forcerange;
    float dof_force;
  };
  const Case cases[] = {
      {1, 3, std::nullopt, Range{-1, 1}, 1},
      {2, 3, std::nullopt, std::nullopt, 6},
      {2, 3, Range{-0.5f, 0.5f}, std::nullopt, 1},
      // u = −2 (control range), f = −2 → −1.5 (force range), times gear −1.
      {-1, -5, Range{-2, 2}, Range{-1.5f, 1}, 1.5f},
  };
  constexpr int kSteps = 50;
  constexpr float kStep = 0.001f;
  for (const Case& c : cases) {
    vsd::World world = single_joint(JointType::Slide, Eigen::Vector3f::UnitX(), kStep);
    world.actuators = {on_joint(act::Motor{}, c.forcerange, c.ctrlrange, c.gear)};
    Sim sim(world);
    sim.set_ctrl(0, c.ctrl);
    sim.step(kSteps);
    EXPECT_FLOAT_EQ(explicit_forces(sim)[0], c.dof_force);
    // A unit mass under a constant force: v = F · t.
    EXPECT_NEAR(sim.v(), c.dof_force * kSteps * kStep, 1e-5f * std::abs(c.dof_force));
  }
}

/// θ(t) of I θ'' = kp (u − θ) − c θ' from rest at 0 (underdamped).
double servo_response(double kp, double c, double inertia, double u, double t) {
  const double w0 = std::sqrt(kp / inertia);
  const double zeta = c / (2.0 * std::sqrt(kp * inertia));
  const double wd = w0 * std::sqrt(1.0 - zeta * zeta);
  return u - u * std::exp(-zeta * w0 * t) * (std::cos(wd * t) + zeta * w0 / wd * std::sin(wd * t));
}

TEST(JointActuator, PositionServoHasTheSecondOrderResponse) {
  constexpr float kInertia = 0.5f;
  constexpr float kKp = 20.0f;
  struct Case {
    act::DampingType kind;
    float damping;
    double coefficient;  // the damping coefficient the servo must have
  };
  const Case cases[] = {
      {act::DampingType::Kv, 2.0f, 2.0},
      {act::DampingType::Dampratio, 0.3f, 0.3 * 2.0 * std::sqrt(kKp * kInertia)},
  };
  for (const Case& c : cases) {
    vsd::World world = single_joint(JointType::Revolute, Eigen::Vector3f::UnitZ(), 0.0005f);
    world.hierarchy.bodies[0].link.inertial.diag_inertia = Eigen::Vector3f::Constant(kInertia);
    world.actuators = {on_joint(position(kKp, c.damping, c.kind))};
    Sim sim(world);
    sim.set_ctrl(0, 1.0f);
    double overshoot = 0.0;
    for (int ms = 50; ms <= 3000; ms += 50) {
      sim.step(100);
      const double t = ms * 1e-3;
      EXPECT_NEAR(sim.q(), servo_response(kKp, c.coefficient, kInertia, 1.0, t), 5e-3) << "t = " << t;
      overshoot = std::max(overshoot, static_cast<double>(sim.q()) - 1.0);
    }
    // Underdamped: it overshoots by exp(−ζπ / sqrt(1 − ζ²)).
    const double zeta = c.coefficient / (2.0 * std::sqrt(kKp * kInertia));
    EXPECT_NEAR(overshoot, std::exp(-zeta * std::numbers::pi / std::sqrt(1.0 - zeta * zeta)), 0.02);
  }
}

TEST(JointActuator, VelocityServoHoldsItsSpeedAgainstGravity) {
  // m v' = kv (u − v) − m g settles at v = u − m g / kv.
  constexpr float kKv = 50.0f;
  constexpr float kSpeed = 0.5f;
  vsd::World world = single_joint(JointType::Slide, Eigen::Vector3f::UnitZ(), 0.001f, std::nullopt);
  world.actuators = {on_joint(act::Velocity{kKv})};
  Sim sim(world);
  sim.set_ctrl(0, kSpeed);
  sim.step(1000);
  const float expected = kSpeed - 9.81f / kKv;
  EXPECT_NEAR(sim.v(), expected, 1e-4f);
  const float start = sim.q();
  sim.step(500);
  EXPECT_NEAR(sim.v(), expected, 1e-4f);
  EXPECT_NEAR(sim.q() - start, expected * 0.5f, 1e-4f);
}

TEST(JointActuator, ActuatorLengthOfEveryJointKind) {
  using tarvensim_core::model::joint::LowJoint;
  using tarvensim_core::model::joint::LowJointKind;
  const float s = std::sin(0.3f), c = std::cos(0.3f);
  struct Case {
    LowJointKind kind;
    std::vector<float> q;
    std::array<float, 3> gear;
    float length;
  };
  const Case cases[] = {
      {LowJointKind::Hinge, {0.3f}, {2, 0, 0}, 0.6f},
      {LowJointKind::Slide, {-1.5f}, {1, 9, 9}, -1.5f},
      {LowJointKind::Translation, {1, 2, 3}, {1, 0.5f, -1}, -1.0f},
      {LowJointKind::Spherical, {0, 0, 0, 1}, {1, 1, 1}, 0.0f},
      // A rotation of 0.6 about z, and the same rotation as the negated quaternion.
      {LowJointKind::Spherical, {0, 0, s, c}, {0, 0, 2}, 1.2f},
      {LowJointKind::Spherical, {0, 0, -s, -c}, {0, 0, 2}, 1.2f},
      {LowJointKind::Spherical, {s, 0, 0, c}, {1, 5, 5}, 0.6f},
  };
  for (const Case& k : cases) {
    LowJoint joint;
    joint.kind = k.kind;
    joint.dof_pos_start = 1;
    std::vector<float> q{7.0f};
    q.insert(q.end(), k.q.begin(), k.q.end());
    EXPECT_NEAR(tarvensim_actuator::builtin::targets::joint::actuator_length(joint, q, k.gear), k.length, 1e-6f);
  }
}

TEST(JointActuator, SphericalServoTurnsTheBallTowardsItsTarget) {
  // A position servo about the ball's z axis with gear (0, 0, 1): the rotation
  // vector's z component follows the control like a hinge angle.
  vsd::World world = single_joint(JointType::Ball, Eigen::Vector3f::Zero(), 0.001f);
  act::Actuator a = on_joint(position(20, 4));
  a.gear = {0, 0, 1, 0, 0, 0};
  world.actuators = {a};
  Sim sim(world);
  sim.set_ctrl(0, 0.4f);
  sim.step(3000);
  const float angle = 2.0f * std::atan2(sim.q(2), sim.q(3));
  EXPECT_NEAR(angle, 0.4f, 1e-3f);
  EXPECT_NEAR(sim.q(0), 0.0f, 1e-6f);
  EXPECT_NEAR(sim.q(1), 0.0f, 1e-6f);
}

}  // namespace
