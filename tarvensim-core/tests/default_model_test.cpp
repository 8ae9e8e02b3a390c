/*
 * Pins down what `Model::default_model()` puts in its store: the plug-ins of each set with their
 * run order, the printed names of two sets, and a constraint report that is switched off. Most
 * checks read the store directly and compare lists of type ids, so no simulation runs for them.
 * One test instead steps a hinge world and lets a probe count the rows that the joint plug-ins
 * have built before it. The last test clones the model and compares the plug-in objects of both.
 */
#include <memory>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "step_fixtures.hpp"
#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/model/model_uid.hpp"
#include "tarvensim_core/pipeline/constraints/joint/frictionloss/build_joint_friction.hpp"
#include "tarvensim_core/pipeline/constraints/joint/limit/build_joint_pos_limit_constraints.hpp"
#include "tarvensim_core/pipeline/constraints/joint/limit/build_joint_pos_limit_forces.hpp"
#include "tarvensim_core/pipeline/constraints/plugin/constraint_plugin.hpp"
#include "tarvensim_core/pipeline/constraints/report/constraints_report_model.hpp"
#include "tarvensim_core/pipeline/explicit_force/build_joint_spring_forces.hpp"
#include "tarvensim_core/pipeline/explicit_force/explicit_force_plugin_set.hpp"
#include "tarvensim_core/pipeline/implicit_damping_force/build_joint_damping.hpp"
#include "tarvensim_core/pipeline/implicit_damping_force/implicit_damping_force_plugin.hpp"
#include "test_plugins.hpp"

namespace {

using namespace tarvensim_core::pipeline;
using tarvensim_core::model::Model;
using tarvensim_core::model::ModelUid;

/// The plug-in types of a set, in run order.
template <class Set>
std::vector<tarvensim_core::anyset::TypeId> types_of(const Set& set) {
  std::vector<tarvensim_core::anyset::TypeId> types;
  // Reads the id through each plug-in pointer, so the result names the concrete plug-in and can be
  // compared with `type_id<T>()`.
  for (const auto& plugin : set.plugins) types.push_back(plugin->type_id());
  return types;
}

TEST(DefaultModel, HoldsTheJointPluginSetsAndTheReportSwitch) {
  using tarvensim_core::anyset::type_id;
  const Model model = Model::default_model();
  const auto& store = model.store();
  // The five are the `ModelUid`, the three plug-in sets and the report model, each looked up
  // below, so a module added to the default model fails here.
  EXPECT_EQ(store.len(), 5u);
  EXPECT_TRUE(store.contains<ModelUid>());

  const auto& constraint_plugins = store.get<constraints::plugin::ConstraintPluginSet>();
  // Vector equality covers length and order: an extra plug-in or a swapped pair fails as much as a
  // missing one.
  EXPECT_EQ(types_of(constraint_plugins),
            (std::vector{type_id<constraints::joint::frictionloss::BuildJointFriction>(),
                         type_id<constraints::joint::limit::BuildJointPosLimitConstraints>()}));
  EXPECT_EQ(constraint_plugins.plugins[0]->name(), "joint_friction");
  EXPECT_EQ(constraint_plugins.plugins[1]->name(), "joint_limit");

  // Joint limits have a plug-in in this set as well as in the constraint set, under a different
  // type.
  EXPECT_EQ(types_of(store.get<explicit_force::ExplicitForcePluginSet>()),
            (std::vector{type_id<explicit_force::BuildJointSpringForces>(),
                         type_id<constraints::joint::limit::BuildJointPosLimitForces>()}));
  EXPECT_EQ(types_of(store.get<implicit_damping_force::ImplicitDampingForcePluginSet>()),
            (std::vector{type_id<implicit_damping_force::BuildJointDamping>()}));
  EXPECT_FALSE(store.get<constraints::ConstraintsReportModel>().enabled);

  // No module of the default model may ask for a data plug-in.
  for (const auto& module : store.iter()) EXPECT_TRUE(module.on_require_data_plugins(model).empty());
}

TEST(DefaultModel, PluginSetsAreNamedWithTheirInterface) {
  // The expected text spells out full namespaces, so moving or renaming the set template or its
  // interface changes it.
  EXPECT_EQ(tarven_utils::type_name<constraints::plugin::ConstraintPluginSet>(),
            "tarvensim_core::pipeline::plugin_set::GenericPluginSet<dyn "
            "tarvensim_core::pipeline::constraints::plugin::ConstraintPlugin>");
  EXPECT_EQ(tarven_utils::type_name<implicit_damping_force::ImplicitDampingForcePluginSet>(),
            "tarvensim_core::pipeline::plugin_set::GenericPluginSet<dyn "
            "tarvensim_core::pipeline::implicit_damping_force::ImplicitDampingForcePlugin>");
}

TEST(DefaultModel, AFeaturePluginRunsAfterTheJointPlugins) {
  // Shared with the probe, so the counts can still be read here after the probe has been moved
  // into the model.
  auto log = std::make_shared<test_plugins::ProbeLog>();
  auto hinge = step_fixtures::pendulum_link();
  // A nonzero friction loss gives the first of the two expected rows; the upper limit below gives
  // the second, as 0 exceeds -0.1.
  hinge.friction_loss = 1.0f;
  hinge.upper = -0.1f;  // violated at q = 0
  step_fixtures::SteppedWorld sim(
      step_fixtures::scene_model(step_fixtures::hinge_scene(hinge), step_fixtures::Options{}));
  // Added after the default plug-ins and before the step; a probe running ahead of either joint
  // plug-in would count fewer than 2 rows.
  test_plugins::add_constraint_plugin(
      sim.model, std::make_unique<test_plugins::RowProbe>(log, true, std::vector<test_plugins::RowProbe::Row>{}));
  sim.step();
  EXPECT_EQ(log->unilateral_rows_before, 2u);  // the friction row, then the limit row
}

TEST(DefaultModel, ACopyHoldsItsOwnPlugins) {
  const Model model = Model::default_model();
  const Model copy = model.clone();
  const auto& original = model.store().get<constraints::plugin::ConstraintPluginSet>().plugins;
  const auto& copied = copy.store().get<constraints::plugin::ConstraintPluginSet>().plugins;
  // Asserted rather than expected, because the loop indexes both elements.
  ASSERT_EQ(copied.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    // Different addresses with equal types: the clone has duplicated each plug-in instead of
    // sharing the pointer.
    EXPECT_NE(copied[i].get(), original[i].get());
    EXPECT_EQ(copied[i]->type_id(), original[i]->type_id());
  }
}

}  // namespace
