/*
 * Builds small link trees through LowPhySceneBuilder and compares the resulting scene,
 * articulation ranges and side tables with values worked out by hand. Links, joints, limits and
 * colliders are written as they are added, while articulations and the dof-to-link table come from
 * compute_articulations and compute_dof_to_link, called after the last link. Fixture scenes arrive
 * with both calls made; tests that build their own scene make just the calls whose results they
 * read. Link 0 is the world and has no joint, so in these scenes joint k − 1 moves link k. Refused
 * input is recognised by the text that fault_message returns.
 */
#include "tarvensim_core/model/scene_builder/low_phy_scene_builder.hpp"

#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tarven_testing/fault_message.hpp"
#include "low_scene_fixtures.hpp"
#include "tarvensim_core/model/absent_index.hpp"
#include "tarvensim_core/model/subtree/subtree_model.hpp"

namespace {

using namespace low_scene_fixtures;
using tarvensim_core::model::kAbsentIndex;
using tarvensim_core::model::articulation::Articulation;
using tarvensim_core::model::collider::BodyRef;
using tarvensim_core::model::collider::Collider;
using tarvensim_core::model::collider::PhysMaterial;
using tarvensim_core::model::constraint::ConstraintForceModel;
using tarvensim_core::model::options::Options;
using tarvensim_core::model::scene::LowPhyScene;
using tarvensim_core::model::scene_builder::SpringMode;
using tarvensim_core::model::subtree::SubtreeModel;
using testing::ElementsAre;
using testing::Pair;

using Ranges = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
using Parents = std::vector<std::optional<std::uint64_t>>;
// Marks a dof with no parent dof in the expected Parents lists, as at the root of an articulation.
constexpr std::nullopt_t none = std::nullopt;
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

/// Link, joint and degree-of-freedom ranges of an articulation.
struct Ranges6 {
  // There is no joint count here because expect_ranges takes it from link_count. The order of the
  // fields matters, since the tests fill them by position.
  std::uint64_t link_start, link_count, joint_start, dof_start, dof_count, mass_matrix_offset;
};

// Checks joint_count against the link count: a link inside an articulation brings exactly one
// joint, and the world link, which has none, stays outside.
void expect_ranges(const Articulation& a, const Ranges6& r) {
  EXPECT_EQ(a.link_start, r.link_start);
  EXPECT_EQ(a.link_count, r.link_count);
  EXPECT_EQ(a.joint_start, r.joint_start);
  EXPECT_EQ(a.joint_count, r.link_count);
  EXPECT_EQ(a.dof_start, r.dof_start);
  EXPECT_EQ(a.dof_count, r.dof_count);
  EXPECT_EQ(a.mass_matrix_offset, r.mass_matrix_offset);
}

// Position and velocity starts are read separately because they drift apart after a spherical
// joint, which takes four positions but three velocities.
std::vector<std::uint64_t> joint_starts(const LowPhyScene& scene, bool positions) {
  std::vector<std::uint64_t> starts;
  for (const auto& joint : scene.joints) starts.push_back(positions ? joint.dof_pos_start : joint.dof_vel_start);
  return starts;
}

// The constructor alone already creates the world link, and both compute calls must cope with a
// scene that has no joints.
TEST(LowPhySceneBuilder, WorldOnly) {
  LowPhySceneBuilder builder{Options{}};
  builder.compute_articulations();
  builder.compute_dof_to_link();
  const LowPhyScene& scene = builder.scene;

  ASSERT_EQ(scene.links.size(), 1u);
  EXPECT_FALSE(scene.links[0].parent.has_value());
  EXPECT_EQ(scene.links[0].joint, kAbsentIndex);
  EXPECT_FALSE(scene.links[0].is_virtual);
  EXPECT_TRUE(scene.links[0].joint_frame.rotation.isIdentity());
  EXPECT_TRUE(scene.joints.empty());
  EXPECT_TRUE(scene.mocaps.empty() && scene.colliders.empty() && scene.dof_axes.axes.empty());
  EXPECT_TRUE(scene.dof_to_link.empty() && scene.dof_springs.empty() && scene.dof_acc_dampings.empty());
  EXPECT_EQ(scene.num_dof_pos, 0u);
  EXPECT_EQ(scene.num_dof_vel, 0u);
  EXPECT_TRUE(scene.articulations.articulations.empty());
  // The table still has an entry for the world, so it can be indexed by link number without an
  // offset.
  EXPECT_THAT(scene.articulations.link_articulation, ElementsAre(kAbsentIndex));
  EXPECT_EQ(scene.articulations.mass_matrix_size, 0u);
  // Inertias also run parallel to links: the world gets a zero-mass entry, which keeps the subtree
  // sum below at 0.
  ASSERT_EQ(builder.link_inertias.inertias.size(), 1u);
  EXPECT_EQ(builder.link_inertias.inertias[0].mass, 0.0f);
  EXPECT_TRUE(builder.phys_materials.materials.empty());
  EXPECT_THAT(SubtreeModel(scene, builder.link_inertias).subtree_masses, ElementsAre(0.0f));
}

// The option is taken over at construction, before a link is added or a compute call is made.
TEST(LowPhySceneBuilder, KeepsTheShapeAxisOfTheOptions) {
  Options options;
  options.shape_axis = 0;
  EXPECT_EQ(LowPhySceneBuilder{options}.scene.shape_axis, 0u);
}

TEST(LowPhySceneBuilder, Pendulum) {
  const LowPhySceneBuilder builder = pendulum(2.0f, 0.5f);
  const LowPhyScene& scene = builder.scene;

  ASSERT_EQ(scene.links.size(), 2u);
  EXPECT_THAT(scene.links[0].children, ElementsAre(1u));
  EXPECT_EQ(scene.links[1].parent, 0u);
  EXPECT_EQ(scene.links[1].joint, 0u);
  EXPECT_FALSE(scene.links[1].is_virtual);
  EXPECT_EQ(scene.joints[0].link, 1u);
  EXPECT_EQ(scene.joints[0].limit_index, kAbsentIndex);
  EXPECT_EQ(scene.num_dof_pos, 1u);
  EXPECT_EQ(scene.num_dof_vel, 1u);
  ASSERT_EQ(scene.dof_axes.axes.size(), 1u);
  // Axes are six-vectors with the angular part in rows 0 to 2 and the linear part in rows 3 to 5,
  // so a hinge about z has its 1 in row 2.
  EXPECT_EQ(scene.dof_axes.axes[0].data, (Eigen::Matrix<float, 6, 1>() << 0, 0, 1, 0, 0, 0).finished());
  EXPECT_THAT(scene.dof_to_link, ElementsAre(1u));

  ASSERT_EQ(scene.articulations.articulations.size(), 1u);
  const Articulation& a = scene.articulations.articulations[0];
  // Read in order: first link 1, one link, first joint 0, first dof 0, one dof, and a mass matrix
  // block starting at 0.
  expect_ranges(a, {1, 1, 0, 0, 1, 0});
  EXPECT_EQ(a.dof_parents, Parents({none}));
  EXPECT_EQ(a.link_dof_ranges, Ranges({{0, 1}}));
  EXPECT_FALSE(a.has_acc_damping);
  EXPECT_EQ(scene.articulations.mass_matrix_size, 1u);
  // The world belongs to no articulation, so its entry is absent while link 1 maps to articulation
  // 0.
  EXPECT_THAT(scene.articulations.link_articulation, ElementsAre(kAbsentIndex, 0u));
  EXPECT_EQ(builder.link_inertias.inertias[1].mass, 2.0f);
  EXPECT_THAT(builder.joint_armatures.armatures, ElementsAre(0.0f));
  EXPECT_THAT(builder.joint_friction_losses.friction_losses, ElementsAre(0.0f));
}

TEST(LowPhySceneBuilder, DoublePendulum) {
  const LowPhySceneBuilder builder = double_pendulum();
  const LowPhyScene& scene = builder.scene;

  EXPECT_EQ(scene.num_dof_pos, 2u);
  EXPECT_EQ(scene.num_dof_vel, 2u);
  EXPECT_THAT(scene.links[1].children, ElementsAre(2u));
  EXPECT_EQ(scene.links[2].joint_frame.translation, Eigen::Vector3f(1, 0, 0));
  EXPECT_THAT(scene.dof_to_link, ElementsAre(1u, 2u));
  ASSERT_EQ(scene.articulations.articulations.size(), 1u);
  const Articulation& a = scene.articulations.articulations[0];
  expect_ranges(a, {1, 2, 0, 0, 2, 0});
  // The second hinge hangs from the first, so dof 1 has dof 0 as its parent.
  EXPECT_EQ(a.dof_parents, Parents({none, 0u}));
  // Ranges are half-open: {0, 1} holds dof 0 only, and the next link starts at the end of the one
  // before.
  EXPECT_EQ(a.link_dof_ranges, Ranges({{0, 1}, {1, 2}}));
  // A block is stored as a full square, so two dofs take 2 × 2 = 4 entries.
  EXPECT_EQ(scene.articulations.mass_matrix_size, 4u);
  // Masses add up from the tip: link 2 carries 3, link 1 carries 2 + 3 = 5, and the massless world
  // repeats the 5.
  EXPECT_THAT(SubtreeModel(scene, builder.link_inertias).subtree_masses, ElementsAre(5.0f, 5.0f, 3.0f));
}

TEST(LowPhySceneBuilder, FreeBody) {
  const LowPhySceneBuilder builder = free_body();
  const LowPhyScene& scene = builder.scene;

  // The translation joint takes three positions and three velocities; the spherical one adds a
  // four-number quaternion but three velocities, giving 3 + 4 = 7 and 3 + 3 = 6.
  EXPECT_EQ(scene.num_dof_pos, 7u);
  EXPECT_EQ(scene.num_dof_vel, 6u);
  // Both kinds of start agree here, because the spherical joint that makes them differ comes last.
  EXPECT_THAT(joint_starts(scene, true), ElementsAre(0u, 3u));
  EXPECT_THAT(joint_starts(scene, false), ElementsAre(0u, 3u));
  EXPECT_TRUE(scene.links[1].is_virtual);
  EXPECT_FALSE(scene.links[2].is_virtual);
  // The virtual link was added without an inertia, and still gets an entry of zero mass so that
  // the table stays aligned with the links.
  EXPECT_EQ(builder.link_inertias.inertias[1].mass, 0.0f);
  EXPECT_THAT(scene.dof_to_link, ElementsAre(1u, 1u, 1u, 2u, 2u, 2u));
  // Linear x, y, z, then angular x, y, z.
  ASSERT_EQ(scene.dof_axes.axes.size(), 6u);
  for (int d = 0; d < 6; ++d) {
    // Maps the dof order, linear first, to the row order, angular first: dof 1 goes to row 4, and
    // dof 4 goes to row 1.
    const int row = d < 3 ? 3 + d : d - 3;
    EXPECT_EQ(scene.dof_axes.axes[d].data, (Eigen::Matrix<float, 6, 1>::Unit(row))) << "dof " << d;
  }
  // Neither joint kind gets a spring; every degree of freedom gets a zero acceleration damping.
  EXPECT_TRUE(scene.dof_springs.empty());
  EXPECT_THAT(scene.dof_acc_dampings, ElementsAre(0, 0, 0, 0, 0, 0));
  EXPECT_THAT(scene.joint_force_dampings, ElementsAre(0.0f, 0.0f));

  ASSERT_EQ(scene.articulations.articulations.size(), 1u);
  const Articulation& a = scene.articulations.articulations[0];
  expect_ranges(a, {1, 2, 0, 0, 6, 0});
  // Dofs of one joint are chained too, each to the one before it, and the spherical joint's first
  // dof 3 continues from the translation's last dof 2.
  EXPECT_EQ(a.dof_parents, Parents({none, 0u, 1u, 2u, 3u, 4u}));
  EXPECT_EQ(a.link_dof_ranges, Ranges({{0, 3}, {3, 6}}));
  EXPECT_EQ(scene.articulations.mass_matrix_size, 36u);
}

TEST(LowPhySceneBuilder, BranchedTreeOfTwoArticulations) {
  const LowPhySceneBuilder builder = branched_tree();
  const LowPhyScene& scene = builder.scene;

  EXPECT_EQ(scene.num_dof_pos, 8u);
  EXPECT_EQ(scene.num_dof_vel, 7u);
  // The spherical joint starts at position 2 and takes four, so the next hinge starts at 6. In
  // velocities it starts at 2 and takes three, so that hinge starts at 5.
  EXPECT_THAT(joint_starts(scene, true), ElementsAre(0u, 1u, 2u, 6u, 7u));
  EXPECT_THAT(joint_starts(scene, false), ElementsAre(0u, 1u, 2u, 5u, 6u));
  EXPECT_THAT(scene.links[0].children, ElementsAre(1u, 5u));
  EXPECT_THAT(scene.links[1].children, ElementsAre(2u, 3u));
  EXPECT_THAT(scene.links[3].children, ElementsAre(4u));
  EXPECT_THAT(scene.dof_to_link, ElementsAre(1u, 2u, 3u, 3u, 3u, 4u, 5u));

  const auto& set = scene.articulations;
  ASSERT_EQ(set.articulations.size(), 2u);
  expect_ranges(set.articulations[0], {1, 4, 0, 0, 6, 0});
  // The slide and the spherical joint both hang from the hinge's dof 0; the last
  // hinge from the spherical joint's last dof.
  EXPECT_EQ(set.articulations[0].dof_parents, Parents({none, 0u, 0u, 2u, 3u, 4u}));
  // Dof ranges follow link order: links 1 and 2 have one dof each, the spherical link 3 has three,
  // and link 4 has one.
  EXPECT_EQ(set.articulations[0].link_dof_ranges, Ranges({{0, 1}, {1, 2}, {2, 5}, {5, 6}}));
  // The second articulation starts at link 5, joint 4 and dof 6. Its matrix block starts at 36,
  // right after the 6 × 6 block of the first, and its own single entry makes the total 37.
  expect_ranges(set.articulations[1], {5, 1, 4, 6, 1, 36});
  // Hanging from the world counts as having no parent dof, even though six dofs come before this
  // one in the scene.
  EXPECT_EQ(set.articulations[1].dof_parents, Parents({none}));
  EXPECT_EQ(set.mass_matrix_size, 37u);
  EXPECT_THAT(set.link_articulation, ElementsAre(kAbsentIndex, 0u, 0u, 0u, 0u, 1u));
  // Link 3 carries itself and link 4, so 2; link 1 carries 1 + 1 + 2 = 4; the world adds link 5
  // and reaches 5.
  EXPECT_THAT(SubtreeModel(scene, builder.link_inertias).subtree_masses,
              ElementsAre(5.0f, 4.0f, 1.0f, 2.0f, 1.0f, 1.0f));
}

// Both chains have more than one link, so a start or offset that ignored the size of the first
// chain would show in the second.
TEST(LowPhySceneBuilder, TwoChainsHangingFromTheWorld) {
  LowPhySceneBuilder builder{Options{}};
  builder.add_link(joint_link(LowJointKind::Hinge, 0, point_mass(1, {1, 0, 0})));
  builder.add_link(joint_link(LowJointKind::Hinge, 1, point_mass(1, {1, 0, 0})));
  builder.add_link(joint_link(LowJointKind::Slide, 0, point_mass(1, {1, 0, 0})));
  builder.add_link(joint_link(LowJointKind::Slide, 3, point_mass(1, {1, 0, 0})));
  builder.add_link(joint_link(LowJointKind::Slide, 4, point_mass(1, {1, 0, 0})));
  builder.compute_articulations();
  const auto& set = builder.scene.articulations;
  ASSERT_EQ(set.articulations.size(), 2u);
  expect_ranges(set.articulations[0], {1, 2, 0, 0, 2, 0});
  // Two links, two joints and two dofs come before this chain, and the 2 × 2 block before it puts
  // its matrix offset at 4.
  expect_ranges(set.articulations[1], {3, 3, 2, 2, 3, 4});
  // The blocks are packed one after another, 4 + 9 = 13 entries, rather than as one 5 × 5 matrix
  // of 25.
  EXPECT_EQ(set.mass_matrix_size, 4u + 9u);
}

// One joint with its bounds, and which of the two limit lists is expected to receive an entry.
// Hinges and slides use the dof list, spherical joints their own.
struct LimitCase {
  const char* name;
  LowJointKind kind;
  float lower, upper;
  bool dof_limit, spherical_limit;
};

TEST(LowPhySceneBuilder, LimitsExistWhenABoundIsFinite) {
  // One finite bound is enough, as the half-open hinge shows, while infinite or NaN bounds leave
  // no limit. A translation joint gets none even with two finite bounds.
  const LimitCase cases[] = {
      {"hinge half-open", LowJointKind::Hinge, -1.0f, kInf, true, false},
      {"slide closed", LowJointKind::Slide, -1.0f, 2.0f, true, false},
      {"hinge both infinite", LowJointKind::Hinge, -kInf, kInf, false, false},
      {"hinge both NaN", LowJointKind::Hinge, kNaN, kNaN, false, false},
      {"spherical cone", LowJointKind::Spherical, 0.0f, 0.5f, false, true},
      {"spherical unbounded", LowJointKind::Spherical, -kInf, kInf, false, false},
      {"translation never", LowJointKind::Translation, -1.0f, 1.0f, false, false},
  };
  const auto force = ConstraintForceModel::acceleration_spring(2500.0f, 100.0f);
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    LowPhySceneBuilder builder{Options{}};
    // Without this joint, the limited one would start at dof 0 and a missing index would look the
    // same as a correct one.
    builder.add_link(joint_link(LowJointKind::Hinge, 0, point_mass(1, {1, 0, 0})));  // a joint before: dof 0
    LinkDesc desc = joint_link(c.kind, 1, point_mass(1, {1, 0, 0}));
    desc.lower = c.lower;
    desc.upper = c.upper;
    desc.limit_force = force;
    builder.add_link(desc);
    const LowPhyScene& scene = builder.scene;
    const auto& limits = scene.dof_constraints;
    EXPECT_EQ(limits.dof_limits.size(), c.dof_limit ? 1u : 0u);
    EXPECT_EQ(limits.spherical_limits.size(), c.spherical_limit ? 1u : 0u);
    // The index counts within the list of the joint's own kind. It is 0 here, not 1, because the
    // first hinge has no limit and so takes no place.
    EXPECT_EQ(scene.joints[1].limit_index, c.dof_limit || c.spherical_limit ? 0u : kAbsentIndex);
    if (c.dof_limit) {
      const auto& limit = limits.dof_limits[0];
      EXPECT_EQ(limit.force, force);
      EXPECT_EQ(limit.dof_vel_index, 1u);
      EXPECT_EQ(limit.dof_pos_index, 1u);
      EXPECT_EQ(limit.lower, c.lower);
      // An infinite bound is kept as it is: the half-open hinge stores an upper bound of infinity.
      EXPECT_EQ(limit.upper, c.upper);
    }
    if (c.spherical_limit) {
      // A spherical limit keeps a single number, the upper bound of 0.5 in the one case that
      // reaches this line.
      EXPECT_EQ(limits.spherical_limits[0].limit, 0.5f);
      EXPECT_EQ(limits.spherical_limits[0].dof_pos_index, 1u);
    }
  }
}

