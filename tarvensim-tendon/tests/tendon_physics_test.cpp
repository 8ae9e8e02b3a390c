// Tendons acting on compiled worlds: springs against the closed-form
// oscillation, implicit dampers against exponential decay, limits, dead bands
// and friction loss against the weight they hold.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tarven_utils/mem/mem_pool.hpp"
#include "tarvensim_core/pipeline/constraints/island/constraint_island_hierarchy.hpp"
#include "tarvensim_tendon/low/data/tendon_data.hpp"
#include "tendon_world.hpp"

namespace {

using namespace tendon_world;

constexpr float kG = 9.81f;

/// Tendon length Σ w·q of the given (dof, weight) pairs.
float length_of(Sim& sim, const std::vector<std::pair<std::size_t, float>>& terms) {
  float length = 0.0f;
  for (const auto& [dof, w] : terms) length += w * sim.dof().dof_pos[dof];
  return length;
}

const tarvensim_tendon::low::data::TendonConstraintData& rows_of(Sim& sim) {
  return tarvensim_core::query::query<const tarvensim_tendon::low::data::TendonConstraintData&>(sim.state);
}

TEST(TendonPhysics, KinematicsAreWeightedSumsOfJointCoordinates) {
  Sim sim(
      world_of({slider("p"), slider("q", Eigen::Vector3f::UnitY(), {1, 0, 0})}, {tendon({{"q", -1.0f}, {"p", 1.0f}})}));
  sim.dof().dof_pos = {0.3f, 0.1f};
  sim.dof().dof_vel = {0.5f, -0.25f};
  sim.step();  // lengths are taken before the step integrates the positions
  const auto& kinematics =
      tarvensim_core::query::query<const tarvensim_tendon::low::data::TendonKinematics&>(sim.state);
  EXPECT_FLOAT_EQ(kinematics.lengths[0], 0.3f - 0.1f);
  EXPECT_FLOAT_EQ(kinematics.velocities[0], 0.5f + 0.25f);
}

struct IslandCase {
  std::string label;
  std::vector<JointTendon> tendons;
  bool disable_limit;
  std::size_t islands;
  std::size_t groups;
};

// Two sliders, each its own articulation: limit and friction tendons join their
// islands (a limit even while it pushes no row), a damper also their mass groups.
TEST(TendonPhysics, TendonsJoinTheIslandsOfTheirDegreesOfFreedom) {
  JointTendon limited = tendon({{"s0", 1.0f}, {"s1", 1.0f}});
  limited.limit = vsd::physics::Range{-1.0f, 1.0f};
  JointTendon friction = tendon({{"s0", 1.0f}, {"s1", 1.0f}});
  friction.frictionloss = 0.1f;
  JointTendon damper = tendon({{"s0", 1.0f}, {"s1", 1.0f}});
  damper.spring = vsd::force::StiffnessDamping{0.0f, 1.0f};
  const std::vector<IslandCase> cases{
      {"no tendon", {}, false, 2, 2},
      {"limit inside its window", {limited}, false, 1, 2},
      {"limit switched off", {limited}, true, 2, 2},
      {"friction loss", {friction}, false, 1, 2},
      {"damper", {damper}, false, 1, 1},
  };
  for (const IslandCase& c : cases) {
    SCOPED_TRACE(c.label);
    Sim sim(world_of({slider("s0"), slider("s1", Eigen::Vector3f::UnitY(), {1, 0, 0})}, c.tendons));
    sim.options().disable_limit = c.disable_limit;
    sim.step();
    auto scratch = tarvensim_core::data::PipelineData::take(tarven_utils::mem::MEM_POOL(), sim.model);
    const auto& hierarchy =
        scratch->data.get<tarvensim_core::pipeline::constraints::island::ConstraintIslandHierarchy>();
    EXPECT_EQ(hierarchy.islands.size(), c.islands);
    EXPECT_EQ(hierarchy.groups.size(), c.groups);
  }
}

struct SpringCase {
  std::string label;
  std::vector<std::pair<std::string, float>> nodes;  // sliders along x, y of 1 kg each
  std::vector<float> q0;
  float k;
  vsd::tendon::SpringLengthType rest;
  float rest_length;
};

// L(t) = L* + (L0 − L*)·cos(ω t) with ω² = k Σ wᵢ²/mᵢ.
TEST(TendonPhysics, SpringOscillatesAboutItsRestLength) {
  const std::vector<SpringCase> cases{
      {"automatic rest length", {{"s0", 1.0f}}, {0.5f, 0.0f}, 100.0f, vsd::tendon::Automatic{}, 0.0f},
      {"fixed rest length, weight 2", {{"s0", 2.0f}}, {0.4f, 0.0f}, 25.0f, vsd::tendon::Fixed{0.3f}, 0.3f},
      {"negative weight", {{"s0", -1.0f}}, {0.1f, 0.0f}, 100.0f, vsd::tendon::Fixed{0.2f}, 0.2f},
      {"two sliders, q0 − q1", {{"s0", 1.0f}, {"s1", -1.0f}}, {0.2f, -0.2f}, 50.0f, vsd::tendon::Fixed{0.1f}, 0.1f},
  };
  for (const SpringCase& c : cases) {
    SCOPED_TRACE(c.label);
    JointTendon t = tendon(c.nodes);
    t.spring = vsd::force::StiffnessDamping{c.k, 0.0f};
    t.spring_length = c.rest;
    Sim sim(world_of({slider("s0"), slider("s1", Eigen::Vector3f::UnitY(), {1, 0, 0})}, {t}));
    sim.dof().dof_pos = c.q0;
    std::vector<std::pair<std::size_t, float>> terms;
    float sum_w2 = 0.0f;
    for (const auto& [joint, w] : c.nodes) {
      terms.push_back({joint == "s0" ? 0u : 1u, w});
      sum_w2 += w * w;
    }
    const double omega = std::sqrt(c.k * sum_w2);
    const double l0 = length_of(sim, terms);
    const double h = sim.timestep();
    for (int n = 1; n <= 1500; ++n) {
      sim.step();
      if (n % 100 != 0) continue;
      const double expected = c.rest_length + (l0 - c.rest_length) * std::cos(omega * n * h);
      ASSERT_NEAR(length_of(sim, terms), expected, 0.01 * std::abs(l0 - c.rest_length)) << "step " << n;
    }
  }
}

// With k = 0 and damping d the tendon velocity decays as exp(−d Σw²/m · t).
TEST(TendonPhysics, DamperOnlyTendonDecaysExponentially) {
  for (const float w : {1.0f, 2.0f}) {
    SCOPED_TRACE(w);
    const float d = 2.0f / (w * w);
    JointTendon t = tendon({{"s0", w}});
    t.spring = vsd::force::StiffnessDamping{0.0f, d};
    t.spring_length = vsd::tendon::Fixed{0.3f};
    Sim sim(world_of({slider("s0")}, {t}));
    sim.dof().dof_vel = {1.0f};
    sim.step(1000);
    EXPECT_NEAR(sim.dof().dof_vel[0], std::exp(-2.0), 0.005 * std::exp(-2.0));
  }
}

/// A 1 kg slider on a vertical axis under gravity.
vsd::World vertical(std::vector<JointTendon> tendons) {
  return world_of({slider("z", Eigen::Vector3f::UnitZ())}, std::move(tendons));
}

struct LimitCase {
  std::string label;
  float weight;
  float lower, upper;
  float impulse_sign;  // pushing up against gravity: +λ on the lower bound, −λ on the upper
};

// Gravity pulls the slider down; the tendon limit stops it at q = −0.2, the row
// carrying the weight: |λ| = m g h.
TEST(TendonPhysics, LimitRowHoldsTheWeight) {
  const std::vector<LimitCase> cases{
      {"lower bound of L = q", 1.0f, -0.2f, 1.0f, 1.0f},
      {"upper bound of L = −q", -1.0f, -1.0f, 0.2f, -1.0f},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.label);
    JointTendon t = tendon({{"z", c.weight}});
    t.limit = vsd::physics::Range{c.lower, c.upper};
    Sim sim(vertical({t}));
    float lowest = 0.0f;
    for (int n = 0; n < 2000; ++n) {
      sim.step();
      lowest = std::min(lowest, sim.dof().dof_pos[0]);
    }
    // Falling 0.2 m onto the soft limit (2 m/s at impact) it overshoots a little.
    EXPECT_GT(lowest, -0.2f - 0.02f);
    EXPECT_NEAR(sim.dof().dof_pos[0], -0.2f, 0.005f);
    EXPECT_NEAR(sim.dof().dof_vel[0], 0.0f, 1e-3f);
    const auto& slot = rows_of(sim).limit_rows[0];
    EXPECT_TRUE(slot.pushed);
    EXPECT_NEAR(slot.lambda, c.impulse_sign * kG * sim.timestep(), 0.01 * kG * sim.timestep());
  }
}

