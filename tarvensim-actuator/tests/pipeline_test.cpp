// The actuator plug-ins' dispatch: groups without a handler, custom kinds, the switch
// that turns all actuation off, and a model without actuators.

#include <array>

#include <gtest/gtest.h>

#include "actuator_world.hpp"
#include "tarvensim_actuator/builtin/targets/joint/joint_actuator.hpp"
#include "tarvensim_actuator/low/model/low_actuator_model.hpp"
#include "tarvensim_actuator/low/pipeline/actuator_plugins.hpp"
#include "tarvensim_core/pipeline/explicit_force/explicit_force_data.hpp"

namespace probe {

/// A kind without a run-time handler that takes every motor on a joint.
class HandlerlessSpec final : public tarvensim_actuator::builder::ActuatorTargetSpec {
public:
  tarvensim_actuator::low::model::TargetKind target_kind() const override {
    return tarvensim_actuator::low::model::target_kind_of<HandlerlessSpec>();
  }
  // Returning null lets the kind compile into the model while leaving its group without anything
  // to run at step time, which is the situation the warning test needs.
  std::unique_ptr<tarvensim_actuator::low::model::BuildActuatorForce> force_builder() const override { return nullptr; }
  // Each matched actuator yields exactly one low actuator. The ranges are half-open index pairs
  // into low_actuators, in the order of the matched list.
  std::expected<tarvensim_actuator::builder::SpecBuild, std::string> build_low_actuators(
      std::span<const std::uint64_t> matched, std::span<const velkora_scene_descriptor::actuator::Actuator>,
      const tarvensim_core::model::Model&) const override {
    tarvensim_actuator::builder::SpecBuild build;
    for (const std::uint64_t index : matched) {
      tarvensim_actuator::builder::SpecLowActuator low;
      low.actuator.ctrl_index = index;
      // Gain and damping are both non-zero, so a group that was handled by mistake would move the
      // joint: control 4 with gain 1 would be a force of 4.
      low.params.gain = 1.0f;
      low.params.damping = 5.0f;
      // The range is taken before the push, while size() is still the index of the new entry. The
      // first actuator gets (0, 1) and the second (1, 2); after the push both ends would be one
      // too high.
      build.ranges.emplace_back(build.low_actuators.size(), build.low_actuators.size() + 1);
      build.low_actuators.push_back(low);
    }
    return build;
  }
  // Only the actuator type is examined, not its target. A motor on a joint is thus claimed by this
  // spec and by JointActuatorSpec alike, which the conflict test relies on.
  bool matches(const velkora_scene_descriptor::actuator::Actuator& actuator) const override {
    return std::holds_alternative<velkora_scene_descriptor::actuator::Motor>(actuator.actuator_type);
  }
};

}  // namespace probe

TARVEN_TYPE_NAME(probe::HandlerlessSpec, "probe::HandlerlessSpec");