// The field b is the damping given to the joint; acc_damping and force_damping are the two places
// it may end up, and the flags say what else the joint should leave in the scene.
struct SpringCase {
  const char* name;
  LowJointKind kind;
  SpringMode mode;
  float b;
  float acc_damping, force_damping;
  bool spring, acceleration_mode, has_acc_damping;
};

TEST(LowPhySceneBuilder, SpringsAndDampings) {
  // Mass-relative damping goes to the per-dof acceleration list and absolute damping to the
  // per-joint force list, never to both. A negative value becomes 0 in either mode, but the spring
  // itself remains. With no spring mode, or on a spherical joint, the damping of 2 is dropped
  // along with the spring.
  const SpringCase cases[] = {
      {"mass-relative clamps a negative damping", LowJointKind::Hinge, SpringMode::MassRelative, -3.0f, 0.0f, 0.0f,
       true, true, false},
      {"mass-relative damping", LowJointKind::Hinge, SpringMode::MassRelative, 2.0f, 2.0f, 0.0f, true, true, true},
      {"absolute damping", LowJointKind::Slide, SpringMode::Absolute, 2.0f, 0.0f, 2.0f, true, false, false},
      {"absolute negative damping", LowJointKind::Hinge, SpringMode::Absolute, -2.0f, 0.0f, 0.0f, true, false, false},
      {"no spring", LowJointKind::Hinge, SpringMode::None, 2.0f, 0.0f, 0.0f, false, false, false},
      {"spherical never", LowJointKind::Spherical, SpringMode::Absolute, 2.0f, 0.0f, 0.0f, false, false, false},
  };
  for (const SpringCase& c : cases) {
    SCOPED_TRACE(c.name);
    LowPhySceneBuilder builder{Options{}};
    LinkDesc desc = joint_link(c.kind, 0, point_mass(1, {1, 0, 0}));
    desc.spring_mode = c.mode;
    desc.spring_a = 10.0f;
    desc.spring_b = c.b;
    desc.spring_target = 0.25f;
    builder.add_link(desc);
    // Needed before the last check of the loop, which reads the articulation's damping flag.
    builder.compute_articulations();
    const LowPhyScene& scene = builder.scene;

    // The list has one entry per velocity dof whether or not there is a spring, so the spherical
    // case has three. Springs, by contrast, are listed only for joints that have one.
    EXPECT_EQ(scene.dof_acc_dampings.size(), scene.num_dof_vel);
    EXPECT_EQ(scene.dof_acc_dampings[0], c.acc_damping);
    EXPECT_THAT(scene.joint_force_dampings, ElementsAre(c.force_damping));
    ASSERT_EQ(scene.dof_springs.size(), c.spring ? 1u : 0u);
    if (c.spring) {
      EXPECT_EQ(scene.dof_springs[0].stiffness, 10.0f);
      EXPECT_EQ(scene.dof_springs[0].target_pos, 0.25f);
      EXPECT_EQ(scene.dof_springs[0].acceleration_mode, c.acceleration_mode);
    }
    // The flag follows the stored damping, not the mode: the mass-relative spring whose −3 was
    // clamped to 0 leaves it false.
    EXPECT_EQ(scene.articulations.articulations[0].has_acc_damping, c.has_acc_damping);
  }
}