TEST(TendonPhysics, InsideItsLimitsATendonPushesNoRow) {
  JointTendon t = tendon({{"s0", 1.0f}});
  t.limit = vsd::physics::Range{-0.2f, 0.2f};
  Sim sim(world_of({slider("s0")}, {t}));
  sim.dof().dof_vel = {0.1f};
  sim.step(100);
  EXPECT_FALSE(rows_of(sim).limit_rows[0].pushed);
  EXPECT_NEAR(sim.dof().dof_vel[0], 0.1f, 1e-6f);
}

/// A tendon that only damps the slider (d = 20), so that explicit springs settle.
JointTendon damping_tendon() {
  JointTendon t = tendon({{"z", 1.0f}});
  t.spring = vsd::force::StiffnessDamping{0.0f, 20.0f};
  return t;
}

struct BandCase {
  std::string label;
  std::vector<JointTendon> tendons;
};

// A window [−0.2, 1] of stiffness k = 500, as an explicit penalty spring or as
// a spring row, settles where k·(−0.2 − q) = m g.
TEST(TendonPhysics, DeadBandAndPenaltyLimitSettleWhereTheSpringCarriesTheWeight) {
  constexpr float k = 500.0f;
  JointTendon limit = tendon({{"z", 1.0f}});
  limit.limit = vsd::physics::Range{-0.2f, 1.0f};
  limit.limit_force.spring = {k, 0.0f};
  limit.limit_force.impedance = {0.0f, 0.0f, 0.01f, 0.5f, 2.0f};
  auto band = [](float d) {
    JointTendon t = tendon({{"z", 1.0f}});
    t.spring = vsd::force::StiffnessDamping{k, d};
    t.spring_length = vsd::tendon::RestRange{{-0.2f, 1.0f}};
    return t;
  };
  const std::vector<BandCase> cases{
      {"degenerate limit", {limit, damping_tendon()}},
      {"undamped dead band", {band(0.0f), damping_tendon()}},
      {"damped dead band row", {band(20.0f)}},
  };
  for (const BandCase& c : cases) {
    SCOPED_TRACE(c.label);
    Sim sim(vertical(c.tendons));
    sim.dof().dof_pos = {0.5f};  // inside the band: free fall first
    sim.step(4000);
    EXPECT_NEAR(sim.dof().dof_pos[0], -0.2f - kG / k, 2e-4f);
    EXPECT_NEAR(sim.dof().dof_vel[0], 0.0f, 1e-3f);
  }
}

