/*
 * Compiles small world descriptions and checks the two views that come out: the low-level scene,
 * whose link 0 is the world, and the apparent model, which keeps the links, joints and geometries
 * as they were described. Each described link maps to a run of low-level links plus an optional
 * offset, and much of what is tested is how joints split a link into several and how links without
 * joints fold into their parent or the world. Worlds that must be refused are compared by their
 * error text. One test runs the link tree step by itself to see what a failure leaves behind.
 */
#include <cmath>
#include <limits>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <tarven_log_testing/log_capture.hpp>

#include "tarven_utils/asset.hpp"
#include "tarvensim_core/model/collider/phys_materials.hpp"
#include "tarvensim_core/model/hfield/hfield.hpp"
#include "tarvensim_core/model/constraint/joint_friction_losses.hpp"
#include "tarvensim_core/model/joint/joint_armatures.hpp"
#include "tarvensim_core/model/link/link_inertias.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/model/subtree/subtree_model.hpp"
#include "tarvensim_hl/compile/linktree/compile_link_tree.hpp"
#include "tarvensim_hl/compile/options/compile_solver_options.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"
#include "tarvensim_hl/model/link/link_modules.hpp"
#include "world_fixtures.hpp"

namespace {

using namespace world_fixtures;
using tarvensim_core::model::collider::BodyKind;
using tarvensim_core::model::joint::LowJointKind;
using tarvensim_core::model::link::LinkInertias;
using tarvensim_core::model::scene::LowPhyScene;
using tarvensim_hl::model::apparent::ApparentModel;
using tarvensim_hl::model::link::LowLinkKind;

// These helpers return references into the model's store, so the model must outlive their use; a
// temporary model serves only within the same expression.
const LowPhyScene& scene_of(const tarvensim_core::model::Model& m) { return m.store().get<LowPhyScene>(); }
const ApparentModel& apparent_of(const tarvensim_core::model::Model& m) { return m.store().get<ApparentModel>(); }
const LinkInertias& inertias_of(const tarvensim_core::model::Model& m) { return m.store().get<LinkInertias>(); }

TEST(LowTree, FloatingBaseIsTwoLinks) {
  const auto model = compiled(world_of({body(link("box", {0, 0, 1}, {}, {unit_box()}), true)}));
  const auto& scene = scene_of(model);
  // The world is link 0, and the floating base adds one link for translation and one for rotation.
  ASSERT_EQ(scene.links.size(), 3u);
  EXPECT_EQ(scene.joints[0].kind, LowJointKind::Translation);
  EXPECT_EQ(scene.joints[1].kind, LowJointKind::Spherical);
  EXPECT_EQ(*scene.links[2].parent, 1u);
  // Three positions for translation and four for the quaternion make 7, while the velocities are 3
  // + 3.
  EXPECT_EQ(scene.num_dof_pos, 7u);
  EXPECT_EQ(scene.num_dof_vel, 6u);
  // The first link of the pair only carries the second, so the whole mass of the box sits on the
  // last one.
  EXPECT_EQ(inertias_of(model).inertias[1].mass, 0.0f);
  EXPECT_FLOAT_EQ(inertias_of(model).inertias[2].mass, 1000.0f);
  const auto& map = apparent_of(model).low_link_maps.at(0);
  EXPECT_EQ(map.kind, LowLinkKind::Articulated);
  EXPECT_EQ(map.first, 1u);
  EXPECT_EQ(map.count, 2u);
  // The base frame and the link frame coincide, and that is stored as no offset instead of an
  // identity.
  EXPECT_FALSE(map.offset.has_value());
  EXPECT_EQ(apparent_of(model).floating_bases.at(0).low_joint, 0u);
  ASSERT_EQ(scene.colliders.size(), 1u);
  // Geometry follows the link that has the mass, so the collider hangs from link 2 and not from
  // the translation link.
  EXPECT_EQ(scene.colliders[0].parent, tarvensim_core::model::collider::BodyRef::link(2));
}

TEST(LowTree, LinkWithTwoHingesIsAChainWithTheMassAtTheEnd) {
  const auto model = compiled(world_of(
      {body(link("arm", {0, 0, 1}, {joint(JointType::Revolute, {1, 0, 0}), joint(JointType::Revolute, {0, 1, 0})},
                 {unit_box()}))}));
  const auto& scene = scene_of(model);
  ASSERT_EQ(scene.links.size(), 3u);
  EXPECT_EQ(inertias_of(model).inertias[1].mass, 0.0f);
  // The link between the two hinges exists only to chain them and is marked as virtual.
  EXPECT_TRUE(scene.links[1].is_virtual);
  EXPECT_FLOAT_EQ(inertias_of(model).inertias[2].mass, 1000.0f);
  const auto& apparent = apparent_of(model);
  EXPECT_EQ(apparent.low_link_maps[0].first, 1u);
  EXPECT_EQ(apparent.low_link_maps[0].count, 2u);
  // The carrying link is the last of the run: first 1 and count 2 give link 2.
  EXPECT_EQ(apparent.low_link_maps[0].carrying(), 2u);
  EXPECT_EQ(apparent.joints[0].low_joint, 0u);
  EXPECT_EQ(apparent.joints[1].low_joint, 1u);
  // Only the first link of the run takes the placement of the described link. If the second
  // repeated it, the arm would end up at height 2.
  EXPECT_EQ(scene.links[1].joint_frame.translation, Eigen::Vector3f(0, 0, 1));
  EXPECT_EQ(scene.links[2].joint_frame.translation, Eigen::Vector3f::Zero());
}

TEST(LowTree, JointAnchorAwayFromTheOriginGivesAnOffset) {
  Joint hinge = joint(JointType::Revolute, {0, 1, 0});
  // The low-level link has its origin at the anchor, so all that is described relative to the link
  // shifts by −0.1 on z, while the joint frame rises from 1 to 1.1.
  hinge.pos = Eigen::Vector3f(0, 0, 0.1f);
  const auto model = compiled(world_of({body(link("arm", {0, 0, 1}, {hinge}, {unit_box()}))}));
  const auto& map = apparent_of(model).low_link_maps[0];
  ASSERT_TRUE(map.offset.has_value());
  EXPECT_TRUE(map.offset->rotation.isIdentity());
  EXPECT_TRUE(map.offset->translation.isApprox(Eigen::Vector3f(0, 0, -0.1f)));
  const auto& scene = scene_of(model);
  EXPECT_TRUE(scene.links[1].joint_frame.translation.isApprox(Eigen::Vector3f(0, 0, 1.1f)));
  EXPECT_TRUE(scene.colliders[0].translation.isApprox(Eigen::Vector3f(0, 0, -0.1f)));
  // Centre of mass at −pos in the joint frame: h = m·(−0.1) on z.
  EXPECT_NEAR(inertias_of(model).inertias[1].first_moment.z(), -100.0f, 1e-3f);
}

TEST(LowTree, RotationalDegreesOfFreedomPerLink) {
  const Joint hinge = joint(JointType::Revolute);
  const Joint slide = joint(JointType::Slide);
  const Joint ball = joint(JointType::Ball);
  struct Case {
    std::vector<Joint> joints;
    std::string error;
  };
  // Only rotations are limited: three hinges and a slide compile into four links, a fourth hinge
  // exceeds three angular DOFs, and a ball already uses all three. An empty error marks a case
  // that must compile.
  const std::vector<Case> cases = {
      {{hinge, hinge, hinge, slide}, ""},
      {{ball, hinge}, "Spherical joint can not be combined with other rotational joints"},
      {{hinge, hinge, hinge, hinge}, "The number of angular dof is greater than 3"},
  };
  for (const Case& c : cases) {
    const auto world = world_of({body(link("l", {0, 0, 0}, c.joints, {unit_box()}))});
    if (c.error.empty()) {
      EXPECT_EQ(scene_of(compiled(world)).links.size(), 1 + c.joints.size());
    } else {
      EXPECT_EQ(compile_failure(world), c.error);
    }
  }
}

TEST(LowTree, SlideReferenceShiftsTheRestFrameAlongTheUnitAxis) {
  // An axis of length 2 must give the same result as a unit axis. If the reference were multiplied
  // by the raw axis, the shift would be −0.4.
  for (const float axis_length : {1.0f, 2.0f}) {
    Joint slide = joint(JointType::Slide, {0, 0, axis_length});
    slide.ref_ = 0.2f;
    const auto model = compiled(world_of({body(link("s", {1, 0, 0}, {slide}, {unit_box()}))}));
    const auto& scene = scene_of(model);
    // The described pose belongs to position 0.2, so the frame for position 0 lies 0.2 back along
    // the axis. Sliding forward by 0.2 returns the link to (1, 0, 0).
    EXPECT_TRUE(scene.links[1].joint_frame.translation.isApprox(Eigen::Vector3f(1, 0, -0.2f)));
    EXPECT_TRUE(scene.joints[0].axis.isApprox(Eigen::Vector3f::UnitZ()));
    EXPECT_FLOAT_EQ(scene.joints[0].joint_param, 0.2f);
  }
}

TEST(LowTree, HingeReferenceTurnsTheRestFrameBack) {
  Joint hinge = joint(JointType::Revolute, {0, 0, 1});
  // The described pose is the one at angle 0.5, so the frame for angle 0 is turned back by that
  // much.
  hinge.ref_ = 0.5f;
  const auto model = compiled(world_of({body(link("h", {0, 0, 0}, {hinge}, {unit_box()}))}));
  // E = R(−0.5 about z)ᵀ = R(0.5 about z).
  const Eigen::Matrix3f expected = Eigen::AngleAxisf(0.5f, Eigen::Vector3f::UnitZ()).toRotationMatrix();
  EXPECT_TRUE(scene_of(model).links[1].joint_frame.rotation.isApprox(expected, 1e-6f));
}

TEST(LowTree, SpringsAndLimits) {
  Joint spring = joint(JointType::Revolute);
  // Frequency 10 and damping ratio 0.5 become stiffness 10² = 100 and damping 2 · 0.5 · 10 = 10.
  // Both act on acceleration, so they do not depend on the mass of the link.
  spring.spring_damper = velkora_scene_descriptor::force::SpringDamper{
      velkora_scene_descriptor::force::CoeffFrequencyDampingRatio{{10.0f, 0.5f}}, 0.25f};
  Joint limited = joint(JointType::Revolute);
  limited.pos_limit = {-1.0f, 1.0f};
  // The margin narrows the range at both ends, from ±1.0 to ±0.9.
  limited.margin = 0.1f;
  // A hinge with neither spring nor limit must add no entry, which is why both lists are expected
  // to have a length of one.
  Joint free_hinge = joint(JointType::Revolute);
  const auto model = compiled(world_of({body(link("a", {0, 0, 0}, {spring}, {unit_box()})),
                                        body(link("b", {1, 0, 0}, {limited}, {unit_box()})),
                                        body(link("c", {2, 0, 0}, {free_hinge}, {unit_box()}))}));
  const auto& scene = scene_of(model);
  ASSERT_EQ(scene.dof_springs.size(), 1u);
  EXPECT_FLOAT_EQ(scene.dof_springs[0].stiffness, 100.0f);
  EXPECT_FLOAT_EQ(scene.dof_springs[0].target_pos, 0.25f);
  EXPECT_TRUE(scene.dof_springs[0].acceleration_mode);
  EXPECT_FLOAT_EQ(scene.dof_acc_dampings[0], 10.0f);
  ASSERT_EQ(scene.dof_constraints.dof_limits.size(), 1u);
  EXPECT_FLOAT_EQ(scene.dof_constraints.dof_limits[0].lower, -0.9f);
  EXPECT_FLOAT_EQ(scene.dof_constraints.dof_limits[0].upper, 0.9f);
  // The limit refers to a position index and not to its own place in the list: the limited hinge
  // is the second DOF, although its limit is the first.
  EXPECT_EQ(scene.dof_constraints.dof_limits[0].dof_pos_index, 1u);
}

TEST(LowTree, BallJointsDropTheirSpringsWithOneWarningNamingThem) {
  namespace force = velkora_scene_descriptor::force;
  Joint damped = joint(JointType::Ball);
  damped.name = "shoulder";
  // One joint has only damping and the other only stiffness, so either value on its own must be
  // enough to be reported.
  damped.spring_damper = force::SpringDamper{force::CoeffStiffnessDamping{{0.0f, 2.0f}}, 0.0f};
  Joint stiff = joint(JointType::Ball);
  stiff.spring_damper = force::SpringDamper{force::CoeffStiffnessDamping{{5.0f, 0.0f}}, 0.0f};
  const Joint plain = joint(JointType::Ball);
  // The capture has to exist before the compilation, since the warning is written while compiling.
  tarven_log_testing::LogCapture log;
  const auto model = compiled(world_of({body(link("a", {0, 0, 0}, {damped}, {unit_box()})),
                                        body(link("b", {1, 0, 0}, {stiff}, {unit_box()})),
                                        body(link("c", {2, 0, 0}, {plain}, {unit_box()}))}));
  const std::string text = log.text();
  // A joint without a name is reported by number after a #, and both joints must appear in the
  // same message.
  const std::string warning = "warning|Ball joints have no stiffness or damping; the values written on \"shoulder\", #";
  const std::size_t first = text.find(warning);
  ASSERT_NE(first, std::string::npos) << text;
  // Searching again from just behind the first hit shows that there is no second warning.
  EXPECT_EQ(text.find(warning, first + 1), std::string::npos) << text;
  EXPECT_THAT(text, testing::HasSubstr(" are ignored\n"));
  const auto& scene = scene_of(model);
  EXPECT_TRUE(scene.dof_springs.empty());
  EXPECT_THAT(scene.joint_force_dampings, testing::Each(0.0f));
  EXPECT_THAT(scene.dof_acc_dampings, testing::Each(0.0f));
}

TEST(LowTree, MocapBodies) {
  const auto model = compiled(world_of({body(link("target", {1, 2, 3}, {}, {unit_box()}), false, true)}));
  const auto& scene = scene_of(model);
  // A mocap body adds no link, so only the world is left, and its collider refers to mocap 0
  // instead of to a link.
  EXPECT_EQ(scene.links.size(), 1u);
  ASSERT_EQ(scene.mocaps.size(), 1u);
  EXPECT_EQ(scene.mocaps[0].pose.translation, Eigen::Vector3f(1, 2, 3));
  ASSERT_EQ(scene.colliders.size(), 1u);
  EXPECT_EQ(scene.colliders[0].parent, tarvensim_core::model::collider::BodyRef::mocap(0));
  EXPECT_EQ(apparent_of(model).low_link_maps[0].kind, LowLinkKind::Mocap);

  const auto with_child = world_of({body(
      link("target", {0, 0, 0}, {}, {unit_box()}, {link("child", {0, 0, 1}, {joint(JointType::Revolute)}, {unit_box()})}),
      false, true)});
  // The hinge of the child makes no difference; a mocap link is refused as soon as it has a child.
  EXPECT_EQ(compile_failure(with_child), "Mocap link should not have children");
}

TEST(LowTree, MovingLinksNeedPositiveMass) {
  Geometry massless = unit_box();
  // With density 0 the box weighs nothing, which is an error here because the floating base makes
  // the link move.
  massless.physics_material.density = 0.0f;
  EXPECT_EQ(compile_failure(world_of({body(link("box", {0, 0, 0}, {}, {massless}), true)})),
            "Dynamic link \"box\" must have positive mass, got 0");
  // A link without geometry has no mass either, and the placeholder stands in for the name that it
  // does not have.
  EXPECT_EQ(compile_failure(world_of({body(link(std::nullopt, {0, 0, 0}, {joint(JointType::Slide)}, {}))})),
            "Dynamic link \"<unnamed>\" must have positive mass, got 0");
}

TEST(Merge, FixedChildOfAFloatingRootAddsMassAndGeometry) {
  const auto model = compiled(world_of(
      {body(link("root", {0, 0, 0}, {}, {unit_box()}, {link("lid", {0, 0, 1}, {}, {unit_box()})}), true)}));
  const auto& scene = scene_of(model);
  // The lid adds no link of its own; these are the world and the two links of the floating base.
  EXPECT_EQ(scene.links.size(), 3u);
  const auto& inertia = inertias_of(model).inertias[2];
  // Two boxes of 1000 each, the second one unit up, give a first moment of 1000 · 0 + 1000 · 1 on
  // z.
  EXPECT_FLOAT_EQ(inertia.mass, 2000.0f);
  EXPECT_TRUE(inertia.first_moment.isApprox(Eigen::Vector3f(0, 0, 1000)));
  // Centre of mass at z = 0.5; I_xx about the origin = 2·1000/6 + 1000·1².
  EXPECT_NEAR(inertia.inertia.xx, 2000.0f / 6.0f + 1000.0f, 1e-2f);
  ASSERT_EQ(scene.colliders.size(), 2u);
  EXPECT_EQ(scene.colliders[1].parent, tarvensim_core::model::collider::BodyRef::link(2));
  EXPECT_TRUE(scene.colliders[1].translation.isApprox(Eigen::Vector3f(0, 0, 1)));
  const auto& lid = apparent_of(model).low_link_maps[1];
  // The lid maps to the same run of links as its root, and only the offset tells the two apart.
  EXPECT_EQ(lid.first, 1u);
  EXPECT_EQ(lid.count, 2u);
  ASSERT_TRUE(lid.offset.has_value());
  EXPECT_TRUE(lid.offset->translation.isApprox(Eigen::Vector3f(0, 0, 1)));
}

TEST(Merge, JointlessLinksBetweenTheRootAndAHingeMergeIntoTheRoot) {
  const Link c = link("c", {0, 0, 1}, {joint(JointType::Revolute)}, {unit_box()});
  // Neither a nor b has mass. That is accepted because they merge into the root and never move by
  // themselves.
  const Link b = link("b", {0, 0, 1}, {}, {}, {c});
  const Link a = link("a", {0, 0, 1}, {}, {}, {b});
  const auto model = compiled(world_of({body(link("root", {0, 0, 0}, {}, {unit_box()}, {a}), true)}));
  const auto& scene = scene_of(model);
  ASSERT_EQ(scene.links.size(), 4u);
  // The hinge hangs from the root's carrying link, which is link 2, the rotating half of the
  // floating base.
  EXPECT_EQ(*scene.links[3].parent, 2u);
  // The offsets of the merged links add up along the way: 1 for a, 1 for b and 1 for c itself.
  EXPECT_TRUE(scene.links[3].joint_frame.translation.isApprox(Eigen::Vector3f(0, 0, 3)));
  const auto& maps = apparent_of(model).low_link_maps;
  EXPECT_EQ(maps[1].carrying(), 2u);
  EXPECT_EQ(maps[2].carrying(), 2u);
  EXPECT_TRUE(maps[2].offset->translation.isApprox(Eigen::Vector3f(0, 0, 2)));
  EXPECT_EQ(maps[3].first, 3u);
}

TEST(Merge, FixedBodyWithoutJointsGoesToTheWorld) {
  Link child = link("child", {1, 0, 0}, {}, {unit_box({0, 1, 0})});
  Link root = link("root", {0, 0, 2}, {}, {unit_box()}, {child});
  root.inertial.mass = -5.0f;  // never evaluated: the body is welded to the world
  const auto model = compiled(world_of({body(root)}));
  const auto& scene = scene_of(model);
  EXPECT_EQ(scene.links.size(), 1u);
  // The child's collider adds up all three placements: (0, 0, 2) + (1, 0, 0) + (0, 1, 0) = (1, 1,
  // 2).
  ASSERT_EQ(scene.colliders.size(), 2u);
  // Links are folded from last to first: the child's geometry joins the static list first.
  EXPECT_TRUE(scene.colliders[0].translation.isApprox(Eigen::Vector3f(1, 1, 2)));
  EXPECT_TRUE(scene.colliders[1].translation.isApprox(Eigen::Vector3f(0, 0, 2)));
  // Parent 0 is the world, so both colliders are static.
  for (const auto& collider : scene.colliders) EXPECT_EQ(collider.parent.index, 0u);
  const auto& maps = apparent_of(model).low_link_maps;
  EXPECT_EQ(maps[1].first, 0u);
  // The offset places the link and not its geometry, so the box's own shift of 1 on y is left out.
  EXPECT_TRUE(maps[1].offset->translation.isApprox(Eigen::Vector3f(1, 0, 2)));
}

TEST(Merge, HingedChildOfAWeldedRootHangsFromTheWorld) {
  const auto model = compiled(world_of(
      {body(link("base", {0, 0, 1}, {}, {unit_box()}, {link("arm", {0, 0, 1}, {joint(JointType::Revolute)}, {unit_box()})}))}));
  const auto& scene = scene_of(model);
  // The welded base adds no link, and its height goes into the arm's joint frame instead: 1 + 1 =
  // 2.
  ASSERT_EQ(scene.links.size(), 2u);
  EXPECT_EQ(*scene.links[1].parent, 0u);
  EXPECT_TRUE(scene.links[1].joint_frame.translation.isApprox(Eigen::Vector3f(0, 0, 2)));
}

TEST(Merge, MasslessLinkStillHandsOverItsGeometry) {
  Geometry visual = unit_box({0, 0, 0});
  // The tag has no mass to add, so the root stays at 1000, but its collider must still be carried
  // over.
  visual.inertial.mass = 0.0f;
  const auto model = compiled(world_of(
      {body(link("root", {0, 0, 0}, {}, {unit_box()}, {link("tag", {0, 0, 1}, {}, {visual})}), true)}));
  EXPECT_FLOAT_EQ(inertias_of(model).inertias[2].mass, 1000.0f);
  EXPECT_EQ(scene_of(model).colliders.size(), 2u);
}

TEST(Colliders, ShapesMaterialsAndVisualOnlyGeometry) {
  Geometry visual = unit_box();
  // An empty collision mask means that the geometry never collides, so it gets no collider, though
  // it keeps its material.
  visual.collision_mask = {0, 0};
  // The first size is the radius and the second the half height; the third is zero here.
  Geometry capsule = geom(ShapeType::Capsule, {0.05f, 0.2f, 0.0f});
  capsule.priority = 3;
  capsule.margin = 0.01f;
  const auto model = compiled(world_of({body(link("l", {0, 0, 0}, {joint(JointType::Revolute)}, {visual, capsule}))},
                                       {geom(ShapeType::Plane, {5, 5, 0.1f})}));
  const auto& scene = scene_of(model);
  const auto& materials = model.store().get<tarvensim_core::model::collider::PhysMaterials>();
  // There is one material for each geometry, including the visual one, so materials are numbered
  // like geometries and not like colliders.
  EXPECT_EQ(materials.materials.size(), 3u);
  ASSERT_EQ(scene.colliders.size(), 2u);
  EXPECT_EQ(scene.colliders[0].shape.tag(), 5u);  // plane → infinite plane
  const auto* cap = std::get_if<tarvensim_core::model::collider::Shape::Capsule>(&scene.colliders[1].shape.value);
  ASSERT_NE(cap, nullptr);
  EXPECT_FLOAT_EQ(cap->half_height, 0.2f);
  EXPECT_FLOAT_EQ(cap->radius, 0.05f);
  EXPECT_EQ(scene.colliders[1].priority, 3u);
  EXPECT_FLOAT_EQ(scene.colliders[1].margin, 0.01f);
  // The capsule is collider 1 but geometry 2, because the visual box before it produced no
  // collider.
  EXPECT_EQ(scene.colliders[1].material_index, 2u);
  const auto& apparent = apparent_of(model);
  ASSERT_EQ(apparent.geom_low_maps.size(), 3u);
  EXPECT_EQ(apparent.geom_low_maps[1].collider_count, 0u);  // visual-only
  EXPECT_EQ(apparent.geom_low_maps[1].material_index, 1u);
  EXPECT_EQ(apparent.geom_low_maps[2].first_collider, 1u);
  // The way back skips geometry 1: collider 0 is the plane and collider 1 the capsule.
  EXPECT_EQ(apparent.collider_to_geom, (std::vector<std::uint64_t>{0, 2}));
}

TEST(Colliders, MissingAssetsFailTheCompilation) {
  Geometry no_hfield = geom(ShapeType::HField, {1, 1, 1});
  // Each broken geometry is a copy of the previous one with just a name added, so the pair tells
  // no asset given from an asset that is not registered.
  Geometry unknown_hfield = no_hfield;
  unknown_hfield.hfield = "terrain";
  Geometry no_mesh = geom(ShapeType::Mesh, {0, 0, 0});
  Geometry unknown_mesh = no_mesh;
  unknown_mesh.mesh = "bunny";
  const std::pair<Geometry, std::string> cases[] = {
      {no_hfield, "hfield path is not specified"},
      {unknown_hfield, "hfield not found in vsd assets: terrain"},
      // Mesh cooking runs before the link tree and reports mesh geoms first.
      {no_mesh, "Mesh cooking failed: mesh path is not specified"},
      {unknown_mesh, "Mesh cooking failed: mesh source \"bunny\" was not registered in MeshCookingBuilder: a geometry "
                     "names mesh \"bunny\", which no mesh asset defines"},
  };
  for (const auto& [g, message] : cases) EXPECT_EQ(compile_failure(world_of({}, {g})), message);
}

TEST(Colliders, SizesThatLeaveTheShapeUndefinedFailTheCompilation) {
  // NaN fails every comparison, so a check written as length > 0 refuses it without a separate
  // test.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::pair<Geometry, std::string> cases[] = {
      {geom(ShapeType::Sphere, {0, 0, 0}), "invalid size of geom #0: assertion failed: radius > 0.0"},
      {geom(ShapeType::Sphere, {-1, 0, 0}), "assertion failed: radius > 0.0"},
      {geom(ShapeType::Capsule, {0.1f, -0.1f, 0}), "assertion failed: half_height >= 0.0"},
      {geom(ShapeType::Cylinder, {0.1f, 0, 0}), "assertion failed: half_height > 0.0"},
      {geom(ShapeType::Box, {1, 1, nan}), "assertion failed: length[2] > 0.0"},
      {geom(ShapeType::Ellipsoid, {1, 0, 1}), "Ellipsoid semi-axes must be positive"},
  };
  // Only the first case spells out the prefix that names the geometry; the others are matched by
  // how their message ends.
  for (const auto& [g, message] : cases) EXPECT_THAT(compile_failure(world_of({}, {g})), testing::EndsWith(message));
  // A capsule may be a sphere (half height 0).
  compiled(world_of({}, {geom(ShapeType::Capsule, {0.1f, 0, 0})}));
}