// The five parameters have different values, so two of them swapped on the way would be noticed.
TEST(LowPhySceneBuilder, CopiesJointParameters) {
  LowPhySceneBuilder builder{Options{}};
  LinkDesc desc = joint_link(LowJointKind::Slide, 0, std::nullopt, Eigen::Vector3f::UnitY());
  desc.armature = 0.1f;
  desc.friction_loss = 0.2f;
  desc.friction_damping = 0.3f;
  desc.friction_impedance = 0.4f;
  desc.joint_param = 0.5f;
  builder.add_link(desc);
  const auto& joint = builder.scene.joints[0];
  EXPECT_EQ(joint.axis, Eigen::Vector3f::UnitY());
  EXPECT_EQ(joint.friction_damping, 0.3f);
  EXPECT_EQ(joint.friction_impedance, 0.4f);
  EXPECT_EQ(joint.joint_param, 0.5f);
  EXPECT_EQ(joint.kind, LowJointKind::Slide);
  // Armature and friction loss are held in the builder's own per-joint tables, whereas the
  // friction damping and impedance above sit on the joint.
  EXPECT_THAT(builder.joint_armatures.armatures, ElementsAre(0.1f));
  EXPECT_THAT(builder.joint_friction_losses.friction_losses, ElementsAre(0.2f));
  // A slide puts its axis in the linear half, so y lands in row 4; a hinge about y would have used
  // row 1.
  EXPECT_EQ(builder.scene.dof_axes.axes[0].data, (Eigen::Matrix<float, 6, 1>() << 0, 0, 0, 0, 1, 0).finished());
}

