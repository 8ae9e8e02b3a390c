/*
 * Checks the forward stage's parent and world transforms, link velocities and world axes of the
 * degrees of freedom. Most tests build a scene, fill dof_pos and dof_vel of a Sim, step it and
 * read LinkKinematics, GlobalTransforms and DofWorldAxes back; others call the forward_kinematics
 * functions directly. Results are held to numbers worked by hand or to the formulas written out on
 * Eigen types, some of them to the last bit. Throughout, a transform's rotation takes parent
 * coordinates to the link's, its translation is given in the parent's frame, and six-vectors hold
 * the angular part first.
 */
#include <cmath>
#include <cstring>
#include <numbers>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <Eigen/Core>
#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include "dynamics_fixtures.hpp"
#include "tarven_testing/fault_message.hpp"
#include "low_scene_fixtures.hpp"
#include "tarven_utils/mem/mem_pool.hpp"
#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/algorithm/forward_kinematics.hpp"
#include "tarvensim_core/algorithm/joint_motion.hpp"
#include "tarvensim_core/data/kinematics/global_transforms.hpp"
#include "tarvensim_core/data/kinematics/link_kinematics.hpp"
#include "tarvensim_core/pipeline/clear/clear_accumulated_force.hpp"
#include "tarvensim_core/pipeline/explicit_force/build_explicit_force.hpp"
#include "tarvensim_core/pipeline/explicit_force/explicit_force_data.hpp"
#include "tarvensim_core/pipeline/explicit_force/explicit_force_plugin_set.hpp"
#include "tarvensim_core/pipeline/forward/compute_dof_world_axes.hpp"
#include "tarvensim_core/pipeline/forward/dof_world_axes.hpp"
#include "tarvensim_core/pipeline/forward/forward_kinematic.hpp"
#include "tarvensim_core/pipeline/inertia_force/compute_inertia_matrix_bias_force.hpp"
#include "tarvensim_core/pipeline/inertia_force/inertia_matrix_bias_force.hpp"
#include "tarvensim_core/query/query.hpp"

