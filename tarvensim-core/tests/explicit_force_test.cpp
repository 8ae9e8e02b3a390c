/*
 * Steps small scenes and checks what the explicit-force stage leaves in ExplicitForceData: joint
 * springs, applied arrays and plug-ins add into it, and bad input faults. ProbePlugin writes
 * through a raw pointer into a Probe that the test owns, so calls can be counted after the step.
 * Plug-ins live in a set in the model's store, so tests register them before moving the model into
 * a Sim. The clearing of applied and external forces is checked both as part of a step and by
 * running its stage alone.
 */
#include <memory>
#include <string_view>
#include <vector>

#include <Eigen/Core>
#include <gtest/gtest.h>

#include "dynamics_fixtures.hpp"
#include "tarven_testing/fault_message.hpp"
#include "low_scene_fixtures.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/pipeline/clear/clear_accumulated_force.hpp"
#include "tarvensim_core/pipeline/explicit_force/build_joint_spring_forces.hpp"
#include "tarvensim_core/pipeline/explicit_force/explicit_force_data.hpp"
#include "tarvensim_core/pipeline/explicit_force/explicit_force_plugin.hpp"
#include "tarvensim_core/pipeline/explicit_force/explicit_force_plugin_set.hpp"
#include "tarvensim_core/query/query.hpp"

namespace explicit_force_test {

using tarvensim_core::pipeline::explicit_force::ExplicitForceContext;
using tarvensim_core::pipeline::explicit_force::ExplicitForceData;
using tarvensim_core::pipeline::explicit_force::ExplicitForcePlugin;

/// What the probe plug-in saw.
struct Probe {
  // Adds up over the plug-ins that share this Probe.
  int calls = 0;
  // Starts true, so a test that expects false also proves that a plug-in ran and wrote it.
  bool record_in_store = true;
};

/// Adds `force` to degree of freedom 0 and reports to a `Probe`; faults with
/// "probe failed" when asked to.
class ProbePlugin final : public tarvensim_core::anyset::Storable<ProbePlugin, ExplicitForcePlugin> {
public:
  // Does not own `probe`, which has to outlive every step the plug-in takes part in.
  ProbePlugin(Probe* probe, bool active, float force, bool fails = false)
      : probe_(probe), active_(active), force_(force), fails_(fails) {}

  std::string_view name() const override { return "probe"; }
  bool is_active(const tarvensim_core::model::Model&) const override { return active_; }
  // Counts and adds before it faults, so a faulting call is still counted. It needs a scene with
  // at least one degree of freedom, as it writes entry 0 unchecked.
  void build_explicit_forces(const ExplicitForceContext& ctx) const override {
    ++probe_->calls;
    probe_->record_in_store = ctx.pipeline_data.data.contains<ExplicitForceData>();
    // Adds to the entry instead of setting it, which keeps what earlier plug-ins put there.
    ctx.forces[0] += force_;
    if (fails_) tarven_utils::fault("probe failed");
  }

private:
  Probe* probe_;
  bool active_;
  float force_;
  bool fails_;
};

}  // namespace explicit_force_test

TARVEN_TYPE_NAME(explicit_force_test::ProbePlugin, "explicit_force_test::ProbePlugin");