TEST(LowPhySceneBuilder, MocapsAndColliders) {
  LowPhySceneBuilder builder = pendulum();
  // Mocaps are numbered apart from links, so the first one gets 0 although the scene already has
  // two links.
  const std::uint64_t mocap = builder.add_mocap(offset_frame({1, 2, 3}));
  EXPECT_EQ(mocap, 0u);
  EXPECT_EQ(builder.add_material(PhysMaterial{}), 0u);

  Collider on_link;
  on_link.parent = BodyRef::link(1);
  Collider on_mocap;
  on_mocap.parent = BodyRef::mocap(0);
  // Colliders are numbered in the order they are added, across owners. Adding link, mocap, link
  // leaves the link with 0 and 2 and the mocap with 1.
  builder.add_collider(on_link).add_collider(on_mocap).add_collider(on_link);

  EXPECT_EQ(builder.scene.colliders.size(), 3u);
  EXPECT_THAT(builder.scene.links[1].colliders, ElementsAre(0u, 2u));
  EXPECT_THAT(builder.scene.mocaps[0].colliders, ElementsAre(1u));
  EXPECT_EQ(builder.scene.mocaps[0].pose.translation, Eigen::Vector3f(1, 2, 3));
}

// The scene holds links 0 and 1, one material and one mocap, so each bad index below is the first
// one past the end of its table.
TEST(LowPhySceneBuilder, RefusalsWriteNothing) {
  LowPhySceneBuilder builder = pendulum();
  builder.add_material(PhysMaterial{});
  builder.add_mocap(PluckerTransform{});
  Collider zero_mask;
  zero_mask.parent = BodyRef::link(1);
  zero_mask.collision_mask = {0, 0};
  Collider bad_material;
  bad_material.parent = BodyRef::link(1);
  bad_material.material_index = 1;
  Collider bad_link;
  bad_link.parent = BodyRef::link(2);
  Collider bad_mocap;
  bad_mocap.parent = BodyRef::mocap(1);
  Collider group_only;
  group_only.parent = BodyRef::link(1);
  group_only.collision_mask = {0, 4};

  // Index 2 is the number the new link itself would get, so a parent check made after appending
  // the link would let it through.
  EXPECT_EQ(fault_message([&] { builder.add_link(joint_link(LowJointKind::Hinge, 2, std::nullopt)); }),
            "Invalid parent link index 2");
  EXPECT_EQ(fault_message([&] { builder.add_collider(zero_mask); }),
            "collision mask of the collider is all zero. no need add it for collision");
  EXPECT_EQ(fault_message([&] { builder.add_collider(bad_material); }), "material_index 1 out of range (1)");
  EXPECT_EQ(fault_message([&] { builder.add_collider(bad_link); }), "collider owner link index 2 out of range (2)");
  EXPECT_EQ(fault_message([&] { builder.add_collider(bad_mocap); }), "collider owner mocap index 1 out of range (1)");

  // The counts are those from before the refused calls. A link spans several parallel tables, so
  // one written before the refusal would shift the entries of later links.
  EXPECT_EQ(builder.scene.links.size(), 2u);
  EXPECT_EQ(builder.scene.joints.size(), 1u);
  EXPECT_EQ(builder.joint_friction_losses.friction_losses.size(), 1u);
  EXPECT_EQ(builder.link_inertias.inertias.size(), 2u);
  EXPECT_TRUE(builder.scene.colliders.empty());
  // The owner's list matters as well as the scene's: a stale index there would point at a collider
  // that was never stored.
  EXPECT_TRUE(builder.scene.links[1].colliders.empty());

  builder.add_collider(group_only);  // one non-zero word is enough
  EXPECT_EQ(builder.scene.colliders.size(), 1u);
}

