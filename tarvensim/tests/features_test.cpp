// A scene using sites, sensors, actuators, tendons and a joint coupling compiles
// with every feature built and behaves as its features say.

#include <cmath>

#include <gtest/gtest.h>

#include "front_world.hpp"
#include "tarvensim/sim_api.hpp"
#include "tarvensim/simulator.hpp"
#include "tarvensim_actuator/apparent/apparent_actuator_set.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_equality/low/model/equality_model.hpp"
#include "tarvensim_hl/model/initial_state.hpp"
#include "tarvensim_hl/model/world_bound.hpp"
#include "tarvensim_hl/sites/site_model.hpp"
#include "tarvensim_sensors/low/data/sensor_data.hpp"
#include "tarvensim_tendon/low/model/tendon_model.hpp"

namespace {

using namespace front_world;
using tarvensim_core::data::InstanceState;

/// Two hinges with a site at the tip, position sensors on both joints, a motor on
/// the first, a tendon over both and an equality holding the second joint at the
/// first one's angle.
vsd::World featured_chain() {
  vsd::World world = actuated_chain(1, 0.002f);
  world.hierarchy.bodies[0].link.children = {pendulum_link("l1", hinge("j1"), 0.5f, 1.0f, 0.5f)};
  vsd::multibody::site::Site tip;
  tip.name = "tip";
  tip.position = Eigen::Vector3f(0, 0, -0.5f);
  world.hierarchy.bodies[0].link.children[0].sites = {tip};
  world.sensors.joint = {{"a0", "j0", vsd::sensor::JointSensorType::JointPos},
                         {"a1", "j1", vsd::sensor::JointSensorType::JointPos}};
  vsd::tendon::JointTendon tendon;
  tendon.name = "sum";
  tendon.joints = {{"j0", 1.0f}, {"j1", 1.0f}};
  world.tendon_set.joint_tendons = {tendon};
  vsd::constraint::EqualityJoint coupling;
  coupling.name = "follow";
  coupling.joint_a = "j1";
  coupling.joint_b = "j0";
  coupling.polycoeff = {0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
  world.equality_constraint_set.joints = {coupling};
  return world;
}

TEST(Features, EveryFeatureOfTheSceneIsCompiledAndActs) {
  const Model model = compiled(featured_chain());
  const auto& store = model.store();
  EXPECT_EQ(store.get<tarvensim_sites::model::SiteModel>().sites.size(), 1u);
  EXPECT_EQ(store.get<tarvensim_actuator::apparent::ApparentActuatorSet>().actuators.size(), 1u);
  EXPECT_TRUE(store.contains<tarvensim_tendon::low::model::TendonModel>());
  EXPECT_TRUE(store.contains<tarvensim_equality::low::model::EqualityModel>());
  EXPECT_TRUE(store.contains<tarvensim_hl::model::WorldBound>());

  InstanceState state = tarvensim_hl::model::make_data(model);
  vsd::keyframe::Keyframe start;
  start.dof_pos = {0.3f, 0.0f};
  ASSERT_TRUE(tarvensim::SimApi::set_keyframe(model, state, start).has_value());
  tarvensim::simulator::forward_kinematic(model, state);
  for (int i = 0; i < 500; ++i) tarvensim::simulator::step(model, state);  // 1 s

  const auto& q = tarvensim_core::query::query<const tarvensim_core::data::kinematics::DofKinematics&>(state).dof_pos;
  // The coupling pulls the second joint to the first one's angle.
  EXPECT_NEAR(q[1], q[0], 0.02f);
  // The position sensors read the joints.
  const auto& values = state.get<tarvensim_sensors::low::data::SensorData>().values;
  ASSERT_EQ(values.size(), 2u);
  EXPECT_NEAR(values[0], q[0], 0.01f);
  EXPECT_NEAR(values[1], q[1], 0.01f);
}

}  // namespace
