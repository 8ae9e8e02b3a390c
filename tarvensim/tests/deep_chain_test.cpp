// Chains of thousands of nested links compile on a thread with a small stack: every pass
// over the link tree walks it with an explicit stack or in parent-before-child order.

#include <cmath>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "common_compiler/include_checker.hpp"
#include "tarven_testing/small_stack.hpp"
#include "common_compiler/load.hpp"
#include "front_world.hpp"
#include "mjcf2vsd/compile/mujoco.hpp"
#include "mjcf_parser/elements/mujoco.hpp"
#include "tarvensim_actuator/apparent/apparent_actuator_set.hpp"
#include "tarvensim/simulator.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_hl/model/initial_state.hpp"
#include "velkora_scene_descriptor/serde/debug_text.hpp"

namespace {

using namespace front_world;
using tarvensim_core::data::InstanceState;

constexpr int kDepth = 5000;
/// Far less than a recursion over 5,000 links needs.
constexpr std::size_t kSmallStack = 256 * 1024;

/// Runs `work` on a new thread whose stack is `kSmallStack` bytes, and waits for it.
void on_small_stack(const std::function<void()>& work) { tarven_testing::run_on_small_stack(work, kSmallStack); }

/// `depth` links nested one in the next, each a 10 g sphere 2 cm below its parent, on a
/// hinge about y below the base when `hinged` (the base tilted), else welded; the base
/// floats free.
vsd::World chain(int depth, bool hinged) {
  Link tip;
  for (int i = depth - 1; i >= 0; --i) {
    Link link;
    link.name = "l" + std::to_string(i);
    link.local_translation = Eigen::Vector3f(0, 0, -0.02f);
    if (hinged && i > 0) link.joints = {hinge("j" + std::to_string(i))};
    link.geoms = {geometry(ShapeType::Sphere, {0.005f, 0, 0})};
    link.inertial.mass = 0.01f;
    link.inertial.diag_inertia = Eigen::Vector3f::Constant(1e-7f);
    if (i + 1 < depth) link.children.push_back(std::move(tip));
    tip = std::move(link);
  }
  tip.local_translation = Eigen::Vector3f(0, 0, 200.0f);
  if (hinged) tip.local_rotation = Eigen::Quaternionf(Eigen::AngleAxisf(0.3f, Eigen::Vector3f::UnitY()));
  vsd::multibody::body::Body body;
  body.link = std::move(tip);
  body.free = vsd::multibody::joint::FreeJoint{};
  vsd::World world;
  world.simulate_option.timestep = 0.001f;
  world.hierarchy.bodies.push_back(std::move(body));
  return world;
}

/// The MJCF records of the same chain as read from a file: `depth` <body> elements nested
/// one in the next, each with a sphere <geom> and, when `hinged`, a hinge below the base.
mjcf_parser::model::Mujoco mjcf_chain(int depth, bool hinged) {
  namespace m = mjcf_parser::model;
  m::Body tip;
  for (int i = depth - 1; i >= 0; --i) {
    m::Body body;
    body.name = "b" + std::to_string(i);
    body.pos = std::array<float, 3>{0, 0, i == 0 ? 200.0f : -0.02f};
    if (i == 0) body.free_joint = m::FreeJoint{};
    if (hinged && i > 0) {
      m::Joint joint;
      joint.name = "j" + std::to_string(i);
      joint.type_ = m::JointType::hinge;
      joint.axis = std::array<float, 3>{0, 1, 0};
      body.joints.push_back(std::move(joint));
    }
    m::Geom sphere;
    sphere.type_ = m::GeomType::sphere;
    sphere.size = std::vector<float>{0.005f};
    body.child_nodes.emplace_back(std::move(sphere));
    if (i + 1 < depth) body.child_nodes.emplace_back(std::move(tip));
    tip = std::move(body);
  }
  m::WorldBody world;
  world.child_nodes.emplace_back(std::move(tip));
  m::Mujoco mujoco;
  mujoco.bodies.push_back(std::move(world));
  return mujoco;
}

/// A hinged body inside `depth` nested <frame>s inside `depth` nested one-copy
/// <replicate>s, and a motor on its hinge: the motor follows the hinge's copy through
/// every level.
mjcf_parser::model::Mujoco mjcf_frames_and_replicates(int depth) {
  namespace m = mjcf_parser::model;
  m::Body body;
  body.name = "b";
  m::Joint hinge;
  hinge.name = "j";
  body.joints.push_back(std::move(hinge));
  m::Geom sphere;
  sphere.type_ = m::GeomType::sphere;
  sphere.size = std::vector<float>{0.05f};
  body.child_nodes.emplace_back(std::move(sphere));
  m::TreeNode node(std::move(body));
  for (int i = 0; i < depth; ++i) {
    m::Frame frame;
    frame.pos = std::array<float, 3>{0, 0, 0.001f};
    frame.nodes.push_back(std::move(node));
    node = m::TreeNode(std::move(frame));
  }
  for (int i = 0; i < depth; ++i) {
    m::Replicate replicate;
    replicate.count = 1;
    replicate.nodes.push_back(std::move(node));
    node = m::TreeNode(std::move(replicate));
  }
  m::WorldBody world;
  world.child_nodes.push_back(std::move(node));
  m::Motor motor;
  motor.joint = "j";
  m::Mujoco mujoco;
  mujoco.bodies.push_back(std::move(world));
  mujoco.actuator.push_back(m::Actuator{{m::ActuatorType(std::move(motor))}});
  return mujoco;
}

/// The MJCF records compiled to a scene descriptor, then to a model.
std::optional<Model> compiled_mjcf(mjcf_parser::model::Mujoco mujoco) {
  const common_compiler::MockAsyncLoader loader;
  common_compiler::CycleIncludeChecker includes;
  auto world = mjcf2vsd::compile::compile_mujoco(std::move(mujoco), std::nullopt, loader, includes);
  if (!world) {
    ADD_FAILURE() << world.error().message();
    return std::nullopt;
  }
  const vsd::World copy = *world;
  EXPECT_EQ(vsd::serde::debug_text(copy), vsd::serde::debug_text(*world));
  return compiled(std::move(*world));
}

bool all_finite(const std::vector<float>& values) {
  for (float v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

TEST(DeepChain, HingedRopeOfFiveThousandLinksCompilesOnASmallStack) {
  std::optional<Model> model;
  on_small_stack([&] { model = compiled(chain(kDepth, true)); });
  ASSERT_TRUE(model.has_value());
  const InstanceState state = tarvensim_hl::model::make_data(*model);
  const auto& kinematics = tarvensim_core::query::query<const tarvensim_core::data::kinematics::DofKinematics&>(state);
  EXPECT_EQ(kinematics.dof_pos.size(), 7u + kDepth - 1);
}

TEST(DeepChain, WeldedChainOfFiveThousandLinksFallsFreelyWithFiniteState) {
  std::optional<Model> model;
  on_small_stack([&] { model = compiled(chain(kDepth, false)); });
  ASSERT_TRUE(model.has_value());
  InstanceState state = tarvensim_hl::model::make_data(*model);
  tarvensim::simulator::Stepper stepper(*model);
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(stepper.step(state).has_value()) << "step " << i;
  const auto& kinematics = tarvensim_core::query::query<const tarvensim_core::data::kinematics::DofKinematics&>(state);
  ASSERT_EQ(kinematics.dof_pos.size(), 7u);
  EXPECT_TRUE(all_finite(kinematics.dof_pos));
  EXPECT_TRUE(all_finite(kinematics.dof_vel));
  // One second of free fall: z drops by g/2.
  EXPECT_NEAR(kinematics.dof_pos[2], 200.0f - 0.5f * 9.81f, 0.05f);
}

TEST(DeepChain, MjcfBodiesNestedFiveThousandDeepCompileOnASmallStack) {
  for (bool hinged : {true, false}) {
    std::optional<Model> model;
    on_small_stack([&] { model = compiled_mjcf(mjcf_chain(kDepth, hinged)); });
    ASSERT_TRUE(model.has_value());
    const InstanceState state = tarvensim_hl::model::make_data(*model);
    const auto& kinematics =
        tarvensim_core::query::query<const tarvensim_core::data::kinematics::DofKinematics&>(state);
    EXPECT_EQ(kinematics.dof_pos.size(), hinged ? 7u + kDepth - 1 : 7u);
  }
}

TEST(DeepChain, FramesAndReplicatesNestedFiveThousandDeepCompileOnASmallStack) {
  std::optional<Model> model;
  on_small_stack([&] { model = compiled_mjcf(mjcf_frames_and_replicates(kDepth)); });
  ASSERT_TRUE(model.has_value());
  const InstanceState state = tarvensim_hl::model::make_data(*model);
  EXPECT_EQ(tarvensim_core::query::query<const tarvensim_core::data::kinematics::DofKinematics&>(state).dof_pos.size(),
            1u);
  EXPECT_EQ(model->store().get<tarvensim_actuator::apparent::ApparentActuatorSet>().actuators.size(), 1u);
}

}  // namespace
