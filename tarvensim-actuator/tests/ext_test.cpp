// Writing controls: the per-world setter, keyframe controls in descriptor order,
// and per-world parameter overrides.

#include <gtest/gtest.h>

#include "actuator_world.hpp"
#include "tarvensim_actuator/ext/actuator_ctrls.hpp"
#include "tarvensim_actuator/low/model/low_actuator_model.hpp"

namespace {

using namespace actuator_world;
using tarvensim_actuator::ext::apply_keyframe_ctrls;
using tarvensim_actuator::ext::set_actuator_ctrls;
using tarvensim_actuator::low::model::LowActuatorMutableParamsSet;

// All three motors drive the same slide joint, so the world has three controls however few joints
// it has. That count is the bound the setter cases work against.
vsd::World three_motors() {
  vsd::World world = single_joint(JointType::Slide, Eigen::Vector3f::UnitX());
  world.actuators = {on_joint(act::Motor{}), on_joint(act::Motor{}), on_joint(act::Motor{})};
  return world;
}

TEST(SetActuatorCtrls, WritesWithinTheControlsOnly) {
  struct Case {
    std::vector<float> values;
    std::uint64_t offset;
    bool accepted;
    std::vector<float> ctrls;
  };
  // A write is accepted when offset plus count is at most 3. An empty write may therefore sit at
  // offset 3, one past the last control, but not at offset 4.
  const Case cases[] = {
      {{1, 2, 3}, 0, true, {1, 2, 3}},
      {{5}, 2, true, {0, 0, 5}},
      {{}, 3, true, {0, 0, 0}},
      {{5, 6}, 2, false, {0, 0, 0}},
      {{}, 4, false, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    Sim sim(three_motors());
    const auto written = set_actuator_ctrls(sim.state, c.values, c.offset);
    EXPECT_EQ(written.has_value(), c.accepted);
    // A refused write changes nothing. For {5, 6} at offset 2 the 5 alone would fit, yet all three
    // controls stay 0.
    EXPECT_EQ(sim.data().ctrls, c.ctrls);
  }
  Sim sim(three_motors());
  EXPECT_EQ(set_actuator_ctrls(sim.state, std::vector<float>{5, 6}, 2).error(),
            "2 controls from offset 2 exceed the 3 controls of the world");
}

TEST(KeyframeCtrls, GoToTheKeptActuatorOfEachDescriptorActuator) {
  vsd::World world = single_joint(JointType::Slide, Eigen::Vector3f::UnitX());
  // The middle actuator targets a link and is not kept by the compiled world, so descriptor
  // positions 0 and 2 become controls 0 and 1.
  world.actuators = {on_joint(act::Motor{}), actuator(act::Motor{}, act::LinkTarget{"arm"}), on_joint(act::Motor{})};
  vsd::keyframe::Keyframe long_frame;
  long_frame.name = "pose";
  long_frame.ctrl = {1, 2, 3, 4};
  world.keyframes = {long_frame};
  // The capture has to exist before the Sim, because the keyframe warning is logged while the
  // world compiles.
  LogCapture log;
  Sim sim(world);
  EXPECT_NE(log.text().find("tarvensim_hl::compile::linktree|warning|Keyframe \"pose\" has 4 ctrl values but the "
                            "scene has 3 actuators; the extra values are ignored\n"),
            std::string::npos)
      << log.text();
  struct Case {
    std::vector<float> ctrl;
    std::vector<float> ctrls;
  };
  // Values are looked up by descriptor position, not by control index: in {0, 9, 8} the 9 belongs
  // to the dropped actuator and the 8 lands in control 1. A frame that is too short leaves the
  // remaining controls at 0.
  const Case cases[] = {{{1, 2, 3, 4}, {1, 3}}, {{7}, {7, 0}}, {{}, {0, 0}}, {{0, 9, 8}, {0, 8}}};
  for (const Case& c : cases) {
    Sim fresh(world);
    apply_keyframe_ctrls(fresh.model, fresh.state, c.ctrl);
    EXPECT_EQ(fresh.data().ctrls, c.ctrls);
  }
}

TEST(ParamsOverride, OneWorldsGainLeavesTheModelAndOtherWorldsAlone) {
  vsd::World world = single_joint(JointType::Slide, Eigen::Vector3f::UnitX());
  world.actuators = {on_joint(act::Motor{})};
  Sim sim(world);
  auto other = tarvensim_hl::model::make_data(sim.model);
  // The override lives in this state only. With control 1 the force becomes 3 instead of 1, so one
  // step of 0.001 gives a speed of 0.003 here and 0.001 in the other world.
  sim.state.override_buf<LowActuatorMutableParamsSet>(sim.model).params.at(0).gain = 3.0f;
  sim.set_ctrl(0, 1.0f);
  other.try_get_mut<tarvensim_actuator::low::data::ActuatorData>()->ctrls[0] = 1.0f;
  sim.step();
  const auto& graph = sim.model.store().get<tarvensim_hl::pipeline::Pipelines>().step_graph;
  tarvensim_core::pipeline::step_world(graph, sim.model, other);
  EXPECT_FLOAT_EQ(sim.v(), 3.0f * 0.001f);
  EXPECT_FLOAT_EQ(other.get<tarvensim_core::data::kinematics::DofKinematics>().dof_vel[0], 0.001f);
  EXPECT_EQ(sim.model.store().get<LowActuatorMutableParamsSet>().params[0].gain, 1.0f);
  // The other world never gets a parameter set of its own, and its step uses the gain stored in
  // the model.
  EXPECT_FALSE(other.contains<LowActuatorMutableParamsSet>());
}

}  // namespace