TEST(LinkTree, WorldWithoutBodiesStillGetsEveryModule) {
  const auto model = compiled(world_of({}, {geom(ShapeType::Plane, {1, 1, 0}), unit_box()}));
  // The world link is there even without bodies, and the inertias keep one entry for it.
  EXPECT_EQ(scene_of(model).links.size(), 1u);
  EXPECT_EQ(inertias_of(model).inertias.size(), 1u);
  // The lists are empty but the modules themselves exist, so later readers can fetch them without
  // checking for bodies first.
  EXPECT_TRUE(model.store().get<tarvensim_core::model::joint::JointArmatures>().armatures.empty());
  EXPECT_TRUE(model.store().get<tarvensim_core::model::constraint::JointFrictionLosses>().friction_losses.empty());
  EXPECT_EQ(model.store().get<tarvensim_core::model::collider::PhysMaterials>().materials.size(), 2u);
  EXPECT_TRUE(model.store().contains<tarvensim_hl::model::link::ApparentLinkInertias>());
  EXPECT_TRUE(model.store().contains<tarvensim_hl::model::link::InitialLinkWorldPoses>());
  EXPECT_TRUE(model.store().contains<tarvensim_core::model::subtree::SubtreeModel>());
  const auto& apparent = apparent_of(model);
  EXPECT_TRUE(apparent.bodies.empty());
  ASSERT_EQ(apparent.geoms.size(), 2u);
  // World geometry belongs to no link, and that is stored as an empty owner.
  EXPECT_FALSE(apparent.geoms[1].owner.has_value());
}

