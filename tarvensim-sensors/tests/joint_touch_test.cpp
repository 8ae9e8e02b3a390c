// Joint and touch sensors on compiled, stepping worlds.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sensor_world.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"

namespace joint_touch_test {

namespace {

using namespace sensor_world;
using tarvensim_core::data::kinematics::DofKinematics;
using vsd::sensor::JointSensorType;

// Gives write access to the live joint state. The pointer is dereferenced unchecked, so the state
// must already hold DofKinematics.
DofKinematics& dofs(Sim& sim) { return *sim.state.try_get_mut<DofKinematics>(); }

// Runs the forward kinematics graph in place of a full step. The tests call it after writing
// positions or velocities by hand, so that the sensors show that state before any stepping.
void run_forward_kinematics(Sim& sim) {
  const auto& graph = sim.model.store().get<tarvensim_hl::pipeline::Pipelines>().forward_kinematics_graph;
  tarvensim_core::pipeline::step_world(graph, sim.model, sim.state);
}

/// A pendulum on joint "j" of the given type, with position and velocity sensors.
vsd::World pendulum(JointType type, Eigen::Vector3f axis) {
  vsd::World world;
  world.hierarchy.bodies = {body(pendulum_link("bob", {joint(type, axis, "j")}))};
  world.sensors.joint = {joint_sensor("j", JointSensorType::JointPos, "pos"),
                         joint_sensor("j", JointSensorType::JointVel, "vel")};
  world.simulate_option.timestep = 0.002f;
  return world;
}

TEST(JointSensors, ReadTheStateTheStepStartedFrom) {
  struct Case {
    std::string label;
    JointType type;
    Eigen::Vector3f axis;
  };
  // The slide axis has unit length (0.36 + 0.64 = 1) and a vertical part, so gravity moves the
  // slider as well as the hinge.
  const Case cases[] = {{"hinge", JointType::Revolute, {0, 1, 0}}, {"slide", JointType::Slide, {0.6f, 0, 0.8f}}};
  for (const Case& c : cases) {
    Sim sim(pendulum(c.type, c.axis));
    const float start[] = {0.5f};
    ASSERT_TRUE(sim.state.set_dof_pos(sim.model, start).has_value());
    dofs(sim).dof_vel.at(0) = -2.0f;
    run_forward_kinematics(sim);
    EXPECT_EQ(sim.value("pos"), 0.5f) << c.label;
    EXPECT_EQ(sim.value("vel"), -2.0f) << c.label;
    // Gravity swings the pendulum; every step's readings are the state it began with.
    for (int k = 0; k < 200; ++k) {
      // Both values are copied before the step, since stepping overwrites them. The comparison is
      // exact, as a reading should be the stored number itself and not a recomputed one.
      const float q = dofs(sim).dof_pos.at(0), v = dofs(sim).dof_vel.at(0);
      sim.step();
      ASSERT_EQ(sim.value("pos"), q) << c.label << " step " << k;
      ASSERT_EQ(sim.value("vel"), v) << c.label << " step " << k;
    }
    // Guards the loop above: if nothing had moved, stale readings would have passed every
    // comparison.
    EXPECT_NE(dofs(sim).dof_pos.at(0), 0.5f) << c.label;
  }
}

TEST(JointSensors, SphericalJointReportsItsFirstCoordinate) {
  Sim sim(pendulum(JointType::Ball, {0, 0, 1}));
  const Eigen::Quaternionf q = Eigen::Quaternionf(Eigen::AngleAxisf(0.8f, Eigen::Vector3f(1, 2, 3).normalized()));
  // A ball joint has four position coordinates, in the order x, y, z, w, but three velocities.
  // Each sensor holds one number, so the checks expect element 0 of each: q.x() and 0.25.
  const float pos[] = {q.x(), q.y(), q.z(), q.w()};
  ASSERT_TRUE(sim.state.set_dof_pos(sim.model, pos).has_value());
  dofs(sim).dof_vel = {0.25f, -1.0f, 2.0f};
  run_forward_kinematics(sim);
  EXPECT_EQ(sim.value("pos"), q.x());
  EXPECT_EQ(sim.value("vel"), 0.25f);
}

constexpr float kHalf = 0.1f;
constexpr double kBoxMass = 1000.0 * 8.0 * kHalf * kHalf * kHalf;  // density × volume
// 1000 × 8 × 0.001 gives 8 kg, so the weight is about 78.5 N and the 1% tolerance used below is
// about 0.8 N.
constexpr double kWeight = kBoxMass * 9.81;

/// A box resting on the floor, with touch sensors on world sites and on the box.
vsd::World box_on_pads() {
  vsd::World world;
  world.hierarchy.geoms = {geometry(ShapeType::Plane, {10, 10, 0.1f})};
  // The first four sites are centred at or just above the box's footprint and differ in shape and
  // height, while "aside" is centred 2 m away along x. The box's contacts lie within 0.1 m of the
  // origin on each axis.
  world.hierarchy.sites = {site("under", SiteShape::Box, {0.3f, 0.3f, 0.05f}),
                           site("raised", SiteShape::Box, {0.3f, 0.3f, 0.05f}, {0, 0, 0.02f}),
                           site("round", SiteShape::Sphere, {0.5f, 0, 0}),
                           site("upright", SiteShape::Cylinder, {0.5f, 0.01f, 0}),
                           site("aside", SiteShape::Box, {0.3f, 0.3f, 0.05f}, {2, 0, 0})};
  Link box;
  box.name = "box";
  // Starts 1 mm above the floor, so the box settles almost at once without a hard landing.
  box.local_translation = Eigen::Vector3f(0, 0, kHalf + 1e-3f);
  box.geoms = {geometry(ShapeType::Box, {kHalf, kHalf, kHalf})};
  // This site rides on the box, centred on its underside. It checks a sensor on the moving body,
  // where the others are fixed in the world.
  box.sites = {site("bottom", SiteShape::Box, {0.12f, 0.12f, 0.02f}, {0, 0, -kHalf})};
  world.hierarchy.bodies = {body(std::move(box), true)};
  for (const char* name : {"under", "raised", "round", "upright", "aside", "bottom"}) {
    // Each sensor takes its site's name, which lets the tests look readings up by site.
    world.sensors.touch.push_back(touch_sensor(name, name));
  }
  world.simulate_option.timestep = 0.005f;
  return world;
}

TEST(TouchSensors, ReadTheWeightOfARestingBoxInsideTheirVolume) {
  Sim sim(box_on_pads());
  sim.step(400);  // 2 s: at rest
  struct Case {
    std::string site;
    double expected;
  };
  // "aside" watches the floor too, but the contacts' rays pass far from its volume.
  const Case cases[] = {{"under", kWeight}, {"raised", kWeight}, {"round", kWeight},
                        {"upright", kWeight}, {"aside", 0.0},   {"bottom", kWeight}};
  for (const Case& c : cases) EXPECT_NEAR(sim.value(c.site), c.expected, 0.01 * kWeight) << c.site;

  // Lifted clear of the floor, nothing touches on the next step.
  std::vector<float> pos = dofs(sim).dof_pos;
  // Index 2 is the height of the free joint. The exact zeros below also show that no force from
  // the resting phase is carried over.
  pos.at(2) += 1.0f;
  ASSERT_TRUE(sim.state.set_dof_pos(sim.model, pos).has_value());
  sim.step();
  for (const Case& c : cases) EXPECT_EQ(sim.value(c.site), 0.0f) << c.site;
}

TEST(TouchSensors, FallingBoxReadsNothingUntilItLands) {
  vsd::World world = box_on_pads();
  // Only the starting height changes; the world is a local copy, so the other test keeps its 1 mm
  // gap.
  world.hierarchy.bodies[0].link.local_translation = Eigen::Vector3f(0, 0, 1.0f);
  Sim sim(world);
  sim.step(50);  // 0.25 s of free fall: still 0.7 m up
  EXPECT_EQ(sim.value("under"), 0.0f);
  // Another 3 s. The 0.9 m drop takes about 0.43 s, which leaves ample time for the impact to die
  // out before the weight is compared.
  sim.step(600);
  EXPECT_NEAR(sim.value("under"), kWeight, 0.01 * kWeight);
}

}  // namespace

}  // namespace joint_touch_test
