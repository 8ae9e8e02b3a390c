// The overlays drawn from the simulation state: report switches, world axes, hierarchy,
// initial bound, contacts and velocities.

#include "tarvenapp/gizmos/body_gizmos.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "support/gizmo_app.hpp"
#include "tarven_utils/fault.hpp"
#include "support/sim_models.hpp"
#include "tarvensim_broadphase/impls/model/broad_phase_model.hpp"
#include "tarvensim_collision/low/data/contact_set.hpp"
#include "tarvensim_collision/low/model/contact_model.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_hl/model/world_bound.hpp"

namespace tarvenapp_test {
namespace {

using Eigen::Vector3f;
using tarvenapp::gizmos::GizmosSettings;
namespace colors {
// The tests pick lines out of the buffer by colour, so these have to equal what the overlays draw.
// Green serves the Y axis, the hierarchy and the initial bound alike, so a test that reads green
// turns on one of these overlays at a time.
constexpr std::array<float, 4> green{0, 128.0f / 255, 0, 1}, red{1, 0, 0, 1}, blue{0, 0, 1, 1},
    purple{128.0f / 255, 0, 128.0f / 255, 1}, olive{128.0f / 255, 128.0f / 255, 0, 1};
}

/// A ball of 10 N weight (10 / 9.81 kg) resting on a ground plane.
constexpr const char* kBallOnGround = R"(<mujoco>
  <option timestep="0.005"/>
  <worldbody>
    <geom name="ground" type="plane" size="5 5 0.1"/>
    <body name="ball" pos="0 0 0.1">
      <freejoint/>
      <geom type="sphere" size="0.1" mass="1.019367992"/>
    </body>
  </worldbody>
</mujoco>)";

// Returns a reference into the simulator's own model, looked up on each call, so a check made
// after a frame sees what that frame left in the flags.
const tarvensim_collision::low::model::ReportFlags& contact_flags(GizmoApp& g) {
  return g.sim().model->store().get<tarvensim_collision::low::model::ContactModel>().report_flags;
}
const tarvensim_broadphase::impls::model::BroadPhaseReportFlags& broad_phase_flags(GizmoApp& g) {
  return g.sim().model->store().get<tarvensim_broadphase::impls::model::BroadPhaseModel>().report_flags;
}

float length(const GizmoSegment& s) { return (s.end - s.start).norm(); }

TEST(BodyGizmos, DefaultsDrawNothingAndLeaveTheReportSwitchesOff) {
  GizmoApp g(sim_of(humanoid_model()));
  g.gizmo_scene();
  g.frames(3);
  EXPECT_TRUE(g.segments().empty());
  EXPECT_FALSE(contact_flags(g).contact_forces);
  EXPECT_FALSE(broad_phase_flags(g).workspace);
  EXPECT_FALSE(broad_phase_flags(g).pairs);
}

// One overlay setting and the report flags expected after it has been on for a frame. The pointer
// to member lets one test body flip whichever setting the case names, and the three booleans
// follow the order of the checks.
struct SwitchCase {
  const char* name;
  bool GizmosSettings::*overlay;
  bool contact_forces, workspace, pairs;
};

class ReportSwitches : public testing::TestWithParam<SwitchCase> {};

TEST_P(ReportSwitches, TurnOnWhatTheOverlayReadsAndStayOnWhenItIsSwitchedOff) {
  GizmoApp g(sim_of(humanoid_model()));
  // The member access on GetParam() binds tighter than the pointer-to-member operator, so this
  // reads as settings().*(GetParam().overlay). There is no gizmo_scene call: the flags have to
  // follow the settings without one.
  g.settings().*GetParam().overlay = true;
  g.frames(1);
  // The second frame, with the overlay off again, tells a flag that is merely switched on from one
  // that copies the setting: a copy would be false by the time of the checks.
  g.settings().*GetParam().overlay = false;
  g.frames(1);
  EXPECT_EQ(contact_flags(g).contact_forces, GetParam().contact_forces);
  EXPECT_EQ(broad_phase_flags(g).workspace, GetParam().workspace);
  EXPECT_EQ(broad_phase_flags(g).pairs, GetParam().pairs);
}

// Collider boxes are coloured by pairing, so theirs is the one case that expects the pairs as well
// as the workspace. Velocity arrows expect no report at all, which also shows that an overlay does
// not turn on flags it has no use for.
INSTANTIATE_TEST_SUITE_P(Overlays, ReportSwitches,
                         testing::Values(SwitchCase{"Contacts", &GizmosSettings::draw_contacts, true, false, false},
                                         SwitchCase{"ColliderBoxes", &GizmosSettings::draw_collider_aabb, false, true, true},
                                         SwitchCase{"BoundingVolumes", &GizmosSettings::draw_bounding_volume, false, true, false},
                                         SwitchCase{"Bvh", &GizmosSettings::draw_bvh, false, true, false},
                                         SwitchCase{"Grid", &GizmosSettings::draw_bp_grid, false, true, false},
                                         SwitchCase{"Velocity", &GizmosSettings::draw_velocity, false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BodyGizmos, NothingAtAllWhileTheSimulatorHoldsNoModel) {
  GizmoApp g(tarvensim::TarvenSim{});
  GizmosSettings& s = g.settings();
  // Six overlays at once, because each one that reads the model has to cope with there being none.
  // The world axes need no body data, yet they too are expected to stay away.
  s.draw_axes = s.draw_hierarchy = s.draw_contacts = s.draw_init_bound = s.draw_velocity = s.draw_collider_aabb = true;
  g.frames(1);
  EXPECT_TRUE(g.segments().empty());
}

TEST(BodyGizmos, AScenePastTheSimulatorsWorldsIsAnInternalFault) {
  GizmoApp g(sim_of(arm_model()));
  // Asks for world 3 of a simulator that holds a single world, index 0. The fault has to travel
  // out of the frame call to reach the handler below, and its text is compared in full.
  g.gizmo_scene(3);
  try {
    g.frames(1);
    ADD_FAILURE() << "no fault";
  } catch (const tarven_utils::Fault& fault) {
    EXPECT_STREQ(fault.what(), "index out of bounds: the len is 1 but the index is 3");
  }
}

TEST(BodyGizmos, WorldAxesAreUnitArrowsJustAboveTheOriginInRedGreenAndBlue) {
  GizmoApp g(sim_of(arm_model()));
  g.settings().draw_axes = true;
  g.frames(1);
  // The start is compared exactly, so this height has to be the very float the overlay uses. The
  // arrows then end at (1, 0, 0.001), (0, 1, 0.001) and (0, 0, 1.001).
  const Vector3f origin(0, 0, 0.001f);
  const std::vector<std::pair<std::array<float, 4>, Vector3f>> axes{
      {colors::red, Vector3f::UnitX()}, {colors::green, Vector3f::UnitY()}, {colors::blue, Vector3f::UnitZ()}};
  for (const auto& [color, axis] : axes) {
    const auto shafts = g.arrows(color);
    ASSERT_EQ(shafts.size(), 1u);
    EXPECT_EQ(shafts[0].start, origin);
    EXPECT_TRUE(shafts[0].end.isApprox(origin + axis));
    // The head's four lines are 0.1 long.
    const auto heads = g.segments(color);
    // An arrow is five segments with the shaft first, so index 1 is the first line of the head.
    EXPECT_NEAR(length(heads[1]), 0.1f, 1e-6f);
  }
}

TEST(BodyGizmos, HierarchyJoinsEachJointToItsLinksCentreOfMassAndTheParentsCentreToTheJoint) {
  // The arm hangs from a ball joint at (0, 0, 1): the upper arm's capsule reaches down to
  // z = 0.5 (centre of mass at 0.75), the forearm's from its hinge at 0.5 to 0 (at 0.25).
  GizmoApp g(sim_of(arm_model()));
  g.gizmo_scene();
  g.settings().draw_hierarchy = true;
  g.frames(1);
  const auto arrows = g.arrows(colors::green);
  ASSERT_EQ(arrows.size(), 2u);
  EXPECT_TRUE(arrows[0].start.isApprox(Vector3f(0, 0, 1)));
  EXPECT_TRUE(arrows[0].end.isApprox(Vector3f(0, 0, 0.75f), 1e-5f));
  EXPECT_TRUE(arrows[1].start.isApprox(Vector3f(0, 0, 0.5f)));
  EXPECT_TRUE(arrows[1].end.isApprox(Vector3f(0, 0, 0.25f), 1e-5f));
  // The parent line: the upper arm's centre of mass to the elbow.
  const auto all = g.segments(colors::green);
  // Searched for by its ends, so the test does not depend on where the line falls among the
  // arrows' segments.
  const auto parent_line = std::ranges::find_if(all, [](const GizmoSegment& s) {
    return s.start.isApprox(Vector3f(0, 0, 0.75f), 1e-5f) && s.end.isApprox(Vector3f(0, 0, 0.5f));
  });
  EXPECT_NE(parent_line, all.end());
  // Two arrows of five segments each and one parent line make 11. The upper arm hangs from the
  // world and adds no parent line of its own.
  EXPECT_EQ(all.size(), 2u * 5u + 1u);
}

TEST(BodyGizmos, InitialBoundIsASphereThroughTheWorldBoundsCorners) {
  GizmoApp g(sim_of(humanoid_model()));
  g.gizmo_scene();
  g.settings().draw_init_bound = true;
  g.frames(1);
  const auto& bound = g.sim().model->store().get<tarvensim_hl::model::WorldBound>();
  // Half the diagonal is the distance from the centre to each corner. A bound from (−1, −1, 0) to
  // (1, 1, 2) would give the centre (0, 0, 1) and the radius √12 / 2 ≈ 1.73.
  const Vector3f centre = (bound.min + bound.max) / 2;
  const float radius = (bound.max - bound.min).norm() / 2;
  const auto segments = g.segments(colors::green);
  // Three great circles of 32 segments each. The tolerance below is scaled by the radius because
  // the size of the bound depends on the model.
  EXPECT_EQ(segments.size(), 3u * 32u);
  for (const GizmoSegment& s : segments) EXPECT_NEAR((s.start - centre).norm(), radius, 1e-4f * radius);
}

TEST(BodyGizmos, ContactsAppearAfterOneStepAlongTheirNormalsThenAsForces) {
  GizmoApp g(sim_of(from_mjcf(kBallOnGround)));
  g.gizmo_scene();
  // Steps without the overlay: the world has contacts but publishes no forces.
  g.frames(3);
  // Without a contact at this point the next frame would draw nothing, and the check for a unit
  // normal would fail for the wrong reason.
  ASSERT_FALSE(g.sim().instances.instances[0].state.get<tarvensim_collision::low::data::ContactData>().set.contacts.empty());
  g.settings().draw_contacts = true;
  // This frame draws the contacts of a step made while the force report was still off, so the
  // arrow falls back to the normal. Running a second frame here would lose that state.
  g.frames(1);
  // ASSERT_EQ returns without a value and so cannot stand in a lambda that returns one. EXPECT_EQ
  // carries on after a failure, hence the guard against an empty list. The explicit Vector3f
  // evaluates the difference before the local list is destroyed; the bare Eigen expression would
  // refer to its elements.
  const Vector3f normal_end = [&] {
    const auto shafts = g.arrows(colors::blue);
    EXPECT_EQ(shafts.size(), 1u);
    return shafts.empty() ? Vector3f::Zero() : Vector3f(shafts[0].end - shafts[0].start);
  }();
  EXPECT_NEAR(normal_end.norm(), 1.0f, 1e-5f) << "a unit normal, not yet a force";
  // The sign is left open for the normal. The force further down is checked with its sign and has
  // to point up.
  EXPECT_NEAR(std::abs(normal_end.z()), 1.0f, 1e-5f);
  // After a simulated second at rest the ground carries the ball's 10 N weight, drawn at
  // 0.1 per newton: one arrow of length 1, straight up from the ball's lowest point.
  g.frames(100);
  const auto shafts = g.arrows(colors::blue);
  ASSERT_EQ(shafts.size(), 1u);
  EXPECT_NEAR(shafts[0].start.z(), 0.0f, 2e-3f);
  const Vector3f force = shafts[0].end - shafts[0].start;
  EXPECT_NEAR(force.z(), 1.0f, 0.01f);
  // The horizontal part is what friction would add, and for a ball at rest it has to vanish.
  EXPECT_NEAR(force.head<2>().norm(), 0.0f, 1e-3f);
}

TEST(BodyGizmos, ContactsOfAFreshWorldAreDrawnOnlyAfterItsFirstStep) {
  GizmoApp g(sim_of(from_mjcf(kBallOnGround)));
  g.gizmo_scene();
  g.settings().draw_contacts = true;
  // Within a frame the overlay sees the result of the previous frame's step. The first frame
  // therefore finds no contacts, and the second draws those found during the first.
  g.frames(1);
  EXPECT_TRUE(g.arrows(colors::blue).empty()) << "no step has detected a contact yet";
  g.frames(1);
  EXPECT_EQ(g.arrows(colors::blue).size(), 1u);
}

/// Zero gravity: a slider along X, a hinge about Z through the body's centre of mass, and
/// a hinge about Z with the centre of mass 0.5 off the axis.
constexpr const char* kMovers = R"(<mujoco>
  <option gravity="0 0 0"/>
  <worldbody>
    <body name="slider" pos="0 0 1">
      <joint name="slide" type="slide" axis="1 0 0"/>
      <geom type="sphere" size="0.1"/>
    </body>
    <body name="spinner" pos="3 0 1">
      <joint name="spin" type="hinge" axis="0 0 1"/>
      <geom type="sphere" size="0.1"/>
    </body>
    <body name="swinger" pos="6 0 1">
      <joint name="swing" type="hinge" axis="0 0 1"/>
      <geom type="sphere" size="0.1" pos="0.5 0 0"/>
    </body>
  </worldbody>
</mujoco>)";

// The link is an index into the drawn arrows, so the cases rely on the arrows coming in the order
// of the bodies in the model: slider 0, spinner 1, swinger 2.
struct MoverCase {
  const char* name;
  std::size_t link;
  float linear_length, angular_length;
};

class VelocityArrows : public testing::TestWithParam<MoverCase> {};

TEST_P(VelocityArrows, GrowWithTheSquareOfTheSpeed) {
  // Each joint moves at 2 (m/s or rad/s): u = v + ω × r gives |u| = 2, 0 and 2·0.5 = 1;
  // the arrows are |u|·u and 0.1·|ω|·ω long.
  tarvensim::TarvenSim sim = sim_of(from_mjcf(kMovers));
  auto& dofs = *sim.instances.instances[0].state.try_get_mut<tarvensim_core::data::kinematics::DofKinematics>();
  std::ranges::fill(dofs.dof_vel, 2.0f);
  // The velocities were written straight into the joint data. The links' velocities, which the
  // arrows show, follow from them only through this call, and it has to come before the simulator
  // is moved into the app.
  sim.forward_kinematics();
  GizmoApp g(std::move(sim));
  g.gizmo_scene();
  g.settings().draw_velocity = true;
  g.frames(1);
  const auto linear = g.arrows(colors::purple);
  const auto angular = g.arrows(colors::olive);
  // A link at rest still has to contribute its arrow of length zero. If the spinner's linear arrow
  // were left out, the swinger's would move from index 2 to 1.
  ASSERT_GT(linear.size(), GetParam().link);
  ASSERT_GT(angular.size(), GetParam().link);
  EXPECT_NEAR(length(linear[GetParam().link]), GetParam().linear_length, 1e-4f);
  EXPECT_NEAR(length(angular[GetParam().link]), GetParam().angular_length, 1e-5f);
}

// Sliding gives 2 · 2 = 4 and no turn. Spinning gives 0.1 · 2 · 2 = 0.4 with the centre of mass at
// rest. Swinging gives 1 · 1 = 1 beside the same 0.4.
INSTANTIATE_TEST_SUITE_P(Movers, VelocityArrows,
                         testing::Values(MoverCase{"Sliding", 0, 4.0f, 0.0f}, MoverCase{"SpinningOnItsAxis", 1, 0.0f, 0.4f},
                                         MoverCase{"SwingingOffItsAxis", 2, 1.0f, 0.4f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvenapp_test