namespace explicit_force_test {
namespace {

using dynamics_fixtures::dynamics_model;
using dynamics_fixtures::Sim;
using low_scene_fixtures::joint_link;
using low_scene_fixtures::point_mass;
using tarvensim_core::model::Model;
using tarvensim_core::model::joint::LowJointKind;
using tarvensim_core::model::options::Options;
using tarvensim_core::model::scene::LowPhyScene;
using tarvensim_core::model::scene_builder::LowPhySceneBuilder;
using tarvensim_core::model::scene_builder::SpringMode;
using tarvensim_core::pipeline::explicit_force::BuildJointSpringForces;
using tarvensim_core::pipeline::explicit_force::ExplicitForcePluginSet;
using ForceVector = tarvensim_core::data::dynamics::DynamicsData::ForceVector;

/// One hinge with a spring of stiffness 10 towards 0.5.
LowPhySceneBuilder spring_hinge(SpringMode mode) {
  LowPhySceneBuilder builder{Options{}};
  // Parent 0 is the world, so the hinge becomes link 1 and owns degree of freedom 0.
  auto hinge = joint_link(LowJointKind::Hinge, 0, point_mass(1.0f, {1, 0, 0}));
  hinge.spring_mode = mode;
  hinge.spring_a = 10.0f;
  hinge.spring_target = 0.5f;
  builder.add_link(hinge);
  builder.compute_articulations();
  builder.compute_dof_to_link();
  return builder;
}

// Called afresh for each check: a step takes the record out of the store and puts it back, so a
// reference should not be kept across steps.
const ExplicitForceData& explicit_forces(const Sim& sim) { return sim.pipeline_data->data.get<ExplicitForceData>(); }

// Refers into the model's own store; finish with the reference before the model is moved.
ExplicitForcePluginSet& plugin_set(Model& model) {
  return tarvensim_core::query::query<ExplicitForcePluginSet&>(model.store_mut());
}

// A spring feeds one array at most: Absolute puts its 3 into the forces, MassRelative puts the
// same 3 into the accelerations, and None leaves both at zero.
TEST(ExplicitForce, SpringTermGoesToItsArray) {
  struct Case {
    SpringMode mode;
    std::vector<float> forces, accelerations;
  };
  for (const Case& c : std::vector<Case>{{SpringMode::Absolute, {3.0f}, {0.0f}},
                                         {SpringMode::MassRelative, {0.0f}, {3.0f}},
                                         {SpringMode::None, {0.0f}, {0.0f}}}) {
    Sim sim(dynamics_model(spring_hinge(c.mode)));
    // The exact compare below holds because 0.5f − 0.2f lies just under 0.3 and ten times that
    // rounds to 3.0f.
    sim.dof().dof_pos = {0.2f};
    sim.step();
    // k (q_target − q) = 10 · (0.5 − 0.2)
    EXPECT_EQ(explicit_forces(sim).forces, c.forces);
    EXPECT_EQ(explicit_forces(sim).accelerations, c.accelerations);
  }
}

// The step itself zeroes the applied inputs, so a caller who wants a lasting force must set it
// again before each step.
TEST(ExplicitForce, AppliedForcesActForOneStep) {
  Sim sim(dynamics_model(spring_hinge(SpringMode::None)));
  sim.step();
  EXPECT_EQ(explicit_forces(sim).forces, std::vector<float>{0.0f});

  sim.dynamics().applied_dof_forces = {1.5f};
  sim.dynamics().applied_dof_accelerations = {-2.0f};
  // A force on a link does not enter this record: after the step it must read 1.5 and −2 alone.
  sim.dynamics().add_external_force(1, ForceVector::from_parts({0, 0, 1}, {0, 0, 0}));
  sim.step();
  EXPECT_EQ(explicit_forces(sim).forces, std::vector<float>{1.5f});
  EXPECT_EQ(explicit_forces(sim).accelerations, std::vector<float>{-2.0f});
  // Zeroed, not emptied: the array keeps one entry per degree of freedom, ready for the next
  // step's input.
  EXPECT_EQ(sim.dynamics().applied_dof_forces, std::vector<float>{0.0f});
  EXPECT_EQ(sim.dynamics().applied_dof_accelerations, std::vector<float>{0.0f});
  EXPECT_EQ(sim.dynamics().external_forces[1], ForceVector{});
  EXPECT_FALSE(sim.dynamics().has_external_force);

  // No new input this time, so zeros here show that the record is rebuilt each step and nothing
  // carries over from 1.5 and −2.
  sim.step();
  EXPECT_EQ(explicit_forces(sim).forces, std::vector<float>{0.0f});
  EXPECT_EQ(explicit_forces(sim).accelerations, std::vector<float>{0.0f});
}

// The spring would add 3 to the applied 1. A result of 1 shows that the option drops the spring
// plug-in but keeps the applied force.
TEST(ExplicitForce, DisabledConstraintsSkipPluginsButNotAppliedForces) {
  Options options;
  options.disable_constraints = true;
  Sim sim(dynamics_model(spring_hinge(SpringMode::Absolute), options));
  sim.dof().dof_pos = {0.2f};
  sim.dynamics().applied_dof_forces = {1.0f};
  sim.step();
  EXPECT_EQ(explicit_forces(sim).forces, std::vector<float>{1.0f});
}

TEST(ExplicitForce, ActivePluginsRunInRegistrationOrderOncePerRegistration) {
  Probe probe, idle;
  Model model = dynamics_model(spring_hinge(SpringMode::Absolute));
  ExplicitForcePluginSet& set = plugin_set(model);
  set.register_plugin(std::make_unique<ProbePlugin>(&probe, true, 0.25f));
  // Inactive, with a force large enough to stand out in the sum if it were run by mistake.
  set.register_plugin(std::make_unique<ProbePlugin>(&idle, false, 100.0f));
  set.register_plugin(std::make_unique<ProbePlugin>(&probe, true, 0.25f));
  // The spring plug-in sits at 0 and the three probes at 1, 2 and 3. For a type registered more
  // than once the index names the latest.
  EXPECT_EQ(set.index_by_type.at(tarvensim_core::anyset::type_id<ProbePlugin>()), 3u);
  EXPECT_EQ(set.index_by_type.at(tarvensim_core::anyset::type_id<BuildJointSpringForces>()), 0u);

  Sim sim(std::move(model));
  sim.dof().dof_pos = {0.2f};
  sim.step();
  EXPECT_EQ(probe.calls, 2);
  EXPECT_EQ(idle.calls, 0);
  // The step's record is out of the pipeline data while plug-ins run.
  EXPECT_FALSE(probe.record_in_store);
  // 3 from the spring plus 0.25 from each of the two active probes.
  EXPECT_EQ(explicit_forces(sim).forces, std::vector<float>{3.5f});
}

// The stage holds the record outside the store while plug-ins run, so it has to put it back on the
// way out of a fault too, or later reads would find none.
TEST(ExplicitForce, RecordGoesBackWhenAPluginFaults) {
  Probe probe;
  Model model = dynamics_model(spring_hinge(SpringMode::None));
  plugin_set(model).register_plugin(std::make_unique<ProbePlugin>(&probe, true, 1.0f, true));
  Sim sim(std::move(model));
  EXPECT_EQ(fault_message([&] { sim.step(); }), "probe failed");
  EXPECT_TRUE(sim.pipeline_data->data.contains<ExplicitForceData>());
}

TEST(ExplicitForce, FaultsOnMismatchedAppliedArraysAndBadSprings) {
  Sim mismatched(dynamics_model(spring_hinge(SpringMode::None)));
  // Two entries for a scene with one degree of freedom.
  mismatched.dynamics().applied_dof_forces = {1.0f, 2.0f};
  EXPECT_EQ(fault_message([&] { mismatched.step(); }), "Matrix addition/subtraction dimensions mismatch.");

  Model model = dynamics_model(spring_hinge(SpringMode::Absolute));
  // Spoils the finished scene in place, before the move. With one position, only index 0 is in
  // range.
  tarvensim_core::query::query<LowPhyScene&>(model.store_mut()).dof_springs[0].dof_pos_index = 5;
  Sim bad_spring(std::move(model));
  EXPECT_EQ(fault_message([&] { bad_spring.step(); }),
            "joint spring at position 5 / degree of freedom 0 outside the 1 positions and 1 degrees of freedom");
}

TEST(ExplicitForce, CopiedPluginSetHoldsItsOwnPlugins) {
  Probe probe;
  Model model = dynamics_model(spring_hinge(SpringMode::Absolute));
  plugin_set(model).register_plugin(std::make_unique<ProbePlugin>(&probe, true, 1.0f));
  const Model copy = model.clone();
  const auto& original = model.store().get<ExplicitForcePluginSet>();
  const auto& copied = copy.store().get<ExplicitForcePluginSet>();
  // Asserted because the loop indexes both entries: the spring plug-in and the probe.
  ASSERT_EQ(copied.plugins.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    // Different addresses with equal names: cloning a model duplicates the plug-ins and does not
    // share them.
    EXPECT_NE(copied.plugins[i].get(), original.plugins[i].get());
    EXPECT_EQ(copied.plugins[i]->name(), original.plugins[i]->name());
  }
  EXPECT_EQ(copied.plugins[0]->name(), "joint_spring_damper");
  EXPECT_EQ(copied.index_by_type, original.index_by_type);
}

TEST(ClearAccumulatedForce, ResetsAppliedAndExternalForces) {
  Sim sim(dynamics_model(low_scene_fixtures::free_body()));
  auto& dynamics = sim.dynamics();
  dynamics.add_external_force(2, ForceVector::from_parts({1, 0, 0}, {0, 2, 0}));
  // Adds to the first call on the same link: (1 + 1, 0, 0) and (0, 2, 3).
  dynamics.add_external_force(2, ForceVector::from_parts({1, 0, 0}, {0, 0, 3}));
  EXPECT_EQ(dynamics.external_forces[2], ForceVector::from_parts({2, 0, 0}, {0, 2, 3}));
  dynamics.applied_dof_accelerations[4] = 1.0f;

  // Run alone, without a step, so that no other stage can account for the reset.
  tarvensim_core::pipeline::clear::ClearAccumulatedForce{}.run(sim.ctx());
  EXPECT_FALSE(dynamics.has_external_force);
  EXPECT_EQ(dynamics.external_forces[2], ForceVector{});
  // All six entries remain, the one set to 1 included, and read zero.
  EXPECT_EQ(dynamics.applied_dof_accelerations, std::vector<float>(6, 0.0f));
}

}  // namespace
}  // namespace explicit_force_test
