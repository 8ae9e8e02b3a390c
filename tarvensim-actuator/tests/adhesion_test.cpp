// Adhesion actuators: collider sets, and the force shared over a link's contacts on
// compiled worlds with the contact pipeline.

#include <cmath>

#include <gtest/gtest.h>

#include "actuator_world.hpp"
#include "tarvensim_actuator/builtin/targets/adhesion/adhesion_actuator.hpp"
#include "tarvensim_actuator/low/model/low_actuator_model.hpp"
#include "tarvensim_collision/low/data/contact_report.hpp"
#include "tarvensim_collision/low/data/contact_set.hpp"
#include "tarvensim_collision/low/model/contact_model.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/pipeline/explicit_force/explicit_force_data.hpp"

namespace {

using namespace actuator_world;
using tarvensim_actuator::builtin::targets::adhesion::AdhesionTargets;
using tarvensim_core::pipeline::explicit_force::ExplicitForceData;

constexpr float kHalf = 0.1f;
// The cube has edge 0.2, so its volume is 0.008 and its mass 1000 × 0.008 = 8. No inertial is
// given in box_world, so this has to agree with the mass the compiler derives from the geometry.
constexpr float kBoxMass = 1000.0f * 8.0f * kHalf * kHalf * kHalf;  // density × volume

Geometry shape(ShapeType type, std::array<float, 3> size, Eigen::Vector3f position = Eigen::Vector3f::Zero()) {
  Geometry g;
  g.shape = type;
  g.size = size;
  g.position = position;
  return g;
}

/// A free box "box" resting on a ground plane (or floating, without the ground),
/// with one adhesion actuator on it.
vsd::World box_world(bool ground, act::Actuator adhesion) {
  vsd::World world;
  if (ground) world.hierarchy.geoms = {shape(ShapeType::Plane, {10, 10, 0.1f})};
  Link box;
  box.name = "box";
  // The box centre sits half an edge above the origin, which puts its lower face on the plane z =
  // 0 from the first step. Without the ground it starts at height 1 and touches nothing.
  box.local_translation = Eigen::Vector3f(0, 0, ground ? kHalf : 1.0f);
  box.geoms = {shape(ShapeType::Box, {kHalf, kHalf, kHalf})};
  world.hierarchy.bodies = {body(box, true)};
  world.simulate_option.timestep = 0.005f;
  world.actuators = {std::move(adhesion)};
  return world;
}

act::Actuator adhesion(float gain, std::optional<Range> ctrlrange = std::nullopt,
                       std::optional<Range> forcerange = std::nullopt, std::string link = "box") {
  act::Actuator a = actuator(act::Adhesion{gain}, act::LinkTarget{std::move(link)});
  a.ctrlrange = ctrlrange;
  a.forcerange = forcerange;
  return a;
}

/// Σ over active contacts of the force along the contact normal.
double normal_force_sum(Sim& sim) {
  // The reported forces run parallel to active_contacts, not to contacts, so entry i goes through
  // contact_index to find its normal. The forces must have been requested through report_flags
  // before stepping, since they are dereferenced here unconditionally.
  const auto& report = sim.state.get<tarvensim_collision::low::data::ContactReport>();
  const auto& set = sim.state.get<tarvensim_collision::low::data::ContactData>().set;
  double sum = 0.0;
  for (std::size_t i = 0; i < set.active_contacts.size(); ++i) {
    sum += report.forces->first[i].dot(set.contacts[set.active_contacts[i].contact_index].normal);
  }
  return sum;
}

TEST(AdhesionActuator, ForceIsClampedThenSharedOverTheContacts) {
  struct Case {
    float gain, ctrl;
    std::optional<Range> ctrlrange, forcerange;
    float force;
  };
  // The control is clamped before the gain and the force after it. With gain 10 and control 5, the
  // range [0, 3] gives 10 × 3 = 30, and the force range [0, 20] then cuts that to 20. The last
  // row, with zero control, checks the weight alone.
  const Case cases[] = {
      {1, 10, std::nullopt, std::nullopt, 10},
      {10, 5, Range{0, 3}, std::nullopt, 30},
      {10, 5, Range{0, 3}, Range{0, 20}, 20},
      {1, 0, std::nullopt, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    Sim sim(box_world(true, adhesion(c.gain, c.ctrlrange, c.forcerange)));
    sim.model.store_mut().try_get_mut<tarvensim_collision::low::model::ContactModel>()->report_flags.contact_forces =
        true;
    sim.set_ctrl(0, c.ctrl);
    // 400 steps of 0.005 are two seconds, enough for the contacts to settle so that a static
    // balance can be compared. The weight is 8 × 9.81 = 78.48, so F = 30 should give a normal sum
    // near 108.48, within 1 percent.
    sim.step(400);
    // The box is pulled onto the plane: the contacts carry its weight plus F.
    EXPECT_NEAR(normal_force_sum(sim), kBoxMass * 9.81 + c.force, 0.01 * (kBoxMass * 9.81 + c.force));
    // One contact per lower corner is what makes the equal shares cancel in torque, so the force
    // checks below depend on this count.
    ASSERT_EQ(sim.state.get<tarvensim_collision::low::data::ContactData>().set.contacts.size(), 4u);
    // F / 4 along −z at each corner: a pure downward force on the box, no torque.
    const auto forces = sim.scratch<ExplicitForceData>([](const ExplicitForceData& d) { return d.forces; });
    // A free box has six degrees of freedom, three translational followed by three rotational, so
    // index 2 is the vertical force.
    ASSERT_EQ(forces.size(), 6u);
    EXPECT_NEAR(forces[0], 0.0f, 1e-4f);
    EXPECT_NEAR(forces[1], 0.0f, 1e-4f);
    EXPECT_NEAR(forces[2], -c.force, 1e-4f * (1 + c.force));
    for (int k = 3; k < 6; ++k) EXPECT_NEAR(forces[k], 0.0f, 1e-3f * (1 + c.force));
  }
}

TEST(AdhesionActuator, NothingWithoutContacts) {
  Sim sim(box_world(false, adhesion(1)));
  sim.set_ctrl(0, 100.0f);
  sim.step();
  const auto forces = sim.scratch<ExplicitForceData>([](const ExplicitForceData& d) { return d.forces; });
  // The comparison is exact because nothing may be added to the force record at all, even with a
  // control of 100.
  EXPECT_EQ(forces, std::vector<float>(6, 0.0f));
}

TEST(AdhesionActuator, CollidersOfEachTarget) {
  // Link "pair" has two geometries, "one" has one, "bare" none (its actuator exerts nothing).
  vsd::World world;
  world.hierarchy.geoms = {shape(ShapeType::Plane, {10, 10, 0.1f})};
  Link pair;
  pair.name = "pair";
  pair.local_translation = Eigen::Vector3f(0, 0, kHalf);
  // The sphere's lowest point is 0.2 − 0.05 = 0.15 above the box centre, clear of the box top at
  // 0.1. It serves to give this link a second geometry.
  pair.geoms = {shape(ShapeType::Box, {kHalf, kHalf, kHalf}), shape(ShapeType::Sphere, {0.05f, 0, 0}, {0, 0, 0.2f})};
  Link one;
  one.name = "one";
  one.local_translation = Eigen::Vector3f(2, 0, kHalf);
  one.geoms = {shape(ShapeType::Box, {kHalf, kHalf, kHalf})};
  world.hierarchy.bodies = {body(pair, true), body(one, true), body(mass_link("bare", {}, 1.0f, 0.1f, {4, 0, 1}), true)};
  world.simulate_option.timestep = 0.005f;
  world.actuators = {adhesion(1, std::nullopt, std::nullopt, "pair"), adhesion(1, std::nullopt, std::nullopt, "one"),
                     adhesion(1, std::nullopt, std::nullopt, "bare")};
  Sim sim(world);
  const auto& targets = sim.model.store().get<AdhesionTargets>();
  // Actuator k owns the items from offsets[k] up to offsets[k + 1], so three actuators need four
  // offsets: "pair" has 0 to 2, "one" has 2 to 3, and "bare" the empty run 3 to 3.
  EXPECT_EQ(targets.offsets, (std::vector<std::uint64_t>{0, 2, 3, 3}));
  const auto& apparent = sim.model.store().get<tarvensim_hl::model::apparent::ApparentModel>();
  std::vector<std::uint64_t> expected;
  // The expected list is rebuilt from the apparent model by going from link to geometries to
  // colliders. One geometry may map to several consecutive colliders, hence the inner loop. The
  // order is by actuator, then by geometry within the link.
  for (const std::string name : {"pair", "one"}) {
    for (const std::uint64_t g : apparent.links.at(apparent.link_names.at(name)).geoms) {
      const auto& map = apparent.geom_low_maps.at(g);
      for (std::uint64_t c = 0; c < map.collider_count; ++c) expected.push_back(map.first_collider + c);
    }
  }
  EXPECT_EQ(targets.items, expected);
  const auto& low = sim.model.store().get<tarvensim_actuator::low::model::LowActuatorModel>();
  ASSERT_EQ(low.low_actuators.size(), 3u);
  for (std::uint64_t k = 0; k < 3; ++k) {
    // The target index of an adhesion actuator is its row in AdhesionTargets, not the index of the
    // link.
    EXPECT_EQ(low.low_actuators[k].target_index, k);
    EXPECT_EQ(low.low_actuators[k].ctrl_index, k);
  }
  sim.set_ctrl(2, 50.0f);
  sim.step();
  // The bare body falls under gravity alone: v_z = −g h after one step.
  const auto& scene = sim.model.store().get<tarvensim_core::model::scene::LowPhyScene>();
  // Floating bases are numbered in body order, so 2 is "bare". Adding 2 to the start of its
  // translation joint's velocities selects z, and the expected value is −9.81 × 0.005 = −0.04905.
  const std::uint64_t translation = *apparent.floating_bases.at(2).low_joint;
  EXPECT_NEAR(sim.v(scene.joints.joints.at(translation).dof_vel_start + 2), -9.81f * 0.005f, 1e-6f);
}

// Both the actuator type and the target type have to fit; each refused case changes just one of
// them.
TEST(AdhesionActuator, OnlyAdhesionOnALinkMatches) {
  tarvensim_actuator::builtin::targets::adhesion::AdhesionActuatorSpec spec;
  EXPECT_TRUE(spec.matches(adhesion(1)));
  EXPECT_FALSE(spec.matches(actuator(act::Adhesion{1}, act::JointTarget{"j"})));
  EXPECT_FALSE(spec.matches(actuator(act::Adhesion{1}, act::TendonTarget{"t"})));
  EXPECT_FALSE(spec.matches(actuator(act::Motor{}, act::LinkTarget{"box"})));
}

}  // namespace