namespace {

using namespace actuator_world;
using tarvensim_actuator::builder::ActuatorModelBuilder;
using tarvensim_actuator::builder::ActuatorTargetSpec;
using tarvensim_actuator::builtin::targets::joint::JointActuatorSpec;
using tarvensim_core::anyset::type_id;

// Compiles with only the given specs installed in the actuator builder. A compile error is
// returned as a value so that tests can compare its message.
std::expected<Model, tarvensim_hl::vsd2model::CompileError> compile_with(
    const vsd::World& world, std::vector<std::unique_ptr<ActuatorTargetSpec>> specs) {
  tarvensim_hl::vsd2model::PluginSet steps;
  steps.add_plugin(ActuatorModelBuilder(std::move(specs)));
  return tarvensim_hl::vsd2model::compile_world(world, std::move(steps));
}

// The fold keeps the order of the template arguments and makes a separate object for each, so
// naming one type twice gives two specs of the same kind.
template <class... Specs>
std::vector<std::unique_ptr<ActuatorTargetSpec>> specs() {
  std::vector<std::unique_ptr<ActuatorTargetSpec>> list;
  (list.push_back(std::make_unique<Specs>()), ...);
  return list;
}

vsd::World motor_world() {
  vsd::World world = single_joint(JointType::Slide, Eigen::Vector3f::UnitX());
  world.actuators = {on_joint(act::Motor{})};
  return world;
}

TEST(ActuatorPlugins, GroupWithoutHandlerIsSkippedWithAWarningPerDampingCall) {
  const std::string warning = "tarvensim_actuator::low::pipeline|warning|No runtime handler found for actuator group " +
                              tarvensim_core::anyset::debug(type_id<probe::HandlerlessSpec>()) + "\n";
  vsd::World two_articulations = motor_world();
  two_articulations.hierarchy.bodies.push_back(
      body(mass_link("other", {joint(JointType::Slide, Eigen::Vector3f::UnitY(), "k")})));
  // One articulation is one island whatever couples it, so its step asks no grouping;
  // a second one makes the step unite, and ask the effective-mass grouping too.
  const std::pair<vsd::World, std::string> cases[] = {{motor_world(), warning}, {two_articulations, warning + warning}};
  // The model is compiled and stepped by hand here, because the custom spec list goes in through
  // compile_with. The log must match exactly, so an additional message of any sort fails the test
  // too.
  for (const auto& [world, expected] : cases) {
    auto model = compile_with(world, specs<probe::HandlerlessSpec>());
    ASSERT_TRUE(model) << model.error().message();
    auto state = tarvensim_hl::model::make_data(*model);
    state.try_get_mut<tarvensim_actuator::low::data::ActuatorData>()->ctrls[0] = 4.0f;
    // Capturing starts after compilation and data creation, so only messages of the single step
    // are compared.
    LogCapture log;
    const auto& graph = model->store().get<tarvensim_hl::pipeline::Pipelines>().step_graph;
    tarvensim_core::pipeline::step_world(graph, *model, state);
    EXPECT_EQ(log.text(), expected) << world.hierarchy.bodies.size() << " articulations";
    // No force on the actuated joint.
    EXPECT_EQ(state.get<tarvensim_core::data::kinematics::DofKinematics>().dof_vel[0], 0.0f);
  }
}

TEST(ActuatorPlugins, SpecConflicts) {
  const std::string joint_kind = tarvensim_core::anyset::debug(type_id<JointActuatorSpec>());
  // Both copies would also match the motor, but the duplicate kind is what gets reported. The
  // second case has two different kinds and so reaches the error about matching.
  EXPECT_EQ(compile_with(motor_world(), specs<JointActuatorSpec, JointActuatorSpec>()).error().message(),
            "Extension for target type " + joint_kind + " already exists");
  EXPECT_EQ(compile_with(motor_world(), specs<JointActuatorSpec, probe::HandlerlessSpec>()).error().message(),
            "Multiple actuator target specs matched actuator Joint(\"j\") Motor");
}

TEST(ActuatorPlugins, DisabledActuationStepsLikeAWorldWithoutActuators) {
  vsd::World world = single_joint(JointType::Revolute, Eigen::Vector3f::UnitY(), 0.001f, std::nullopt);
  // Moving the centre of mass off the y axis gives gravity a lever arm. Without it the joint would
  // stay at rest and the comparison of the two worlds would prove little.
  world.hierarchy.bodies[0].link.inertial.pos = Eigen::Vector3f(0.3f, 0, 0);  // a pendulum
  // The copy must be taken before the actuators are assigned, so that the two worlds differ in
  // nothing else.
  vsd::World bare = world;
  // The list covers the different ways an actuator can act: damped servos without a force range, a
  // plain motor, and a damped servo with a force range that is solved as a constraint row.
  world.actuators = {on_joint(position(30, 2)), on_joint(act::Velocity{4}), on_joint(act::Motor{}),
                     on_joint(position(30, 2), Range{-1, 1})};
  Sim actuated(world);
  Sim reference(bare);
  actuated.model.store_mut().try_get_mut<tarvensim_actuator::low::model::LowActuatorModel>()->enabled = false;
  for (std::uint64_t i = 0; i < 4; ++i) actuated.set_ctrl(i, 1.0f);
  for (int n = 0; n < 200; ++n) {
    actuated.step();
    reference.step();
    // The comparison is exact, not approximate: a disabled actuator may not add even a rounding
    // difference to the step.
    ASSERT_EQ(actuated.q(), reference.q()) << "step " << n;
    ASSERT_EQ(actuated.v(), reference.v()) << "step " << n;
  }
  EXPECT_NE(actuated.q(), 0.0f);
  // Switched back on, the actuators act again.
  actuated.model.store_mut().try_get_mut<tarvensim_actuator::low::model::LowActuatorModel>()->enabled = true;
  // The controls are still 1 from before the loop, so a single step with actuation on is enough to
  // separate the speeds.
  actuated.step();
  reference.step();
  EXPECT_NE(actuated.v(), reference.v());
}

TEST(ActuatorPlugins, ActiveWhileActuationIsOnInAModelWithActuators) {
  const tarvensim_actuator::low::pipeline::BuildExplicitActuatorForces forces;
  const tarvensim_actuator::low::pipeline::BuildImplicitActuatorDamping damping;
  const tarvensim_actuator::builtin::targets::joint::JointActuatorConstraint rows;
  const auto active = [&](const Model& model) {
    return std::array{forces.is_active(model), damping.is_active(model), rows.is_active(model)};
  };
  vsd::World bare = single_joint(JointType::Slide, Eigen::Vector3f::UnitX());
  vsd::World actuated = bare;
  // Damping together with a force range makes the constraint plug-in active as well. This one
  // actuator is enough for all three plug-ins to report true.
  actuated.actuators = {on_joint(position(30, 2), Range{-1, 1})};
  Sim with_actuators(actuated);
  const Sim without_actuators(bare);
  EXPECT_EQ(active(with_actuators.model), (std::array{true, true, true}));
  // Nothing to build or read back: none of them is asked.
  EXPECT_EQ(active(without_actuators.model), (std::array{false, false, false}));
  // The switch is read from the model at each query, so flipping it takes effect without compiling
  // again.
  with_actuators.model.store_mut().try_get_mut<tarvensim_actuator::low::model::LowActuatorModel>()->enabled = false;
  EXPECT_EQ(active(with_actuators.model), (std::array{false, false, false}));
}

}  // namespace