TEST(TendonPhysics, InsideTheDeadBandTheSliderCoasts) {
  JointTendon t = tendon({{"s0", 1.0f}});
  t.spring = vsd::force::StiffnessDamping{500.0f, 0.0f};
  t.spring_length = vsd::tendon::RestRange{{-0.2f, 0.2f}};
  Sim sim(world_of({slider("s0")}, {t}));
  sim.dof().dof_pos = {0.3f};
  // Pushed back from 0.3 to 0.2, it crosses the band at the speed of the
  // released spring energy, ½ k 0.1² = ½ m v².
  const float crossing = 0.1f * std::sqrt(500.0f);
  bool crossed = false;
  for (int n = 0; n < 400; ++n) {
    sim.step();
    const float q = sim.dof().dof_pos[0];
    if (q < 0.15f && q > -0.15f) {
      crossed = true;
      ASSERT_NEAR(sim.dof().dof_vel[0], -crossing, 0.01f * crossing) << "step " << n;
    }
  }
  EXPECT_TRUE(crossed);
}

// With limits disabled the penalty window is gone and the plain spring alone
// holds the slider: k_s (0 − q) = m g; with limits on both springs share it.
TEST(TendonPhysics, DisabledLimitsLeaveTheRestSpringActing) {
  JointTendon spring = tendon({{"z", 1.0f}});
  spring.spring = vsd::force::StiffnessDamping{500.0f, 20.0f};
  spring.spring_length = vsd::tendon::Fixed{0.0f};
  JointTendon window = tendon({{"z", 1.0f}});
  window.limit = vsd::physics::Range{-0.001f, 1.0f};
  window.limit_force.spring = {5000.0f, 0.0f};
  window.limit_force.impedance = {0.0f, 0.0f, 0.01f, 0.5f, 2.0f};
  for (const bool disabled : {false, true}) {
    SCOPED_TRACE(disabled);
    Sim sim(vertical({spring, window}));
    sim.options().disable_limit = disabled;
    sim.step(3000);
    // 500 (0 − q) + 5000 (−0.001 − q) = m g while the window acts.
    const float expected = disabled ? -kG / 500.0f : -(kG + 5.0f) / 5500.0f;
    EXPECT_NEAR(sim.dof().dof_pos[0], expected, 1e-4f);
  }
}

struct FrictionCase {
  std::string label;
  float frictionloss;  // in units of the weight m g
  float acceleration;  // expected, along the slide
};

// Dry friction F: the row's impulse is bounded by ±F h, so a weight above F
// slides with a = g − F/m and one below it stays.
TEST(TendonPhysics, FrictionLossHoldsUpToItsBound) {
  const std::vector<FrictionCase> cases{
      {"friction above the weight", 2.0f, 0.0f},
      {"friction half the weight", 0.5f, -0.5f * kG},
  };
  for (const FrictionCase& c : cases) {
    SCOPED_TRACE(c.label);
    JointTendon t = tendon({{"z", 1.0f}});
    t.frictionloss = c.frictionloss * kG;
    t.friction_damping = {0.0f, 0.0f};
    Sim sim(vertical({t}));
    sim.step(500);
    const float time = 500 * sim.timestep();
    EXPECT_NEAR(sim.dof().dof_vel[0], c.acceleration * time, 0.01f * kG * time);
    const auto& slot = rows_of(sim).frictionloss_rows[0];
    EXPECT_TRUE(slot.pushed);
    EXPECT_LE(std::abs(slot.lambda), t.frictionloss * sim.timestep() * (1.0f + 1e-5f));
  }
}

}  // namespace
