/*
 * Looks up links of a compiled scene by name, reads their poses and velocities from a state, and
 * applies forces and torques to them. A link with no joint of its own is merged into the link that
 * carries it: its view works on the carrier's slot in the state, given by carrying_index(), and
 * accounts for the offset between the two. The tests compile the same scene anew and set joint
 * positions and velocities by name through state_with, positions first. Mocap bodies are the
 * exception throughout: their pose can be written, but forces and torques on them have no effect.
 */
#include <array>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tarven_testing/fault_message.hpp"
#include "k2_fixtures.hpp"
#include "tarvensim_core/data/dynamics/dynamics_data.hpp"
#include "tarvensim_core/data/kinematics/global_transforms.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"

namespace {

using namespace k2_fixtures;
using tarvensim_hl::model::Pose;
using tarvensim_hl::model::SceneTreeViewer;

constexpr float kPi = std::numbers::pi_v<float>;

/// base (fixed) ─ spin (hinge z) ─ tip (fixed at (0, 0, 1)), side (fixed at (1, 0, 0))
///              ─ lever (hinge x anchored at (0, 0, 1) in its frame)
///              ─ a (hinge x) ─ b (hinge z) ─ c (slide x)
/// target: a mocap body.
Model scene() {
  // Links are assembled from the leaves up because a parent's child list holds copies: a change
  // made to c after b is built would not reach the model.
  Link spin = link("spin", {0, 0, 0}, {named(JointType::Revolute, {0, 0, 1}, "j_spin")}, {ball()},
                   {link("tip", {0, 0, 1}, {}, {ball()}), link("side", {1, 0, 0}, {}, {ball()})});
  Link lever = link("lever", {0, 0, 0}, {named(JointType::Revolute, {1, 0, 0}, "j_lever", {0, 0, 1})}, {ball()});
  Link c = link("c", {0, 0, 1}, {named(JointType::Slide, {1, 0, 0}, "j_c")}, {ball()});
  Link b = link("b", {0, 0, 1}, {named(JointType::Revolute, {0, 0, 1}, "j_b")}, {ball()}, {c});
  Link a = link("a", {0, 0, 0}, {named(JointType::Revolute, {1, 0, 0}, "j_a")}, {ball()}, {b});
  Link base = link("base", {0, 0, 0}, {}, {ball()}, {spin, lever, a});
  // The two flags of body are free and mocap, so target is a mocap body without a free joint, and
  // base is neither and stays fixed to the world.
  return compiled(world_of({body(base), body(link("target", {3, 0, 0}, {}, {ball()}), false, true)}));
}

// The six numbers are the angular velocity followed by the linear velocity of the link's origin.
std::array<float, 6> vel_of(const SceneTreeViewer& viewer, const InstanceState& state, const char* link) {
  return viewer.get_link_by_name(link).get_vel(state);
}

TEST(LinkView, MergedAndAnchoredLinksMoveWithTheirCarrier) {
  const Model model = scene();
  const SceneTreeViewer viewer(model);
  struct Case {
    const char* link;
    const char* joint;
    Eigen::Vector3f position;
    std::array<float, 6> velocity;
  };
  const Case cases[] = {
      // Merged at (0, 0, 1) above a carrier spinning at ω = (0, 0, 2): on the axis, no linear velocity.
      {"tip", "j_spin", {0, 0, 1}, {0, 0, 2, 0, 0, 0}},
      // Merged at (1, 0, 0): v = ω × r = (0, 2, 0).
      {"side", "j_spin", {1, 0, 0}, {0, 0, 2, 0, 2, 0}},
      // Hinge anchored at (0, 0, 1): the carrier sits at the anchor, the link origin at
      // (0, 0, −1) from it; ω = (2, 0, 0) gives (2, 0, 0) × (0, 0, −1) = (0, 2, 0).
      {"lever", "j_lever", {0, 0, 0}, {2, 0, 0, 0, 2, 0}},
  };
  // Each case gets a fresh state in which only its own joint moves, at a rate of 2, with no joint
  // position set. The expected positions are therefore those of the scene at rest.
  for (const Case& c : cases) {
    const InstanceState state = state_with(model, {}, {{c.joint, 2.0f}});
    const Pose pose = viewer.get_link_by_name(c.link).get_pose(state);
    EXPECT_LT(distance(pose.position, c.position), 1e-6f) << c.link;
    EXPECT_LT(distance(vel_of(viewer, state, c.link), c.velocity), 1e-6f) << c.link;
  }
}

TEST(LinkView, PoseOfAHalfTurnAboutXUsesTheNegatedQuaternion) {
  const Model model = scene();
  const InstanceState state = state_with(model, {{"j_a", kPi}});
  const Pose pose = SceneTreeViewer(model).get_link_by_name("a").get_pose(state);
  // The sign is part of the expectation: (1, 0, 0, 0) is the same rotation but lies at a distance
  // of 2.
  EXPECT_LT(distance(pose.rotation.coeffs(), Eigen::Vector4f(-1, 0, 0, 0)), 1e-6f) << pose.rotation.coeffs();
}

TEST(LinkView, MocapLinks) {
  const Model model = scene();
  const SceneTreeViewer viewer(model);
  InstanceState state = state_with(model, {}, {{"j_spin", 1.0f}});
  const auto target = viewer.get_link_by_name("target");
  EXPECT_EQ(target.get_pose(state).position, Eigen::Vector3f(3, 0, 0));

  // Moving the mocap pose writes the unnormalised rotation; its velocity stays zero.
  target.set_pose_unchecked(state, Pose{Eigen::Quaternionf(2, 0, 0, 0), Eigen::Vector3f(1, 2, 3)});
  const auto& written = state.get<tarvensim_core::data::kinematics::GlobalTransforms>().transforms.at(
      target.carrying_index());
  EXPECT_EQ(written.rotation, (4.0f * Eigen::Matrix3f::Identity()).eval());
  EXPECT_EQ(written.translation, Eigen::Vector3f(1, 2, 3));
  EXPECT_EQ(target.get_vel(state), (std::array<float, 6>{}));

  // Forces on a mocap body are ignored.
  target.add_external_force(state, {1, 0, 0}, Eigen::Vector3f(1, 1, 1), false);
  EXPECT_FALSE(state.get<tarvensim_core::data::dynamics::DynamicsData>().has_external_force);

  // The pose of spin follows from its hinge, so writing it directly faults instead of being
  // ignored as forces on a mocap body are.
  EXPECT_EQ(fault_message([&] { viewer.get_link_by_name("spin").set_pose_unchecked(state, Pose{}); }),
            "set_pose_unchecked is only for mocap object");
}

TEST(LinkView, ExternalForcesLandOnTheCarryingLink) {
  const Model model = scene();
  const SceneTreeViewer viewer(model);
  struct Case {
    const char* name;
    const char* link;
    Eigen::Vector3f force;
    // For a merged link an empty point and a zero point mean different things. With f = (0, 0, 1)
    // on side, no point gives no moment, while the zero point gives (1, 0, 0) × (0, 0, 1) = (0,
    // −1, 0).
    std::optional<Eigen::Vector3f> point;
    // True means that the force is given in the link's axes. False means world axes, and the force
    // is then turned into the link's axes before it is stored.
    bool local;
    // Taken about the carrier's origin and in its axes, like the stored entry it is compared with.
    Eigen::Vector3f expected_moment;
    Eigen::Vector3f expected_force;
  };
  const Case cases[] = {
      // The carrier is turned 90° about z: world x is the link's −y.
      {"world force", "spin", {1, 0, 0}, std::nullopt, false, {0, 0, 0}, {0, -1, 0}},
      {"local force", "spin", {1, 0, 0}, std::nullopt, true, {0, 0, 0}, {1, 0, 0}},
      // No point: acts at the carrier's origin even for a link at an offset.
      {"offset link without point", "side", {0, 0, 1}, std::nullopt, true, {0, 0, 0}, {0, 0, 1}},
      // Point (0, 0, 0) of a link at offset t = (1, 0, 0): moment t × f.
      {"offset link at its origin", "side", {0, 0, 1}, Eigen::Vector3f::Zero(), true, {0, -1, 0}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    // A new state for each case keeps one case's force out of the next one's stored sum.
    InstanceState state = state_with(model, {{"j_spin", kPi / 2}});
    const auto view = viewer.get_link_by_name(c.link);
    view.add_external_force(state, c.force, c.point, c.local);
    // For side this is the slot of spin, the link it is merged into.
    const auto& stored =
        state.get<tarvensim_core::data::dynamics::DynamicsData>().external_forces.at(view.carrying_index());
    EXPECT_LT(distance(stored.angular(), c.expected_moment), 1e-6f) << c.name;
    EXPECT_LT(distance(stored.linear(), c.expected_force), 1e-6f) << c.name;
  }
}

TEST(LinkView, ExternalTorquesLandOnTheCarryingLinkAsMomentsOnly) {
  const Model model = scene();
  const SceneTreeViewer viewer(model);
  struct Case {
    const char* link;
    Eigen::Vector3f torque;
    bool local;
    Eigen::Vector3f expected_moment;
  };
  const Case cases[] = {
      // The carrier is turned 90° about z: world x is the link's −y.
      {"spin", {1, 0, 0}, false, {0, -1, 0}},
      {"spin", {1, 0, 0}, true, {1, 0, 0}},
      // A torque is a free vector: the offset of a merged link adds no moment.
      {"side", {0, 0, 2}, true, {0, 0, 2}},
  };
  for (const Case& c : cases) {
    InstanceState state = state_with(model, {{"j_spin", kPi / 2}});
    const auto view = viewer.get_link_by_name(c.link);
    // Applied twice because repeated calls must add up; the check below therefore expects double
    // the moment. If the second call replaced the first, only half of it would be found.
    view.add_external_torque(state, c.torque, c.local);
    view.add_external_torque(state, c.torque, c.local);
    const auto& dynamics = state.get<tarvensim_core::data::dynamics::DynamicsData>();
    const auto& stored = dynamics.external_forces.at(view.carrying_index());
    EXPECT_TRUE(dynamics.has_external_force);
    EXPECT_LT(distance(stored.angular(), Eigen::Vector3f(2 * c.expected_moment)), 1e-6f) << c.link;
    // Compared exactly: a torque must leave the force part untouched, even on a merged link with
    // an offset.
    EXPECT_EQ(stored.linear(), Eigen::Vector3f::Zero()) << c.link;
  }
  // A mocap body takes no torque either, so the flag that marks external forces stays unset.
  InstanceState state = state_with(model, {});
  viewer.get_link_by_name("target").add_external_torque(state, {1, 0, 0}, true);
  EXPECT_FALSE(state.get<tarvensim_core::data::dynamics::DynamicsData>().has_external_force);
}

TEST(LinkView, DescendantsInPreOrder) {
  const Model model = scene();
  const SceneTreeViewer viewer(model);
  // The iterator returns an empty value once it is exhausted, which ends the loop. The starting
  // link itself is not among the results, so a leaf such as c gives an empty list.
  const auto names_below = [&](const char* start) {
    std::vector<std::string> names;
    tarvensim_hl::model::link::DescendentLinksIter iter(viewer.get_link_by_name(start));
    while (auto link = iter.next()) names.push_back(link->link.name.value_or(""));
    return names;
  };
  EXPECT_EQ(names_below("a"), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(names_below("c"), std::vector<std::string>{});
  // Children come before the next sibling: tip and side follow spin, and lever comes after them.
  // Merged links are listed too, although they have no slot of their own in the state.
  EXPECT_EQ(names_below("base"), (std::vector<std::string>{"spin", "tip", "side", "lever", "a", "b", "c"}));
}

TEST(SceneTreeViewer, UnknownNamesFault) {
  const Model model = scene();
  const SceneTreeViewer viewer(model);
  // The messages are compared whole, so their spacing and punctuation count as well.
  EXPECT_EQ(fault_message([&] { viewer.get_link_by_name("nowhere"); }), "failed to get link by name:nowhere");
  EXPECT_EQ(fault_message([&] { viewer.get_geom_by_name("nowhere"); }), "missing geom :nowhere");
  EXPECT_EQ(fault_message([&] { viewer.get_joint_by_name("nowhere"); }),
            "Joint name: 'nowhere' not found in the model");
  // The default model lacks the scene data the viewer needs, so the constructor itself faults,
  // before any lookup.
  EXPECT_EQ(fault_message([] { SceneTreeViewer{tarvensim_core::model::Model::default_model()}; }),
            "Type not found: \"tarvensim_core::model::scene::LowPhyScene\"");
}

}  // namespace
