// Subtree sensors on a compiled world: an arm hinged twice at the world carrying a
// hinged hand, against the quantities worked out from the joint angles and rates.

#include <string>
#include <vector>

#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include "sensor_world.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"

namespace {

using namespace sensor_world;
using vsd::sensor::SubtreeSensorType;
using V = Eigen::Vector3f;

// The parameters run link, type, name, while the descriptor is initialised in the order name,
// link, type.
vsd::sensor::SubtreeSensor subtree_sensor(std::string link, SubtreeSensorType type, std::string name) {
  return {std::move(name), std::move(link), type};
}

/// "arm": hinges about x then y at the world origin, unit mass 0.5 below its
/// origin; "hand": a hinge about y 1 below the arm's origin, unit mass 0.5 below.
vsd::World two_hinge_arm() {
  Link hand = pendulum_link("hand", {joint(JointType::Revolute, {0, 1, 0}, "wrist")});
  // Puts the wrist 1 below the arm's origin, twice as deep as the arm's own centre of mass, so the
  // hand's centre hangs 1.5 below the origin when all angles are zero.
  hand.local_translation = V(0, 0, -1);
  // The joint order fixes the order of the coordinates: roll, pitch, then the hand's wrist. The
  // test's q and qd arrays and its product of rotations rely on it.
  Link arm = pendulum_link("arm", {joint(JointType::Revolute, {1, 0, 0}, "roll"),
                                   joint(JointType::Revolute, {0, 1, 0}, "pitch")});
  arm.children = {std::move(hand)};
  vsd::World world;
  world.hierarchy.bodies = {body(std::move(arm))};
  world.sensors.subtree = {subtree_sensor("arm", SubtreeSensorType::Com, "com"),
                           subtree_sensor("arm", SubtreeSensorType::LinVel, "vel"),
                           subtree_sensor("arm", SubtreeSensorType::AngMom, "mom"),
                           subtree_sensor("hand", SubtreeSensorType::Com, "hand_com")};
  return world;
}

// The size is a fatal assertion because the loop reads three elements; it leaves only this helper,
// so the caller goes on to its next sensor.
void expect_values(const std::vector<float>& got, const V& want, const std::string& what) {
  ASSERT_EQ(got.size(), 3u) << what;
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], 2e-5f) << what << " component " << k;
}

TEST(SubtreeSensors, TwoHingeArmMatchesItsJointKinematics) {
  Sim sim(two_hinge_arm());
  const float q[] = {0.4f, -0.7f, 1.1f};
  const float qd[] = {1.5f, -2.0f, 0.8f};
  ASSERT_TRUE(sim.state.set_dof_pos(sim.model, q).has_value());
  // Rates are written straight into the state, in the same roll, pitch, wrist order as the
  // positions.
  sim.state.try_get_mut<tarvensim_core::data::kinematics::DofKinematics>()->dof_vel = {qd[0], qd[1], qd[2]};
  // Running only the forward kinematics graph evaluates the sensors at exactly the given q and qd.
  // A full step would move the joints on, and the closed-form values below would no longer apply.
  const auto& graph = sim.model.store().get<tarvensim_hl::pipeline::Pipelines>().forward_kinematics_graph;
  tarvensim_core::pipeline::step_world(graph, sim.model, sim.state);

  // Each rotation is composed on the right because every hinge axis is given in the frame left by
  // the hinges before it.
  const Eigen::Matrix3f r_roll = Eigen::AngleAxisf(q[0], V::UnitX()).toRotationMatrix();
  const Eigen::Matrix3f r_arm = r_roll * Eigen::AngleAxisf(q[1], V::UnitY()).toRotationMatrix();
  const Eigen::Matrix3f r_hand = r_arm * Eigen::AngleAxisf(q[2], V::UnitY()).toRotationMatrix();
  // The pitch axis is carried along by the roll, and the wrist axis by the whole arm. Pitching
  // about y leaves y unchanged, so both axes coincide in the world and their rates add up: −2.0 +
  // 0.8 = −1.2 rad/s for the hand.
  const V w_arm = qd[0] * V::UnitX() + qd[1] * (r_roll * V::UnitY());
  const V w_hand = w_arm + qd[2] * (r_arm * V::UnitY());
  const V below(0, 0, -0.5f);
  // Both arm hinges pass through the world origin, so the arm's centre moves at ω × r with no
  // added translation.
  const V x_arm = r_arm * below, v_arm = w_arm.cross(x_arm);
  const V wrist = r_arm * V(0, 0, -1);
  const V x_hand = wrist + r_hand * below;
  // The velocity of the wrist, which moves with the arm, plus the hand's own rotation about the
  // wrist.
  const V v_hand = w_arm.cross(wrist) + w_hand.cross(x_hand - wrist);
  // Both links have unit mass, so the mass-weighted means are plain averages.
  const V com = (x_arm + x_hand) / 2, vel = (v_arm + v_hand) / 2;
  // Inertia about each centre is 0.01·1, so each spin term is 0.01 ω.
  const V mom = 0.01f * (w_arm + w_hand) + (x_arm - com).cross(v_arm - vel) + (x_hand - com).cross(v_hand - vel);

  expect_values(sim.values("com"), com, "arm centre");
  expect_values(sim.values("vel"), vel, "arm centre velocity");
  expect_values(sim.values("mom"), mom, "arm angular momentum");
  // The hand carries no further links, so its subtree centre is its own centre of mass and must
  // not include the arm.
  expect_values(sim.values("hand_com"), x_hand, "hand centre");
}

// The marker body exists in both cases, but only the second one makes it mocap and attaches the
// sensor to it.
TEST(SubtreeSensors, CompileErrors) {
  struct Case {
    std::string label;
    std::string link;
    bool mocap;
    std::string message;
  };
  const Case cases[] = {{"unknown link", "nowhere", false, "invalid link name: nowhere"},
                        {"mocap link", "marker", true, "attach sensor to a mocap link is not supported"}};
  for (const Case& c : cases) {
    vsd::World world = two_hinge_arm();
    auto marker = body(pendulum_link("marker", {}));
    marker.mocap = c.mocap;
    world.hierarchy.bodies.push_back(std::move(marker));
    // Replaces the four sensors of the base world, leaving the sensor under test as the only one.
    world.sensors.subtree = {subtree_sensor(c.link, SubtreeSensorType::Com, "s")};
    EXPECT_EQ(compile_error(world), c.message) << c.label;
  }
}

}  // namespace
