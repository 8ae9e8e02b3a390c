#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "step_fixtures.hpp"
#include "tarvensim_core/algorithm/impulse_method/islanded/island_solve_result.hpp"
#include "tarvensim_core/pipeline/constraints/constraint_data.hpp"
#include "tarvensim_core/pipeline/constraints/island/constraint_island_hierarchy.hpp"

namespace {

using namespace step_fixtures;

class StepPhysics : public ::testing::TestWithParam<SolverCase> {
protected:
  ScopedBackend backend_{GetParam().backend};
};

INSTANTIATE_TEST_SUITE_P(AllSolvers, StepPhysics, ::testing::ValuesIn(kSolverCases),
                         [](const auto& info) { return case_name(info.param); });

TEST_P(StepPhysics, FreeFallIsSemiImplicitEuler) {
  constexpr float h = 0.01f;
  SteppedWorld sim(scene_model(free_body_scene(), options_for(GetParam(), h)));
  const float z0 = 3.0f;
  sim.dof().dof_pos[2] = z0;
  sim.step(100);
  // v_n = −g n h;  z_n = z₀ − g h² Σ_{k ≤ n} k = z₀ − g h² · 5050
  EXPECT_NEAR(sim.dof().dof_vel[2], -kGravity, 1e-4f);
  EXPECT_NEAR(sim.dof().dof_pos[2], z0 - kGravity * h * h * 5050.0f, 1e-4f);
  EXPECT_EQ(sim.dof().dof_vel[0], 0.0f);
  EXPECT_EQ(sim.dof().dof_vel[1], 0.0f);
  EXPECT_NEAR(sim.dof().dof_acc[2], -kGravity, 1e-3f);
}

/// E = ½ m l² v² + m g l (1 − sin q): kinetic energy plus the height above the
/// lowest point (q = π/2) of a pendulum_link(0, m, l).
float pendulum_energy(float q, float v, float m = 1.0f, float l = 1.0f) {
  return 0.5f * m * l * l * v * v + m * kGravity * l * (1.0f - std::sin(q));
}

TEST_P(StepPhysics, UndampedPendulumKeepsItsEnergy) {
  constexpr float h = 0.001f;
  SteppedWorld sim(scene_model(hinge_scene(pendulum_link()), options_for(GetParam(), h)));
  const float e0 = pendulum_energy(0.0f, 0.0f);
  float largest_drift = 0.0f;
  float lowest_q = 0.0f;
  for (int n = 0; n < 10000; ++n) {
    sim.step();
    const float e = pendulum_energy(sim.dof().dof_pos[0], sim.dof().dof_vel[0]);
    largest_drift = std::max(largest_drift, std::fabs(e - e0));
    lowest_q = std::max(lowest_q, sim.dof().dof_pos[0]);
  }
  EXPECT_LT(largest_drift, 0.01f * e0);
  EXPECT_GT(lowest_q, 3.0f);  // it swung through the bottom to the other side
}

TEST_P(StepPhysics, JointDampingDecaysAtTheImplicitRate) {
  constexpr float h = 0.01f;
  constexpr float d = 4.0f;
  auto absolute = pendulum_link(0, 2.0f, 0.5f);  // I = m l² = 0.5
  absolute.spring_mode = tarvensim_core::model::scene_builder::SpringMode::Absolute;
  absolute.spring_b = d;
  auto relative = pendulum_link(0, 2.0f, 0.5f);
  relative.spring_mode = tarvensim_core::model::scene_builder::SpringMode::MassRelative;
  relative.spring_b = d;
  Options options = options_for(GetParam(), h);
  options.disable_gravity = true;
  SteppedWorld sim(scene_model(hinge_scene(absolute, relative), options));
  sim.dof().dof_vel = {1.0f, 1.0f};
  for (int n = 0; n < 20; ++n) {
    const float v_absolute = sim.dof().dof_vel[0];
    const float v_relative = sim.dof().dof_vel[1];
    sim.step();
    // (I + h d) v⁺ = I v     and     (1 + h d) v⁺ = v
    EXPECT_NEAR(sim.dof().dof_vel[0], v_absolute * 0.5f / (0.5f + h * d), 1e-6f) << "step " << n;
    EXPECT_NEAR(sim.dof().dof_vel[1], v_relative / (1.0f + h * d), 1e-6f) << "step " << n;
  }
}

TEST_P(StepPhysics, HardHingeLimitHoldsAPendulumReleasedBeyondIt) {
  constexpr float h = 0.005f;
  struct Case {
    bool limited;
    float erp;
    float final_low, final_high;  // q after 1 s
    float largest;                // q never exceeds it
  };
  // Released at rest at 0.5, beyond the upper bound 0.3, gravity pulling further
  // out. Unlimited it falls through the bottom. A hard row is made only while the
  // joint keeps moving out (v ≥ 0), so without error reduction the limit holds it
  // where it is, up to the creep of steps whose solved v came out a rounding error
  // below 0 (no row, one step of gravity); with error reduction it is pushed back
  // to the bound.
  for (const Case& c : {Case{false, 0.0f, 1.0f, 2.7f, 2.7f}, Case{true, 0.0f, 0.49f, 0.53f, 0.53f},
                        Case{true, 0.2f, 0.298f, 0.302f, 0.5f}}) {
    auto link = pendulum_link();
    if (c.limited) {
      link.lower = -1.0f;
      link.upper = 0.3f;
      link.limit_force = tarvensim_core::model::constraint::ConstraintForceModel::hard(0.0f, c.erp);
    }
    SteppedWorld sim(scene_model(hinge_scene(link), options_for(GetParam(), h)));
    sim.dof().dof_pos = {0.5f};
    float largest_q = 0.0f;
    for (int n = 0; n < 200; ++n) {
      sim.step();
      largest_q = std::max(largest_q, sim.dof().dof_pos[0]);
    }
    EXPECT_GE(sim.dof().dof_pos[0], c.final_low) << "limited " << c.limited << ", erp " << c.erp;
    EXPECT_LE(sim.dof().dof_pos[0], c.final_high) << "limited " << c.limited << ", erp " << c.erp;
    EXPECT_LE(largest_q, c.largest) << "limited " << c.limited << ", erp " << c.erp;
  }
}

TEST_P(StepPhysics, FrictionLossHoldsBelowItsBoundAndSlidesAbove) {
  constexpr float h = 0.01f;
  constexpr float friction_loss = 2.0f;
  struct Case {
    float torque;
    float velocity_after_100;
  };
  // I = 1: v after n steps = n h (τ − F) once τ > F, else 0.
  for (const Case& c : {Case{1.5f, 0.0f}, Case{-1.9f, 0.0f}, Case{3.0f, 1.0f}, Case{-2.5f, -0.5f}}) {
    auto link = pendulum_link();
    link.friction_loss = friction_loss;
    Options options = options_for(GetParam(), h);
    options.disable_gravity = true;
    SteppedWorld sim(scene_model(hinge_scene(link), options));
    for (int n = 0; n < 100; ++n) {
      sim.dynamics().applied_dof_forces = {c.torque};
      sim.step();
    }
    EXPECT_NEAR(sim.dof().dof_vel[0], c.velocity_after_100, 1e-4f) << "torque " << c.torque;
    if (c.velocity_after_100 == 0.0f) {
      EXPECT_NEAR(sim.dof().dof_pos[0], 0.0f, 1e-5f) << "torque " << c.torque;
    }
  }
}

/// `chains` chains of `links` hinges about y, one metre apart, each with
/// friction loss (one row per DOF) and a limit, so every chain is one island
/// of `links` rows over `links` DOFs.
LowPhySceneBuilder chain_scene(int chains, int links) {
  LowPhySceneBuilder builder{Options{}};
  for (int c = 0; c < chains; ++c) {
    std::uint64_t parent = 0;
    for (int k = 0; k < links; ++k) {
      auto link = pendulum_link(parent, 1.0f + 0.1f * k, 1.0f);
      if (k > 0) link.joint_frame = low_scene_fixtures::offset_frame({1, 0, 0});
      link.friction_loss = 0.05f;
      link.lower = -0.4f;
      link.upper = 0.4f;
      link.limit_force = tarvensim_core::model::constraint::ConstraintForceModel::hard(0.0f, 0.1f);
      parent = builder.add_link(link);
    }
  }
  return finished(std::move(builder));
}

/// A world of `chains` chains, chain c's joint k started at velocity 0.1 (c + 1) (−1)^k.
SteppedWorld chain_world(const SolverCase& c, int chains, int links) {
  SteppedWorld sim(scene_model(chain_scene(chains, links), options_for(c, 0.01f)));
  for (int chain = 0; chain < chains; ++chain) {
    for (int k = 0; k < links; ++k) sim.dof().dof_vel[chain * links + k] = 0.1f * (chain + 1) * (k % 2 ? -1.0f : 1.0f);
  }
  return sim;
}

/// Positions, then velocities.
std::vector<float> state_of(SteppedWorld& sim) {
  std::vector<float> state = sim.dof().dof_pos;
  state.insert(state.end(), sim.dof().dof_vel.begin(), sim.dof().dof_vel.end());
  return state;
}

TEST_P(StepPhysics, DenseAndSparseBackendsAgree) {
  std::vector<float> by_backend[2];
  for (int b = 0; b < 2; ++b) {
    ScopedBackend backend(b == 0 ? "dense" : "sparse");
    SteppedWorld sim = chain_world(GetParam(), 2, 4);
    sim.step(10);
    by_backend[b] = state_of(sim);
  }
  ASSERT_EQ(by_backend[0].size(), by_backend[1].size());
  for (std::size_t i = 0; i < by_backend[0].size(); ++i) EXPECT_NEAR(by_backend[0][i], by_backend[1][i], 1e-4f) << i;
}

TEST_P(StepPhysics, UncoupledArticulationsAreIslandsOfTheirOwn) {
  SteppedWorld sim(scene_model(chain_scene(3, 2), options_for(GetParam(), 0.01f)));
  sim.step();
  using tarvensim_core::pipeline::constraints::island::ConstraintIslandHierarchy;
  sim.with_scratch<ConstraintIslandHierarchy>([](const ConstraintIslandHierarchy& hierarchy) {
    ASSERT_EQ(hierarchy.islands.size(), 3u);
    ASSERT_EQ(hierarchy.groups.size(), 3u);
    for (std::uint64_t i = 0; i < 3; ++i) {
      EXPECT_EQ(hierarchy.articulations[i].articulation, i);
      EXPECT_EQ(hierarchy.islands[i].num_dofs, 2u);
      EXPECT_EQ(hierarchy.islands[i].block_offset, 4 * i);
    }
  });
}

TEST_P(StepPhysics, ParallelIslandSolveGivesTheSerialResult) {
  // Eight islands of 30 rows over 30 DOFs cost 8 · 30 · 60 = 14400 > 10000 and
  // are solved on the worker pool; one such island alone (1800) is solved on the
  // stepping thread.
  constexpr int kChains = 8;
  constexpr int kLinks = 30;
  SteppedWorld together = chain_world(GetParam(), kChains, kLinks);
  together.step(5);
  using tarvensim_core::pipeline::constraints::ConstraintData;
  together.with_scratch<ConstraintData>([](const ConstraintData& data) {
    ASSERT_EQ(data.system.results.size(), std::size_t{kChains});
    for (const auto& result : data.system.results) {
      EXPECT_NE(result.thread_id, tarvensim_core::algorithm::impulse_method::current_thread_id());
    }
  });
  const std::vector<float> state = state_of(together);
  for (int chain = 0; chain < kChains; ++chain) {
    SteppedWorld alone(scene_model(chain_scene(1, kLinks), options_for(GetParam(), 0.01f)));
    for (int k = 0; k < kLinks; ++k) alone.dof().dof_vel[k] = 0.1f * (chain + 1) * (k % 2 ? -1.0f : 1.0f);
    alone.step(5);
    alone.with_scratch<ConstraintData>([](const ConstraintData& data) {
      EXPECT_EQ(data.system.results.at(0).thread_id, tarvensim_core::algorithm::impulse_method::current_thread_id());
    });
    for (int k = 0; k < kLinks; ++k) {
      EXPECT_EQ(alone.dof().dof_pos[k], state[chain * kLinks + k]) << "chain " << chain << ", joint " << k;
      EXPECT_EQ(alone.dof().dof_vel[k], state[kChains * kLinks + chain * kLinks + k])
          << "chain " << chain << ", joint " << k;
    }
  }
}

}  // namespace
