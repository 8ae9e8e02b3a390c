// Gravity compensation: links that ask for it carry that fraction of their weight.

#include <cmath>

#include <gtest/gtest.h>

#include "plugin_worlds.hpp"
#include "tarvensim/plugins/gravcomp/gravity_compensation.hpp"
#include "tarvensim/simulator.hpp"
#include "tarvensim_core/data/dynamics/dynamics_data.hpp"
#include "tarvensim_core/data/pipeline_data.hpp"
#include "tarvensim_core/model/options/gravity_override.hpp"
#include "tarvensim_core/pipeline/forward/forward_kinematic.hpp"
#include "tarvensim_core/pipeline/inertia_force/compute_inertia_matrix_bias_force.hpp"
#include "tarvensim_hl/model/initial_state.hpp"

namespace {

using namespace plugin_worlds;
using tarvensim::plugins::gravcomp::ComputeGravityCompensation;
using tarvensim_core::data::dynamics::DynamicsData;

// The worlds below never set gravity themselves, so expected values built on this constant rely on
// the compiled default having the same magnitude, pointing down z.
constexpr float kG = 9.81f;

vsd::World arm_world(std::vector<float> factors, float timestep = 0.001f) {
  vsd::World world;
  world.simulate_option.timestep = timestep;
  world.hierarchy.bodies = {arm("a", Eigen::Vector3f(0, 0, 2), std::move(factors))};
  return world;
}

// The 1000 steps of 0.002 s make the two seconds. The peaks are taken over every step, not just
// the last, so an arm that swung away and came back would still fail.
TEST(GravityCompensation, FullyCompensatedArmHoldsStillForTwoSeconds) {
  const Model model = compiled(arm_world({1.0f, 1.0f}, 0.002f));
  InstanceState state = tarvensim_hl::model::make_data(model);
  float worst_pos = 0.0f, worst_vel = 0.0f;
  for (int i = 0; i < 1000; ++i) {
    tarvensim::simulator::step(model, state);
    for (float q : dofs(state).dof_pos) worst_pos = std::max(worst_pos, std::abs(q));
    for (float v : dofs(state).dof_vel) worst_vel = std::max(worst_vel, std::abs(v));
  }
  EXPECT_LT(worst_pos, 1e-4f);
  EXPECT_LT(worst_vel, 1e-4f);
}

// With c = 0 the arm starts at α0 = 2.4525 / 0.0635 ≈ 38.6 rad/s², and c = −1 doubles that, as a
// negative factor adds weight instead of carrying it.
TEST(GravityCompensation, SagAccelerationScalesWithOneMinusTheFactor) {
  // A one-link arm of mass 1 whose centre of mass is L = 0.25 out from its hinge:
  // from rest it starts to sag with α = (1 − c)·m g L / (I + m L²). A second arm,
  // fully compensated, puts the stage in the graph whatever c is.
  const float alpha0 = kG * 0.25f / (0.001f + 0.0625f);
  const float dt = 0.001f;
  const int steps = 50;
  const float t = dt * steps;
  for (const float c : {0.0f, 0.5f, 1.0f, -1.0f}) {
    SCOPED_TRACE(c);
    vsd::World world = arm_world({c}, dt);
    world.hierarchy.bodies.push_back(arm("b", Eigen::Vector3f(0, 3, 2), {1.0f}));
    const Model model = compiled(std::move(world));
    InstanceState state = tarvensim_hl::model::make_data(model);
    for (int i = 0; i < steps; ++i) tarvensim::simulator::step(model, state);
    // With two arms in the world the index is looked up by joint name, so the test does not depend
    // on how the compiler orders the joints.
    const std::uint64_t dof = dof_of(model, "j_a0");
    // Over 0.05 s the angle stays small, so q ≈ α t² / 2 and q̇ ≈ α t.
    const float alpha = (1.0f - c) * alpha0;
    // The tolerance scales with α0, not α, because at c = 1 the expected motion is zero and a
    // tolerance relative to it would be zero too. Here it is about 0.058 rad/s, against an
    // expected 1.93 rad/s at c = 0.
    EXPECT_NEAR(dofs(state).dof_vel[dof], alpha * t, 0.03f * alpha0 * t);
    EXPECT_NEAR(dofs(state).dof_pos[dof], 0.5f * alpha * t * t, 0.03f * alpha0 * t * t);
    EXPECT_NEAR(dofs(state).dof_pos[dof_of(model, "j_b0")], 0.0f, 1e-5f);
  }
}

// The centre of mass lies away from the link origin, so carrying the weight takes a moment about
// the origin as well as a force. The 19.62 N lift at (0.3, −0.2, 0.1) has the moment (−3.92,
// −5.89, 0); without it the body would start to turn.
TEST(GravityCompensation, FreeBodyWithOffsetMassStaysAtRest) {
  vsd::multibody::body::Body body = free_box("floater", Eigen::Vector3f(0, 0, 1));
  Link& link = body.link;
  link.inertial.mass = 2.0f;
  link.inertial.pos = Eigen::Vector3f(0.3f, -0.2f, 0.1f);
  link.inertial.diag_inertia = Eigen::Vector3f(0.01f, 0.02f, 0.03f);
  link.gravcomp = 1.0f;
  vsd::World world;
  world.simulate_option.timestep = 0.002f;
  world.hierarchy.bodies = {std::move(body)};
  const Model model = compiled(std::move(world));
  InstanceState state = tarvensim_hl::model::make_data(model);
  for (int i = 0; i < 500; ++i) tarvensim::simulator::step(model, state);
  // Drift of the origin shows a force left over, and a rotation away from identity shows a moment
  // left over.
  const auto [rotation, origin] = body_frame(state, carrying(model, "floater"));
  EXPECT_LT((origin - Eigen::Vector3f(0, 0, 1)).norm(), 1e-4f);
  EXPECT_LT((rotation - Eigen::Matrix3f::Identity()).norm(), 1e-4f);
}

// A negative factor does not bring the stage in by itself, although the stage applies it once
// another link has a positive one, as the sag test shows.
TEST(GravityCompensation, StageRunsOnlyWhenSomeFactorIsPositive) {
  for (const auto& [factor, present] : {std::pair{0.0f, false}, {-0.5f, false}, {0.5f, true}}) {
    SCOPED_TRACE(factor);
    const Model model = compiled(arm_world({factor}));
    const auto& graph = model.store().get<tarvensim_hl::pipeline::Pipelines>().step_graph;
    // An ASSERT, so a wrong graph ends the test before positions are asked of a stage that is not
    // there.
    ASSERT_EQ(has_stage<ComputeGravityCompensation>(graph), present);
    if (!present) continue;
    // The stage must come after the link poses are computed and before the inertia matrix and bias
    // force stage.
    EXPECT_LT(run_position<tarvensim_core::pipeline::forward::ForwardKinematic>(graph),
              run_position<ComputeGravityCompensation>(graph));
    EXPECT_LT(run_position<ComputeGravityCompensation>(graph),
              run_position<tarvensim_core::pipeline::inertia_force::ComputeInertiaMatrixBiasForce>(graph));
  }
}

TEST(GravityCompensation, ForceFollowsTheWorldsGravity) {
  // An arm at rest (link frame = world frame) with c = 1 and a fully compensated
  // mocap body. The arm gets f = −m g at its centre of mass (0.25, 0, 0); the
  // mocap body gets nothing.
  struct Case {
    const char* name;
    bool disable_gravity;
    std::optional<Eigen::Vector3f> override_gravity;
    float expected_up_force;
  };
  // The last case sets both switches: disabled gravity wins over the world's override, so the
  // expected force is 0 and not 20.
  const Case cases[] = {
      {"model gravity", false, std::nullopt, kG},
      {"world override", false, Eigen::Vector3f(0, 0, -20), 20.0f},
      {"gravity disabled", true, Eigen::Vector3f(0, 0, -20), 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vsd::World world = arm_world({1.0f});
    world.simulate_option.disable_gravity = c.disable_gravity;
    vsd::multibody::body::Body mocap = free_box("held", Eigen::Vector3f(2, 0, 1));
    // Dropping the free joint and setting the flag turns the box into a mocap body. Its factor of
    // 1 would earn it a force if the stage treated it like other links.
    mocap.free.reset();
    mocap.mocap = true;
    mocap.link.gravcomp = 1.0f;
    world.hierarchy.bodies.push_back(std::move(mocap));
    const Model model = compiled(std::move(world));
    InstanceState state = tarvensim_hl::model::make_data(model);
    // The override belongs to the state and is set after compiling, while disable_gravity is part
    // of the compiled model.
    if (c.override_gravity) tarvensim_core::model::options::set_gravity_override(state, *c.override_gravity);
    tarvensim::simulator::forward_kinematic(model, state);
    tarvensim_core::data::PipelineData pipeline_data;
    // The stage is run alone on fresh poses, without a full step, so its own output can be read
    // directly from the external forces.
    ComputeGravityCompensation{}.run({model, state, pipeline_data});

    const auto& dynamics = state.get<DynamicsData>();
    // The flag is expected even with gravity disabled, when the force itself is zero.
    EXPECT_TRUE(dynamics.has_external_force);
    const std::uint64_t arm_link = carrying(model, "a0");
    for (std::uint64_t l = 0; l < dynamics.external_forces.size(); ++l) {
      const auto& f = dynamics.external_forces[l];
      if (l != arm_link) {
        EXPECT_EQ(f.data.norm(), 0.0f) << "link " << l;
        continue;
      }
      // The arm has mass 1, so the force equals the gravity magnitude: 9.81, 20 or 0. The matching
      // torques about y are −2.4525, −5 and 0.
      EXPECT_NEAR(f.linear().z(), c.expected_up_force, 1e-5f);
      EXPECT_NEAR(f.linear().x(), 0.0f, 1e-6f);
      EXPECT_NEAR(f.linear().y(), 0.0f, 1e-6f);
      // Torque about the link origin: (0.25, 0, 0) × (0, 0, f).
      EXPECT_NEAR(f.angular().y(), -0.25f * c.expected_up_force, 1e-5f);
      EXPECT_NEAR(f.angular().x(), 0.0f, 1e-6f);
      EXPECT_NEAR(f.angular().z(), 0.0f, 1e-6f);
    }
  }
}

// Both states are stepped alternately through one shared model, so an override that leaked into
// the model would show up in the plain world.
TEST(GravityCompensation, GravityOverrideChangesOnlyItsOwnWorld) {
  // Two worlds of one model; only the first has its own gravity. Each fully
  // compensated arm stays still under its own gravity, and the forces differ.
  const Model model = compiled(arm_world({1.0f}, 0.002f));
  InstanceState heavy = tarvensim_hl::model::make_data(model);
  InstanceState plain = tarvensim_hl::model::make_data(model);
  tarvensim_core::model::options::set_gravity_override(heavy, Eigen::Vector3f(0, 0, -30));
  for (int i = 0; i < 500; ++i) {
    tarvensim::simulator::step(model, heavy);
    tarvensim::simulator::step(model, plain);
  }
  for (InstanceState* state : {&heavy, &plain}) EXPECT_LT(std::abs(dofs(*state).dof_pos[0]), 1e-4f);
  const std::uint64_t link = carrying(model, "a0");
  for (const auto& [state, up] : {std::pair{&heavy, 30.0f}, {&plain, kG}}) {
    tarvensim::simulator::forward_kinematic(model, *state);
    tarvensim_core::data::PipelineData pipeline_data;
    auto& dynamics = *state->try_get_mut<DynamicsData>();
    // The steps above have already used this array. Zeroing it, with its size kept, makes the
    // value read below come from this single run.
    dynamics.external_forces.assign(dynamics.external_forces.size(), DynamicsData::ForceVector{});
    ComputeGravityCompensation{}.run({model, *state, pipeline_data});
    // With mass 1 the lift is 30 in the heavy world and 9.81 in the plain one.
    EXPECT_NEAR(state->get<DynamicsData>().external_forces.at(link).linear().z(), up, 1e-4f);
  }
}

}  // namespace
