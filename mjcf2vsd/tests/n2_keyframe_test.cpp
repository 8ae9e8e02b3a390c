/*
 * Compiles keyframes against a KeyframeContext, which pairs a body tree with one flag per actuator
 * telling whether it was kept. KeyStatistic counts the positions and velocities the tree calls
 * for, and compile measures the parsed qpos and qvel lists against those counts. Quaternions are
 * reordered on the way, since the input has w first and the output has w last. A wrong qpos or
 * qvel length is an error, while a wrong ctrl length only logs a warning.
 */
#include "mjcf2vsd/compile/keyframe.hpp"

#include <gtest/gtest.h>

#include <tarven_log_testing/log_capture.hpp>

namespace {

using tarven_log_testing::LogCapture;

namespace model = mjcf_parser::model;
namespace mb = velkora_scene_descriptor::multibody;
using mjcf2vsd::compile::keyframe::compile;
using mjcf2vsd::compile::keyframe::KeyframeContext;
using mjcf2vsd::compile::keyframe::KeyStatistic;

mb::joint::Joint joint(mb::joint::JointType type) {
  mb::joint::Joint j;
  j.type_ = type;
  return j;
}

/// A floating body whose tree holds two hinges: one on the root link, one on its child.
std::vector<mb::body::Body> bodies() {
  mb::body::Body floating;
  floating.free = mb::joint::FreeJoint{};
  floating.link.joints = {joint(mb::joint::JointType::Revolute)};
  floating.link.children.resize(1);
  floating.link.children[0].joints = {joint(mb::joint::JointType::Revolute)};
  return {floating};
}

// An attribute left as nullopt stands for one missing from the element. The name and info are
// fixed because the expected error and warning texts quote them.
model::Key key(std::optional<std::string> qpos, std::optional<std::string> qvel = {},
               std::optional<std::string> ctrl = {}) {
  model::Key k;
  k.name = "home";
  k.qpos = std::move(qpos);
  k.qvel = std::move(qvel);
  k.ctrl = std::move(ctrl);
  k.info = "at line: 3 in: m.xml";
  return k;
}

TEST(KeyframeCompile, FreeBodyWithTwoHinges) {
  const auto tree = bodies();
  const KeyframeContext context{tree, {}};
  const auto statistic = KeyStatistic::from(context);
  // The free joint takes 7 positions (3 for translation, 4 for the quaternion) but 6 velocities,
  // and each hinge adds one to both: 7 + 2 = 9 and 6 + 2 = 8. The child link's hinge counts too.
  EXPECT_EQ(statistic.num_dof_pos(), 9u);
  EXPECT_EQ(statistic.num_dof_vel(), 8u);
  const auto out = compile({model::Keyframe{{key("0 0 1 1 0 0 0 0.5 0.2", "0 0 0 0 0 0 1 2")}}}, context);
  ASSERT_TRUE(out.has_value()) << out.error().message();
  ASSERT_EQ(out->size(), 1u);
  EXPECT_EQ((*out)[0].name, "home");
  EXPECT_EQ((*out)[0].time, std::nullopt);
  // Input quaternion 1 0 0 0 comes out as 0 0 0 1, while the translation before it and the hinge
  // angles after it keep their places.
  EXPECT_EQ((*out)[0].dof_pos, (std::vector<float>{0, 0, 1, 0, 0, 0, 1, 0.5f, 0.2f}));
  EXPECT_EQ((*out)[0].dof_vel, (std::vector<float>{0, 0, 0, 0, 0, 0, 1, 2}));
}

TEST(KeyframeCompile, BallQuaternionAndEmptyLists) {
  mb::body::Body fixed;
  // The slide takes one value, so the ball's quaternion starts at index 1; reordering has to
  // follow the joint layout rather than a fixed offset.
  fixed.link.joints = {joint(mb::joint::JointType::Slide), joint(mb::joint::JointType::Ball)};
  const std::vector<mb::body::Body> tree{fixed};
  const KeyframeContext context{tree, {}};
  auto timed = key({});
  timed.time = 1.5f;
  const auto out = compile({model::Keyframe{{key("0.3 1 0 0 0")}}, model::Keyframe{{timed}}}, context);
  ASSERT_TRUE(out.has_value());
  ASSERT_EQ(out->size(), 2u);
  EXPECT_EQ((*out)[0].dof_pos, (std::vector<float>{0.3f, 0, 0, 0, 1}));
  // A missing list stays empty and is not measured against the tree, although this tree has five
  // positions.
  EXPECT_TRUE((*out)[1].dof_pos.empty());
  EXPECT_TRUE((*out)[1].dof_vel.empty());
  EXPECT_TRUE((*out)[1].ctrl.empty());
  EXPECT_EQ((*out)[1].time, 1.5f);
}

TEST(KeyframeCompile, LengthErrors) {
  const auto tree = bodies();
  const KeyframeContext context{tree, {}};
  struct Case {
    model::Key key;
    std::string error;
  };
  auto unnamed = key({}, "1 2");
  unnamed.name.reset();
  // Ten values against nine, then two against eight with a name that is printed without quotes,
  // then text that is not a number, which is reported as a parse error instead of a length error.
  const Case cases[] = {
      {key("0 0 1 1 0 0 0 0.5 0.2 9"),
       "keyframe:\"home\" qpos:10 must have same length as num_dof_pos:9 \"at line: 3 in: m.xml\""},
      {unnamed, "keyframe:unnamed qvel:2 must have same length as num_dof_vel:8 \"at line: 3 in: m.xml\""},
      {key("1 x"), "faild to parse vec from:1 x at line: 3 in: m.xml"},
  };
  for (const auto& c : cases) {
    const auto out = compile({model::Keyframe{{c.key}}}, context);
    ASSERT_FALSE(out.has_value());
    EXPECT_EQ(out.error().message(), c.error);
  }
}

TEST(KeyframeCompile, ControlsFollowTheCompiledActuators) {
  LogCapture log;
  const std::vector<mb::body::Body> tree;
  const KeyframeContext all_kept{tree, {true, true}};
  EXPECT_EQ((*compile({model::Keyframe{{key({}, {}, "1 2")}}}, all_kept))[0].ctrl, (std::vector<float>{1, 2}));
  EXPECT_EQ(log.text(), "");

  // The second actuator was not kept, so of the controls 1 2 3 the middle one is dropped. The
  // count is still compared with the two kept actuators, hence the warning on an otherwise
  // successful compile.
  const KeyframeContext one_skipped{tree, {true, false, true}};
  const auto out = compile({model::Keyframe{{key({}, {}, "1 2 3")}}}, one_skipped);
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ((*out)[0].ctrl, (std::vector<float>{1, 3}));
  const std::string warning =
      "mjcf2vsd::compile::keyframe|warning|keyframe:\"home\" ctrl:3 must have same length as num_act:2 \n";
  EXPECT_EQ(log.text(), warning);

  // Four controls match neither the three flags nor the two kept actuators, so the values cannot
  // be assigned to flags and pass through unfiltered.
  const auto odd = compile({model::Keyframe{{key({}, {}, "1 2 3 4")}}}, one_skipped);
  EXPECT_EQ((*odd)[0].ctrl, (std::vector<float>{1, 2, 3, 4}));
}

}  // namespace