namespace {

using dynamics_fixtures::dynamics_model;
using dynamics_fixtures::expect_near;
using dynamics_fixtures::Sim;
using low_scene_fixtures::joint_link;
using low_scene_fixtures::offset_frame;
using low_scene_fixtures::point_mass;
using tarvensim_core::data::kinematics::GlobalTransforms;
using tarvensim_core::data::kinematics::LinkKinematics;
using tarvensim_core::model::joint::LowJointKind;
using tarvensim_core::model::options::Options;
using tarvensim_core::model::scene::LowPhyScene;
using tarvensim_core::model::scene_builder::LinkDesc;
using tarvensim_core::model::scene_builder::LowPhySceneBuilder;
using tarvensim_core::pipeline::forward::DofWorldAxes;
using MotionVector = LinkKinematics::MotionVector;
using Vector6 = Eigen::Matrix<float, 6, 1>;
namespace fk = tarvensim_core::algorithm::forward_kinematics;

// For entries that pass through rounded sines and cosines: the cosine of the float nearest π/2 is
// about −4e-8, not 0. Results that come out without rounding are compared exactly instead.
constexpr float kTol = 1e-6f;

// Fills the tables derived from the links, so it comes after the last link or mocap has been
// added.
LowPhySceneBuilder finished(LowPhySceneBuilder builder) {
  builder.compute_articulations();
  builder.compute_dof_to_link();
  return builder;
}

// The link must name the world, 0, as its parent. It becomes link 1, and its joint's degrees of
// freedom start at 0.
LowPhySceneBuilder single_joint(LinkDesc link) {
  LowPhySceneBuilder builder{Options{}};
  builder.add_link(link);
  return finished(std::move(builder));
}

/// Two hinges about z, the second one metre along x from the first.
LowPhySceneBuilder hinge_on_hinge() {
  LowPhySceneBuilder builder{Options{}};
  builder.add_link(joint_link(LowJointKind::Hinge, 0, point_mass(1.0f, {1, 0, 0})));
  LinkDesc second = joint_link(LowJointKind::Hinge, 1, point_mass(1.0f, {1, 0, 0}));
  // The offset is given in link 1's frame, so the second hinge swings round with the first.
  second.joint_frame = offset_frame({1, 0, 0});
  builder.add_link(second);
  return finished(std::move(builder));
}

// Turns vectors by `angle`, that is, body to world. Stored transforms go the other way, so a test
// that compares with one takes the transpose.
Eigen::Matrix3f rotation_z(float angle) {
  return Eigen::AngleAxisf(angle, Eigen::Vector3f::UnitZ()).toRotationMatrix();
}

// Compares whole names, namespaces included, so moving or renaming one of these types has to be
// matched here.
TEST(StageNames, CarryTheirFullTypeNames) {
  using namespace tarvensim_core::pipeline;
  const std::vector<std::pair<std::string_view, std::string_view>> names = {
      {tarven_utils::type_name<forward::ForwardKinematic>(), "tarvensim_core::pipeline::forward::ForwardKinematic"},
      {tarven_utils::type_name<forward::ComputeDofWorldAxes>(),
       "tarvensim_core::pipeline::forward::ComputeDofWorldAxes"},
      {tarven_utils::type_name<inertia_force::ComputeInertiaMatrixBiasForce>(),
       "tarvensim_core::pipeline::inertia_force::ComputeInertiaMatrixBiasForce"},
      {tarven_utils::type_name<explicit_force::BuildExplicitForce>(),
       "tarvensim_core::pipeline::explicit_force::BuildExplicitForce"},
      {tarven_utils::type_name<clear::ClearAccumulatedForce>(),
       "tarvensim_core::pipeline::clear::ClearAccumulatedForce"},
      {tarven_utils::type_name<forward::DofWorldAxes>(), "tarvensim_core::pipeline::forward::DofWorldAxes"},
      {tarven_utils::type_name<inertia_force::InertiaMatrixBiasForce>(),
       "tarvensim_core::pipeline::inertia_force::InertiaMatrixBiasForce"},
      {tarven_utils::type_name<explicit_force::ExplicitForceData>(),
       "tarvensim_core::pipeline::explicit_force::ExplicitForceData"},
      {tarven_utils::type_name<explicit_force::ExplicitForcePluginSet>(),
       "tarvensim_core::pipeline::explicit_force::ExplicitForcePluginSet"},
  };
  for (const auto& [actual, expected] : names) EXPECT_EQ(actual, expected);
}

// With no joints the step works on empty position, velocity and axis arrays, yet link 0, the
// world, still has its entries: identity transforms and zero velocity.
TEST(ForwardKinematics, WorldOnlySceneDoesNothing) {
  Sim sim(dynamics_model(finished(LowPhySceneBuilder{Options{}})));
  sim.step();
  EXPECT_TRUE(sim.get<DofWorldAxes>().axes.empty());
  const auto& links = sim.get<LinkKinematics>();
  ASSERT_EQ(links.parent_transforms.size(), 1u);
  EXPECT_EQ(links.parent_transforms[0].rotation, Eigen::Matrix3f::Identity());
  EXPECT_EQ(links.link_velocities[0], MotionVector{});
  EXPECT_EQ(sim.get<GlobalTransforms>().transforms[0].rotation, Eigen::Matrix3f::Identity());
}

TEST(ForwardKinematics, HingeAboutZAtQuarterTurn) {
  Sim sim(dynamics_model(single_joint(joint_link(LowJointKind::Hinge, 0, point_mass(1.0f, {1, 0, 0})))));
  sim.dof().dof_pos = {std::numbers::pi_v<float> / 2};
  sim.step();
  const auto& x = sim.get<LinkKinematics>().parent_transforms[1];
  // The columns are the parent's axes seen from the link. After a quarter turn about z the
  // parent's x reads as (0, −1, 0) and its y as (1, 0, 0), which is the transpose of the link's
  // own rotation.
  Eigen::Matrix3f expected;
  expected.col(0) << 0, -1, 0;
  expected.col(1) << 1, 0, 0;
  expected.col(2) << 0, 0, 1;
  expect_near(x.rotation, expected, kTol);
  EXPECT_EQ(x.translation, Eigen::Vector3f::Zero());
  // The hinge passes through the world origin, so its axis has no linear part.
  expect_near(sim.get<DofWorldAxes>().axis(0).data, (Vector6() << 0, 0, 1, 0, 0, 0).finished(), kTol);
}

// The position keeps its initial zero. The rotation must then be the identity exactly, with no
// tolerance, even about an axis that is not a coordinate axis.
TEST(ForwardKinematics, HingeAtZeroSkipsTrigonometry) {
  Sim sim(dynamics_model(single_joint(joint_link(LowJointKind::Hinge, 0, point_mass(1.0f, {1, 0, 0}),
                                                 Eigen::Vector3f(0.6f, 0.0f, 0.8f)))));
  sim.step();
  EXPECT_EQ(sim.get<LinkKinematics>().parent_transforms[1].rotation, Eigen::Matrix3f::Identity());
}

TEST(ForwardKinematics, SlideWithFrameOffset) {
  LinkDesc slide = joint_link(LowJointKind::Slide, 0, point_mass(1.0f, {0, 0, 0}), Eigen::Vector3f::UnitX());
  slide.joint_frame = offset_frame({0, 0, 1});
  Sim sim(dynamics_model(single_joint(slide)));
  sim.dof().dof_pos = {2.0f};
  sim.dof().dof_vel = {0.5f};
  sim.step();
  const auto& links = sim.get<LinkKinematics>();
  // The frame offset (0, 0, 1) plus 2 along x. Each number here is exact in binary, so the checks
  // need no tolerance.
  EXPECT_EQ(links.parent_transforms[1].translation, Eigen::Vector3f(2, 0, 1));
  EXPECT_EQ(links.parent_transforms[1].rotation, Eigen::Matrix3f::Identity());
  // The parent is the world, so the world transform equals the parent transform.
  const auto& global = sim.get<GlobalTransforms>().transforms[1];
  EXPECT_EQ(global.rotation, links.parent_transforms[1].rotation);
  EXPECT_EQ(global.translation, links.parent_transforms[1].translation);
  EXPECT_EQ(links.link_velocities[1].data, (Vector6() << 0, 0, 0, 0.5f, 0, 0).finished());
  EXPECT_EQ(sim.get<DofWorldAxes>().axis(0).data, (Vector6() << 0, 0, 0, 1, 0, 0).finished());
}

TEST(ForwardKinematics, FreeBodyPlacedAndTurned) {
  struct Case {
    float yaw;
    Eigen::Matrix3f rotation;
  };
  const std::vector<Case> cases = {{0.0f, Eigen::Matrix3f::Identity()},
                                   {std::numbers::pi_v<float> / 2, rotation_z(std::numbers::pi_v<float> / 2)}};
  for (const Case& c : cases) {
    Sim sim(dynamics_model(low_scene_fixtures::free_body()));
    // Three coordinates, then the quaternion as x, y, z, w, built from half the angle: a quarter
    // turn gives z = w ≈ 0.707.
    sim.dof().dof_pos = {1, 2, 3, 0, 0, std::sin(c.yaw / 2), std::cos(c.yaw / 2)};
    sim.step();
    const auto& global = sim.get<GlobalTransforms>().transforms[2];
    // World to body: the transpose of the body's orientation.
    expect_near(global.rotation, c.rotation.transpose(), kTol);
    EXPECT_EQ(global.translation, Eigen::Vector3f(1, 2, 3));
    // The velocities were left at zero, so placing and turning the body must not produce any
    // motion.
    for (const auto& v : sim.get<LinkKinematics>().link_velocities) EXPECT_EQ(v, MotionVector{});
  }
}

// Each matrix entry is a sum of products of two quaternion components, so a quaternion of length 2
// scales the rotation by 2² = 4. The stage does not normalise, so whoever writes dof_pos must keep
// quaternions at unit length.
TEST(ForwardKinematics, UnnormalisedQuaternionIsUsedAsStored) {
  Sim sim(dynamics_model(low_scene_fixtures::free_body()));
  sim.dof().dof_pos = {0, 0, 0, 0, 0, 0, 2};
  sim.step();
  EXPECT_EQ(sim.get<LinkKinematics>().parent_transforms[2].rotation, 4.0f * Eigen::Matrix3f::Identity());
}

TEST(ForwardKinematics, HingeChildOfHingeVelocity) {
  const float q1 = 0.3f, q2 = 0.5f, qd1 = 2.0f, qd2 = -1.0f;
  Sim sim(dynamics_model(hinge_on_hinge()));
  sim.dof().dof_pos = {q1, q2};
  sim.dof().dof_vel = {qd1, qd2};
  sim.step();
  const auto& links = sim.get<LinkKinematics>();
  // The parent is the world at rest, so the joint's own velocity is all there is.
  EXPECT_EQ(links.link_velocities[1], links.joint_velocities[1]);
  // The recursion itself, compared exactly: the parent's velocity carried into this link's frame,
  // plus the joint's.
  EXPECT_EQ(links.link_velocities[2],
            links.parent_transforms[2].transform_motion(links.link_velocities[1]) + links.joint_velocities[2]);
  // Link 2's origin sits one metre out on link 1: it moves at q̇₁ · 1 m along
  // link 1's y, seen from link 2 turned by q₂.
  const Vector6 expected = (Vector6() << 0, 0, qd1 + qd2, qd1 * std::sin(q2), qd1 * std::cos(q2), 0).finished();
  expect_near(links.link_velocities[2].data, expected, kTol);
}

TEST(ForwardKinematics, MocapTransformsKeepTheirPoses) {
  LowPhySceneBuilder builder{Options{}};
  builder.add_link(joint_link(LowJointKind::Hinge, 0, point_mass(1.0f, {1, 0, 0})));
  velkora_math::spatial::transform::PluckerTransform pose;
  pose.rotation = rotation_z(0.4f);
  pose.translation = {1, 2, 3};
  // Takes index 2, after the world and the hinge's link.
  builder.add_mocap(pose);
  Sim sim(dynamics_model(finished(std::move(builder))));
  // Two steps at different hinge angles, so a pass that overwrote or moved the mocap entry would
  // show up.
  for (float q : {0.5f, -1.0f}) {
    sim.dof().dof_pos = {q};
    sim.step();
    const auto& mocap = sim.get<GlobalTransforms>().transforms[2];
    EXPECT_EQ(mocap.rotation, pose.rotation);
    EXPECT_EQ(mocap.translation, pose.translation);
  }
}

TEST(ForwardKinematics, WorldAxesOfIdentityTransformsAreTheLocalAxes) {
  const LowPhySceneBuilder builder = low_scene_fixtures::branched_tree();
  DofWorldAxes out;
  // Stale values of the wrong length: the call has to resize the array to six floats per degree of
  // freedom and overwrite what was there.
  out.axes.assign(3, 7.0f);
  // Freshly built transforms are identities, so no Sim or step is needed and the local axes must
  // come back unchanged.
  fk::compute_world_dof_axes(builder.scene, GlobalTransforms(builder.scene), out);
  ASSERT_EQ(out.axes.size(), 6 * builder.scene.num_dof_vel);
  for (std::uint64_t d = 0; d < builder.scene.num_dof_vel; ++d) {
    EXPECT_EQ(out.axis(d), builder.scene.dof_axes.axes[d]) << "dof " << d;
  }
}

TEST(ForwardKinematics, WorldAxisOfOffsetHingeIsReferredToTheOrigin) {
  LinkDesc hinge = joint_link(LowJointKind::Hinge, 0, point_mass(1.0f, {1, 0, 0}));
  hinge.joint_frame = offset_frame({1, 0, 0});
  Sim sim(dynamics_model(single_joint(hinge)));
  // The angle does not show in the expected axis, because turning about an axis leaves that axis
  // where it is.
  sim.dof().dof_pos = {0.7f};
  sim.step();
  // A rotation about z through (1, 0, 0) moves the world origin at (0, −1, 0).
  expect_near(sim.get<DofWorldAxes>().axis(0).data, (Vector6() << 0, 0, 1, 0, -1, 0).finished(), kTol);
}

/// A tree in motion: every link's world velocity is the sum of the world axes of
/// the degrees of freedom on its path to the root, times their velocities.
TEST(ForwardKinematics, LinkVelocitiesAreSumsOfWorldAxes) {
  Sim sim(dynamics_model(dynamics_fixtures::offset_tree()));
  dynamics_fixtures::step_offset_tree_in_motion(sim);
  const LowPhyScene& scene = sim.model.store().get<LowPhyScene>();
  const auto& links = sim.get<LinkKinematics>();
  const auto& axes = sim.get<DofWorldAxes>();
  for (std::uint64_t i = 1; i < scene.links.size(); ++i) {
    MotionVector expected;
    // Climbs from link i to the world, whose index 0 ends the loop. Each link on the way has a
    // parent, so the dereference holds.
    for (std::uint64_t a = i; a != 0; a = *scene.links[a].parent) {
      for (std::uint64_t d = 0; d < scene.num_dof_vel; ++d) {
        // Picks the degrees of freedom that belong to link `a`; a spherical joint contributes
        // three.
        if (scene.dof_to_link[d] == a) expected += sim.dof().dof_vel[d] * axes.axis(d);
      }
    }
    // Link velocities are kept in the link's own frame. This brings one to the world frame, where
    // the world axes can be summed against it.
    const MotionVector actual =
        LinkKinematics::get_link_velocity_base(links.link_velocities, i, sim.get<GlobalTransforms>());
    // Wider than kTol, because rounding adds up over the joints along the path.
    expect_near(actual.data, expected.data, 1e-5f);
  }
}

/// Hinges, the slide and a spherical joint's three columns, each referred as the formula
/// reads on Eigen types: (Eᵀ ω; Eᵀ (v + (E r) × ω)).
TEST(ForwardKinematics, WorldAxesHaveTheBitsOfTheFormulaOnEigenTypes) {
  Sim sim(dynamics_model(dynamics_fixtures::offset_tree()));
  dynamics_fixtures::step_offset_tree_in_motion(sim);
  const LowPhyScene& scene = sim.model.store().get<LowPhyScene>();
  const auto& transforms = sim.get<GlobalTransforms>().transforms;
  const auto& axes = sim.get<DofWorldAxes>();
  ASSERT_EQ(axes.axes.size(), 6 * scene.num_dof_vel);
  for (std::uint64_t d = 0; d < scene.num_dof_vel; ++d) {
    // An axis is referred through the transform of the link that its degree of freedom moves.
    const auto& x = transforms[scene.dof_to_link[d]];
    const MotionVector& local = scene.dof_axes.axes[d];
    const Eigen::Vector3f omega = local.angular();
    // E r is formed first and then crossed with ω. Another grouping is equal on paper but may
    // round differently, and the bytes are compared below, so keep these steps and their order.
    const Eigen::Vector3f er = x.rotation * x.translation;
    const Eigen::Vector3f moved = Eigen::Vector3f(local.linear()) + er.cross(omega);
    const Eigen::Vector3f angular = x.rotation.transpose() * omega;
    const Eigen::Vector3f linear = x.rotation.transpose() * moved;
    const MotionVector expected = MotionVector::from_parts(angular, linear);
    const MotionVector actual = axes.axis(d);
    // Compares bytes, which also tells 0.0 from −0.0, where == would not.
    EXPECT_EQ(std::memcmp(actual.data.data(), expected.data.data(), 6 * sizeof(float)), 0)
        << "dof " << d << ": " << actual.data.transpose() << " vs " << expected.data.transpose();
  }
}

// The stand-alone function takes only a scene and positions, with no Sim, and must agree with the
// stage exactly, not just within a tolerance.
TEST(ForwardKinematics, LinkTransformsFromPositionsMatchTheStage) {
  Sim sim(dynamics_model(dynamics_fixtures::offset_tree()));
  const std::vector<float> positions = dynamics_fixtures::offset_tree_positions(-1.2f);
  sim.dof().dof_pos = positions;
  sim.step();
  const LowPhyScene& scene = sim.model.store().get<LowPhyScene>();
  const auto transforms = fk::get_link_transforms_from_dofpos(scene, positions, tarven_utils::mem::MEM_POOL());
  // Asserted, since the loop indexes both arrays up to the scene's link count.
  ASSERT_EQ(transforms->size(), scene.links.size());
  for (std::uint64_t i = 0; i < scene.links.size(); ++i) {
    const auto& stage = sim.get<GlobalTransforms>().transforms[i];
    EXPECT_EQ((*transforms)[i].rotation, stage.rotation) << "link " << i;
    EXPECT_EQ((*transforms)[i].translation, stage.translation) << "link " << i;
  }
}

// Stricter than ==, since 0.0 and −0.0 count as different. It reads only the size of `a`, so `b`
// must be as large, and both must hold floats in one contiguous block.
template <class M>
bool same_bits(const M& a, const M& b) {
  return std::memcmp(a.data(), b.data(), sizeof(float) * static_cast<std::size_t>(a.size())) == 0;
}

/// The stage's transforms and velocities, link by link, equal the recursion written
/// out on Eigen's Matrix3f and Vector3f to the last bit (the stage runs it on packets):
///   E_i = E_J E_T,  r_i = r_T + E_Tᵀ r_J;  X_0,i = X_i · X_0,p;
///   v_i = (E_i ω_p;  E_i (v_p − r_i × ω_p)) + v_J.
TEST(ForwardKinematics, StageHasTheBitsOfTheRecursionOnEigenTypes) {
  struct Case {
    std::string name;
    LowPhySceneBuilder builder;
    std::vector<float> positions, velocities;
  };
  const std::vector<Case> cases = {
      {"offset tree", dynamics_fixtures::offset_tree(), dynamics_fixtures::offset_tree_positions(),
       dynamics_fixtures::offset_tree_velocities()},
      // Signed zeros and a quarter turn that leaves exact zeros in the rotations.
      {"offset tree at zero", dynamics_fixtures::offset_tree(), {0.0f, -0.0f, 0, 0, 0, 1, -0.0f, 1.5707964f},
       {-0.0f, 0.0f, -0.0f, 0, 0, 2.0f, -0.0f}},
      {"free body", low_scene_fixtures::free_body(), {1, -2, 0.5f, 0.1f, -0.2f, 0.3f, 0.9f},
       {0.3f, -0.0f, 2, -1, 0.5f, 0.25f}},
  };
  using velkora_math::spatial::transform::PluckerTransform;
  for (const Case& c : cases) {
    Sim sim(dynamics_model(c.builder));
    sim.dof().dof_pos = c.positions;
    sim.dof().dof_vel = c.velocities;
    sim.step();
    const LowPhyScene& scene = sim.model.store().get<LowPhyScene>();
    const auto& links = sim.get<LinkKinematics>();
    const auto& global = sim.get<GlobalTransforms>().transforms;
    std::vector<PluckerTransform> expected_global(scene.links.size());
    // Entry 0 stays at zero velocity: the world at rest, from which the recursion starts.
    std::vector<MotionVector> expected_velocity(scene.links.size());
    // Ascending order works because a parent comes before its children, so entry p is already
    // filled when link i reads it.
    for (std::uint64_t i = 1; i < scene.links.size(); ++i) {
      const auto& joint = scene.joints[scene.links[i].joint];
      // Each joint reads its own slice. Positions and velocities have separate starts and counts
      // because they differ in number: a spherical joint has four positions but three velocities.
      const PluckerTransform x_j = fk::joint_transform(
          joint, std::span<const float>(c.positions).subspan(joint.dof_pos_start, joint.pos_count()));
      const MotionVector v_j = fk::joint_velocity(
          joint, std::span<const float>(c.velocities).subspan(joint.dof_vel_start, joint.vel_count()));
      const PluckerTransform& x_t = scene.links[i].joint_frame;
      // The frame's fixed rotation is applied first, then the joint's.
      const Eigen::Matrix3f e = x_j.rotation * x_t.rotation;
      // The joint's translation is given in the joint frame, so the transpose of the frame's
      // rotation brings it into the parent's axes before the two are added.
      const Eigen::Vector3f r = x_t.translation + x_t.rotation.transpose() * x_j.translation;
      const std::uint64_t p = *scene.links[i].parent;
      if (p == 0) {
        // Under the world the transform is copied, not multiplied by an identity. Such a product
        // and sum can turn −0.0 into 0.0, which same_bits would report as a difference.
        expected_global[i] = {e, r};
      } else {
        const PluckerTransform& x_p = expected_global[p];
        expected_global[i] = {e * x_p.rotation, x_p.translation + x_p.rotation.transpose() * r};
      }
      const MotionVector& v_p = expected_velocity[p];
      const Eigen::Vector3f omega = e * v_p.angular();
      // Velocity of the parent at this link's origin, turned into the link's frame. The
      // subtraction happens before the product with `e`; multiplying out would change the
      // rounding.
      const Eigen::Vector3f v = e * (v_p.linear() - r.cross(v_p.angular()));
      expected_velocity[i] = MotionVector::from_parts(omega, v) + v_j;

      // Names the scene and the link, as these checks repeat for each link of each case.
      const std::string where = c.name + ", link " + std::to_string(i);
      EXPECT_TRUE(same_bits(links.parent_transforms[i].rotation, e)) << where;
      EXPECT_TRUE(same_bits(links.parent_transforms[i].translation, r)) << where;
      EXPECT_TRUE(same_bits(global[i].rotation, expected_global[i].rotation)) << where;
      EXPECT_TRUE(same_bits(global[i].translation, expected_global[i].translation)) << where;
      EXPECT_TRUE(same_bits(links.link_velocities[i].data, expected_velocity[i].data)) << where;
      EXPECT_TRUE(same_bits(links.joint_velocities[i].data, v_j.data)) << where;
    }
  }
}

// Every call gets one flaw in otherwise valid input, so the message belongs to that flaw. The tree
// has 6 links with the world, 8 positions and 7 degrees of freedom.
TEST(ForwardKinematics, FaultsOnBrokenSceneOrShortInput) {
  const LowPhyScene tree = dynamics_fixtures::offset_tree().scene;
  LowPhyScene orphan = tree;
  // Link 2 loses its parent. Only the world, link 0, may be without one, and both entry points
  // have to say so.
  orphan.links[2].parent.reset();
  tarvensim_core::data::kinematics::DofKinematics dof;
  dof.dof_pos = tarvensim_core::data::kinematics::DofKinematics::get_init_dof_pos(tree.joints);
  dof.dof_vel.assign(tree.num_dof_vel, 0.0f);
  LinkKinematics links(tree.links.size());
  GlobalTransforms transforms(tree);

  EXPECT_EQ(fault_message([&] { fk::forward_kinematics(orphan, links, transforms, dof); }),
            "The non-root link must have a parent");
  EXPECT_EQ(fault_message([&] {
              fk::get_link_transforms_from_dofpos(orphan, dof.dof_pos, tarven_utils::mem::MEM_POOL());
            }),
            "The non-root link must have a parent");

  auto short_dof = dof;
  short_dof.dof_pos.pop_back();
  // Moved off its initial value so that work done on link 1 before the length check could leave a
  // mark.
  short_dof.dof_pos[0] = 1.0f;
  EXPECT_EQ(fault_message([&] { fk::forward_kinematics(tree, links, transforms, short_dof); }),
            "the position vector holds 7 entries, 8 needed");
  // Still the identity: the position count is checked before link 1's transform is written.
  EXPECT_EQ(transforms.transforms[1].rotation, Eigen::Matrix3f::Identity());
  EXPECT_EQ(fault_message([&] {
              fk::get_link_transforms_from_dofpos(tree, short_dof.dof_pos, tarven_utils::mem::MEM_POOL());
            }),
            "the position vector holds 7 entries, 8 needed");

  // Default-built, so it holds no entries, where the tree needs one for each of its 6 links.
  GlobalTransforms too_few;
  EXPECT_EQ(fault_message([&] { fk::forward_kinematics(tree, links, too_few, dof); }),
            "GlobalTransforms holds 0 entries, 6 needed");

  LowPhyScene extra_axis = tree;
  // Now 8 axes for 7 degrees of freedom. In the message, left is the scene's count of velocities
  // and right is the number of axes.
  extra_axis.dof_axes.axes.emplace_back();
  DofWorldAxes axes;
  EXPECT_EQ(fault_message([&] { fk::compute_world_dof_axes(extra_axis, transforms, axes); }),
            "assertion `left == right` failed\n  left: 7\n right: 8");
}

}  // namespace