TEST(ApparentModel, NumberingAcrossBodies) {
  const auto model = compiled(world_of(
      {body(link("a", {0, 0, 0}, {joint(JointType::Revolute, {0, 0, 1}, "ja")}, {unit_box()},
                 {link(std::nullopt, {0, 0, 1}, {joint(JointType::Slide)}, {unit_box(), unit_box()})})),
       body(link("b", {1, 0, 0}, {joint(JointType::Revolute)}, {unit_box()}))},
      {unit_box()}));
  const auto& apparent = apparent_of(model);
  ASSERT_EQ(apparent.bodies.size(), 2u);
  // Links are numbered through all bodies: the first body has links 0 and 1, so the second starts
  // at 2.
  EXPECT_EQ(apparent.bodies[1].links.first, 2u);
  // World geometry comes first, so the count is one for the world, one for link a and two for its
  // child, which makes 4.
  EXPECT_EQ(apparent.bodies[1].geoms.first, 4u);
  EXPECT_EQ(apparent.bodies[0].joints, (tarvensim_hl::model::apparent::IndexRange{0, 2}));
  // There are three links but two names; a link without a name takes an index and no entry in the
  // name table.
  EXPECT_EQ(apparent.link_names.size(), 2u);
  EXPECT_EQ(apparent.link_names.at("b"), 2u);
  EXPECT_EQ(apparent.joint_names.at("ja"), 0u);
  EXPECT_EQ(apparent.links[0].children, std::vector<std::uint64_t>{1});
  EXPECT_EQ(apparent.body_names.at("b"), 1u);
  EXPECT_EQ(apparent.bodies[0].kind, tarvensim_hl::model::apparent::BodyKind::JointType);
  const auto& poses = model.store().get<tarvensim_hl::model::link::InitialLinkWorldPoses>().poses;
  // Poses are given in the world frame and follow link numbering, so the child of a is entry 1 and
  // b is entry 2.
  EXPECT_EQ(poses[1].position, Eigen::Vector3f(0, 0, 1));
  EXPECT_EQ(poses[2].position, Eigen::Vector3f(1, 0, 0));
}

