// Activation dynamics: one update by kind, and activations following their control
// on compiled worlds, early and late.

#include <cmath>

#include <gtest/gtest.h>

#include "actuator_world.hpp"
#include "tarvensim_actuator/low/activation/update_activation.hpp"

namespace {

using namespace actuator_world;
using tarvensim_actuator::low::activation::ActivationInput;
using tarvensim_actuator::low::activation::update_activation;
using tarvensim_actuator::low::data::ActivationState;

TEST(UpdateActivation, OneStepByKind) {
  struct Case {
    std::uint32_t kind;
    float act;
    float ctrl;
    std::optional<Range> actrange;
    float expected;
  };
  const Case cases[] = {
      {0, 0.3f, 1.0f, Range{0, 0.1f}, 0.3f},  // no dynamics: untouched, not even clamped
      {1, 0.0f, 1.0f, std::nullopt, 0.01f},
      {1, 0.01f, 1.0f, std::nullopt, 0.02f},
      {1, 0.01f, 1.0f, Range{0, 0.015f}, 0.015f},
      {1, 0.015f, 1.0f, Range{0, 0.015f}, 0.015f},
      {2, 0.0f, 1.0f, std::nullopt, 0.1f},
      {3, 0.0f, 1.0f, std::nullopt, 1.0f - std::exp(-0.1f)},
      {2, 0.5f, -1.0f, Range{-0.2f, 0.2f}, 0.2f},
  };
  for (const Case& c : cases) {
    ActivationState state{c.kind, c.act};
    ActivationInput input{c.actrange, 0.01f, c.ctrl, {0.1f}};
    update_activation(state, input);
    EXPECT_FLOAT_EQ(state.act, c.expected) << "kind " << c.kind;
    EXPECT_EQ(state.kind, c.kind);
  }
}

TEST(UpdateActivation, InvertedActivationRangeFaults) {
  ActivationState state{1, 0.0f};
  EXPECT_THROW(update_activation(state, {Range{1, 0}, 0.01f, 1.0f, {1.0f}}), tarven_utils::Fault);
}

TEST(Activation, FollowsTheControlOverSteps) {
  // τ = 0.05, h = 0.001, u = 2 (outside the control range [−1, 1]: the activation
  // follows the unclamped control):
  //   Filter       a_n = u (1 − (1 − h/τ)^n)
  //   FilterExact  a_n = u (1 − exp(−n h / τ))
  //   Integrator   a_n = n h u, up to its range
  constexpr float kTau = 0.05f;
  constexpr float kH = 0.001f;
  constexpr float kU = 2.0f;
  struct Case {
    act::DynType type;
    std::optional<Range> actrange;
    double (*expected)(int n);
  };
  const Case cases[] = {
      {act::DynType::Filter, std::nullopt, [](int n) -> double { return kU * (1.0 - std::pow(1.0 - kH / kTau, n)); }},
      {act::DynType::FilterExact, std::nullopt, [](int n) -> double { return kU * (1.0 - std::exp(-n * kH / kTau)); }},
      {act::DynType::Integrator, Range{-0.1f, 0.15f}, [](int n) -> double { return std::min(n * kH * kU, 0.15f); }},
  };
  for (const Case& c : cases) {
    vsd::World world = single_joint(JointType::Slide, Eigen::Vector3f::UnitX(), kH);
    world.actuators = {on_joint(general(c.type, kTau, false, c.actrange), std::nullopt, Range{-1, 1})};
    Sim sim(world);
    sim.set_ctrl(0, kU);
    for (int n = 1; n <= 200; ++n) {
      sim.step();
      ASSERT_NEAR(sim.data().activations.at(0).act, c.expected(n), 1e-4) << "step " << n;
    }
  }
}

TEST(Activation, EarlyActivationActsInTheSameStep) {
  // An integrator with gain 1 on a unit mass: early, the first step already pushes
  // with a = h u; late, the first step's force uses a = 0.
  constexpr float kH = 0.001f;
  for (bool early : {true, false}) {
    vsd::World world = single_joint(JointType::Slide, Eigen::Vector3f::UnitX(), kH);
    world.actuators = {on_joint(general(act::DynType::Integrator, 1.0f, early))};
    Sim sim(world);
    sim.set_ctrl(0, 1.0f);
    sim.step();
    EXPECT_FLOAT_EQ(sim.data().activations[0].act, kH);
    EXPECT_NEAR(sim.v(), early ? kH * kH : 0.0f, 1e-9f) << "early " << early;
  }
}

TEST(Activation, PositionServoWithTimeConstantFiltersItsTarget) {
  // The target is reached through FilterExact with the servo's time constant.
  vsd::World world = single_joint(JointType::Slide, Eigen::Vector3f::UnitX(), 0.001f);
  world.actuators = {on_joint(position(100, 20, act::DampingType::Kv, 0.2f))};
  Sim sim(world);
  sim.set_ctrl(0, 1.0f);
  EXPECT_EQ(sim.data().activations[0].kind, 3u);
  sim.step(200);
  EXPECT_NEAR(sim.data().activations[0].act, 1.0 - std::exp(-1.0), 1e-4);
  sim.step(3000);
  EXPECT_NEAR(sim.q(), 1.0f, 1e-3f);
}

}  // namespace