// Two of the three cases edit parents directly in the finished scene, which skips the check in
// add_link and leaves compute_articulations to find the fault.
TEST(LowPhySceneBuilder, ArticulationFaults) {
  {
    // Not depth-first: link 3 hangs from link 1 after link 2 opened a new articulation.
    LowPhySceneBuilder builder{Options{}};
    builder.add_link(joint_link(LowJointKind::Hinge, 0, std::nullopt));
    builder.add_link(joint_link(LowJointKind::Hinge, 0, std::nullopt));
    // Link 2 has opened an articulation that starts at link 2, and parent 1 lies before it. An
    // articulation is one contiguous range of links, so link 3 cannot rejoin the first.
    builder.add_link(joint_link(LowJointKind::Hinge, 1, std::nullopt));
    EXPECT_EQ(fault_message([&] { builder.compute_articulations(); }),
              "assertion failed: parent >= builder.link_start");
  }
  {
    LowPhySceneBuilder builder = double_pendulum();
    // Link 2 is not the world, so it must have a parent. SubtreeModel refuses the same scene with
    // its own message, since it needs the parent to pass masses up.
    builder.scene.links[2].parent.reset();
    EXPECT_EQ(fault_message([&] { builder.compute_articulations(); }), "parent must exist for non-base link");
    EXPECT_EQ(fault_message([&] { SubtreeModel(builder.scene, builder.link_inertias); }), "parent must exist");
  }
  {
    LowPhySceneBuilder builder = double_pendulum();
    // A link hanging from the world is what opens an articulation. With link 1 pointed at link 2
    // instead, none is open when link 1 is reached.
    builder.scene.links[1].parent = 2;
    EXPECT_EQ(fault_message([&] { builder.compute_articulations(); }), "builder must exist");
  }
}

// The range is given as a first link and a count, and the message prints it half-open against the
// three links: start 1 with count 0 reads 1..1, which is empty, and start 2 with count 2 reads
// 2..4, which ends past 3.
TEST(Articulation, RefusesAnEmptyOrOutOfRangeLinkRange) {
  const LowPhySceneBuilder builder = double_pendulum();
  const auto& scene = builder.scene;
  EXPECT_EQ(fault_message([&] { Articulation(scene.links, scene.joints, 1, 0, 0, false); }),
            "articulation links 1..1 out of range (3)");
  EXPECT_EQ(fault_message([&] { Articulation(scene.links, scene.joints, 2, 2, 0, false); }),
            "articulation links 2..4 out of range (3)");
}

}  // namespace