TEST(ApparentModel, InvalidInertiaOnlyWhereTheLinkMoves) {
  Link welded_child = link("child", {0, 0, 1}, {}, {unit_box()});
  welded_child.inertial.mass = -1.0f;
  // The mass of −1 goes unnoticed because nothing in this body moves, and inertia is evaluated
  // only for links that do.
  EXPECT_TRUE(tarvensim_hl::vsd2model::compile_world(world_of({body(link("base", {0, 0, 0}, {}, {}, {welded_child}))})));

  Link moving_child = welded_child;
  // The same link with a hinge now moves, so its mass is checked and refused. The index in the
  // message is 1 because base is link 0.
  moving_child.joints = {joint(JointType::Revolute)};
  EXPECT_EQ(compile_failure(world_of({body(link("base", {0, 0, 0}, {}, {}, {moving_child}))})),
            "Invalid inertia for Link at link index 1 (\"child\"): non-positive mass -1");

  Geometry foot = unit_box();
  foot.name = "foot";
  // A bad geometry is reported with its own index and name as well as its link, so the cause can
  // be found on a link that has several.
  foot.physics_material.density = -2.0f;
  EXPECT_EQ(compile_failure(world_of({body(link(std::nullopt, {0, 0, 0}, {joint(JointType::Revolute)}, {unit_box(), foot}))})),
            "Invalid inertia for Geometry index 1 (\"foot\") on Link at link index 0 (\"<unnamed>\"): "
            "Geometry density must be non-negative");
}

TEST(ApparentModel, DuplicateNames) {
  Geometry named = unit_box();
  named.name = "g";
  const auto hinge = [] { return joint(JointType::Revolute, {0, 0, 1}, "j"); };
  // The texts are compared in full, including the space at the end of the geometry message. Names
  // must be unique over the whole world: in the second case the two joints sit in different
  // bodies.
  const std::pair<velkora_scene_descriptor::World, std::string> cases[] = {
      {world_of({}, {named, named}), "Duplicate geom name 'g' "},
      {world_of({body(link("a", {0, 0, 0}, {hinge()}, {unit_box()})), body(link("b", {0, 0, 0}, {hinge()}, {unit_box()}))}),
       "Duplicate joint name 'j'"},
      {world_of({body(link("a", {0, 0, 0}, {joint(JointType::Slide)}, {unit_box()})),
                 body(link("a", {0, 0, 0}, {joint(JointType::Slide)}, {unit_box()}))}),
       "Duplicate link id 'a'"},
  };
  for (const auto& [world, message] : cases) EXPECT_EQ(compile_failure(world), message);
}

TEST(CompileLinkTree, FailureAddsNoModule) {
  tarvensim_core::model::Model model = tarvensim_core::model::Model::default_model();
  // These modules are added by hand because the step is called directly here and not through the
  // full world compilation.
  model.add_module(tarven_utils::asset::AssetSet<tarvensim_core::model::hfield::HField>{});
  model.add_module(tarvensim_core::model::options::Options{});
  tarvensim_hl::pipeline::PipelineBuilder pipeline = tarvensim_hl::pipeline::PipelineBuilder::default_builder();
  // A ball together with a hinge on one link is a combination that the step refuses.
  const auto world = world_of({body(link("l", {0, 0, 0}, {joint(JointType::Ball), joint(JointType::Revolute)}, {unit_box()}))});
  tarvensim_hl::vsd2model::BuildContext context{model, pipeline, world};
  tarvensim_hl::compile::linktree::CompileLinkTree step;
  EXPECT_FALSE(step.build(context).has_value());
  // The step must not leave half of its results behind, so neither view may be in the store after
  // the failure.
  EXPECT_FALSE(model.store().contains<ApparentModel>());
  EXPECT_FALSE(model.store().contains<LowPhyScene>());
}

TEST(LinkTree, LongChainsCompileWithoutDeepRecursion) {
  constexpr std::size_t depth = 100000;
  // The chain grows from its tip: every round wraps what exists in a new parent, so l0 ends up
  // deepest and the last link made is the root.
  Link tip = link("l0", {0, 0, 0.01f}, {joint(JointType::Revolute)}, {unit_box()});
  for (std::size_t i = 1; i < depth; ++i) {
    Link parent = link("l" + std::to_string(i), {0, 0, 0.01f}, {joint(JointType::Revolute)}, {unit_box()});
    // Moving keeps each round cheap. A copy would duplicate the whole chain below it every time
    // and descend through all its levels.
    parent.children.push_back(std::move(tip));
    tip = std::move(parent);
  }
  auto world = world_of({});
  // The body is moved into the list, since passing it in braces would copy the deeply nested
  // chain.
  world.hierarchy.bodies.push_back(body(std::move(tip)));
  const auto model = tarvensim_hl::vsd2model::compile_world(world);
  ASSERT_TRUE(model.has_value());
  // One low-level link for each hinge and one for the world give 100001.
  EXPECT_EQ(model->store().get<LowPhyScene>().links.size(), depth + 1);
}

}  // namespace
