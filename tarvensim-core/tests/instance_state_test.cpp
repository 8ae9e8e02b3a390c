/*
 * Builds an InstanceState from small fixture scenes, checks which records the builder put in it,
 * and then works on a built state and on its records directly. The Model is the shared side and
 * the state is the per-world side: a layered query takes the model's store and one state and
 * decides between them. Refused values come back as an error result, while calls that break a
 * precondition raise a fault. Both are compared by their exact text, so rewording a message breaks
 * tests here.
 */
#include "tarvensim_core/data/instance_state.hpp"

#include <memory>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tarven_testing/fault_message.hpp"
#include "low_scene_fixtures.hpp"
#include "tarvensim_core/data/dynamics/dynamics_data.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/data/kinematics/global_transforms.hpp"
#include "tarvensim_core/data/kinematics/link_kinematics.hpp"
#include "tarvensim_core/data/low_data_builder.hpp"
#include "tarvensim_core/model/link/link_inertias.hpp"
#include "tarvensim_core/pipeline/constraints/joint/frictionloss/friction_loss_lambdas.hpp"
#include "tarvensim_core/pipeline/constraints/joint/limit/joint_limit_data.hpp"
#include "tarvensim_core/query/query.hpp"

namespace {

using namespace low_scene_fixtures;
using tarvensim_core::data::InstanceState;
using tarvensim_core::data::LowDataBuilder;
using tarvensim_core::data::dynamics::DynamicsData;
using tarvensim_core::data::kinematics::DofKinematics;
using tarvensim_core::data::kinematics::GlobalTransforms;
using tarvensim_core::data::kinematics::LinkKinematics;
using tarvensim_core::model::Model;
using tarvensim_core::model::collider::PhysMaterials;
using tarvensim_core::model::joint::JointArmatures;
using tarvensim_core::model::link::LinkInertias;
using tarvensim_core::model::options::Options;
using tarvensim_core::pipeline::constraints::joint::frictionloss::FrictionLossLambdas;
using tarvensim_core::pipeline::constraints::joint::limit::JointLimitData;
using tarvensim_core::query::query;
using testing::ElementsAre;
using testing::Each;
using testing::SizeIs;
using MotionVector = LinkKinematics::MotionVector;
using ForceVector = DynamicsData::ForceVector;

// A scene without joints still has link 0, the world itself, so link-sized arrays hold one entry
// and DOF-sized arrays none. The global transforms hold links and mocaps together: 1 + 1 = 2.
TEST(LowDataBuilder, WorldOnlyModel) {
  LowPhySceneBuilder builder{Options{}};
  builder.add_mocap(offset_frame({1, 2, 3}));
  const InstanceState world = LowDataBuilder::build(model_of(std::move(builder)));

  const auto& dofs = world.get<DofKinematics>();
  EXPECT_TRUE(dofs.dof_pos.empty() && dofs.dof_vel.empty() && dofs.dof_acc.empty());
  EXPECT_THAT(world.get<LinkKinematics>().parent_transforms, SizeIs(1));
  EXPECT_THAT(world.get<DynamicsData>().external_forces, SizeIs(1));
  const auto& transforms = world.get<GlobalTransforms>().transforms;
  // This is an ASSERT because the lines after it index entries 0 and 1.
  ASSERT_EQ(transforms.size(), 2u);
  EXPECT_TRUE(transforms[0].rotation.isIdentity() && transforms[0].translation.isZero());
  EXPECT_EQ(transforms[1].translation, Eigen::Vector3f(1, 2, 3));
  EXPECT_TRUE(world.get<FrictionLossLambdas>().states.empty());
}

// A free joint has 7 position coordinates, three for translation and four for a quaternion, but
// only 6 velocity coordinates. Position arrays and velocity arrays must therefore never share a
// length.
TEST(LowDataBuilder, FreeBody) {
  const InstanceState world = LowDataBuilder::build(model_of(free_body()));
  const auto& dofs = world.get<DofKinematics>();
  // The scalar part of the quaternion comes last, so the rest pose ends in 1. Seven zeros would
  // not hold a unit quaternion.
  EXPECT_THAT(dofs.dof_pos, ElementsAre(0, 0, 0, 0, 0, 0, 1));
  EXPECT_THAT(dofs.dof_vel, ElementsAre(0, 0, 0, 0, 0, 0));
  EXPECT_THAT(dofs.dof_acc, ElementsAre(0, 0, 0, 0, 0, 0));

  const auto& links = world.get<LinkKinematics>();
  ASSERT_THAT(links.parent_transforms, SizeIs(3));
  EXPECT_TRUE(links.parent_transforms[2].rotation.isIdentity());
  // Each also matches an empty container, so this line checks the values and not the length.
  EXPECT_THAT(links.link_velocities, Each(MotionVector{}));
  EXPECT_THAT(links.joint_velocities, SizeIs(3));

  const auto& dynamics = world.get<DynamicsData>();
  EXPECT_THAT(dynamics.external_forces, SizeIs(3));
  EXPECT_THAT(dynamics.applied_dof_forces, ElementsAre(0, 0, 0, 0, 0, 0));
  EXPECT_THAT(dynamics.applied_dof_accelerations, SizeIs(6));
  EXPECT_FALSE(dynamics.has_external_force);
  // Friction loss has one state per velocity DOF, 6 here, and not one per position coordinate.
  EXPECT_THAT(world.get<FrictionLossLambdas>().states, SizeIs(6));
}

// Hinge limits are counted per DOF and spherical limits per joint, in separate lists. The friction
// states still count DOFs: 1 for the hinge and 3 for each of the two balls give 7.
TEST(LowDataBuilder, OneLimitStatePerLimit) {
  LowPhySceneBuilder builder{Options{}};
  LinkDesc hinge = joint_link(LowJointKind::Hinge, 0, std::nullopt);
  // One bound is enough for a limit state: the hinge gets just a lower one here and the balls just
  // an upper one.
  hinge.lower = -1.0f;
  builder.add_link(hinge);
  LinkDesc ball = joint_link(LowJointKind::Spherical, 1, std::nullopt);
  ball.upper = 0.5f;
  builder.add_link(ball);
  builder.add_link(ball);
  builder.compute_articulations();
  const InstanceState world = LowDataBuilder::build(model_of(std::move(builder)));

  const auto& limits = world.get<JointLimitData>();
  EXPECT_THAT(limits.dof_limit_states, SizeIs(1));
  ASSERT_THAT(limits.spherical_limit_states, SizeIs(2));
  // The second entry is read, so the start values are checked past the first element as well.
  EXPECT_EQ(limits.spherical_limit_states[1].impulse, 0.0f);
  EXPECT_FALSE(limits.spherical_limit_states[1].active);
  EXPECT_THAT(world.get<FrictionLossLambdas>().states, SizeIs(7));
}

// A model without a scene makes the build fault instead of giving back an empty state.
TEST(LowDataBuilder, NeedsTheScene) {
  EXPECT_EQ(fault_message([] { LowDataBuilder::build(Model::default_model()); }),
            "Data not found: \"tarvensim_core::model::scene::LowPhyScene\"");
}

/// A per-world record that modules ask for, marked with the module that asked.
class MarkedRecord final : public tarvensim_core::anyset::Storable<MarkedRecord, tarvensim_core::plugin::AnyData> {
public:
  explicit MarkedRecord(int marker) : marker(marker) {}
  int marker;
};

// The marker is a template parameter, so two instantiations are two distinct module types and both
// can sit in one model, while the record they ask for has the same type. That is what creates the
// clash the test needs.
template <int Marker>
class RecordAskingModule final
    : public tarvensim_core::anyset::Storable<RecordAskingModule<Marker>, tarvensim_core::plugin::Module> {
public:
  // Makes a new record on every call and hands its ownership to the caller.
  std::vector<std::unique_ptr<tarvensim_core::plugin::AnyData>> on_require_data_plugins(
      const Model&) const override {
    std::vector<std::unique_ptr<tarvensim_core::plugin::AnyData>> records;
    records.push_back(std::make_unique<MarkedRecord>(Marker));
    return records;
  }
};

}  // namespace

// The anonymous namespace is closed before these lines and reopened after them, so the names are
// registered at global scope. Each instantiation used below has a line of its own.
TARVEN_TYPE_NAME(MarkedRecord, "instance_state_test::MarkedRecord");
TARVEN_TYPE_NAME(RecordAskingModule<1>, "instance_state_test::RecordAskingModule<1>");
TARVEN_TYPE_NAME(RecordAskingModule<2>, "instance_state_test::RecordAskingModule<2>");

namespace {

// The test does not assume that the store iterates in the order of the add_module calls. It walks
// the store itself, notes which module comes last, and expects that module's record to win.
TEST(LowDataBuilder, ARecordAskedForTwiceKeepsTheLaterOne) {
  Model model = model_of(pendulum());
  model.add_module(RecordAskingModule<1>{});
  model.add_module(RecordAskingModule<2>{});
  // Zero is the marker of neither module, so the comparison fails if the walk finds none of them.
  int last_asker = 0;
  for (const auto& module : model.store().iter()) {
    if (module.as_any().downcast<RecordAskingModule<1>>()) last_asker = 1;
    if (module.as_any().downcast<RecordAskingModule<2>>()) last_asker = 2;
  }
  const InstanceState world = LowDataBuilder::build(model);
  EXPECT_EQ(world.get<MarkedRecord>().marker, last_asker);
  // Keeping both records would give 8.
  EXPECT_EQ(world.len(), 7u);  // the six built-in records and the asked-for one
}

TEST(InstanceState, SetDofPos) {
  const Model model = model_of(free_body());
  InstanceState world = LowDataBuilder::build(model);

  // Three translation values, then the quaternion with its scalar last: 0.6² + 0.8² = 1, so it is
  // normalised.
  const std::vector<float> pose{1, 2, 3, 0, 0, 0.6f, 0.8f};
  ASSERT_TRUE(world.set_dof_pos(model, pose).has_value());
  EXPECT_EQ(world.get<DofKinematics>().dof_pos, pose);

  // An unnormalised quaternion is refused and nothing changes.
  const auto refused = world.set_dof_pos(model, std::vector<float>{0, 0, 0, 0, 0, 0, 2});
  // The error may be read only once the result is known to hold one, hence ASSERT.
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(),
            "The dof pos at index 3 is invalid: [0.0, 0.0, 0.0, 2.0], it should be a normalized quaternion.");
  // Still the first pose: the value is checked before anything is stored, so a refused call leaves
  // no partial write.
  EXPECT_EQ(world.get<DofKinematics>().dof_pos, pose);

  // A quaternion within the tolerance is stored as given, not renormalised.
  const std::vector<float> near_unit{0, 0, 0, 0, 0, 0, 1.00005f};
  ASSERT_TRUE(world.set_dof_pos(model, near_unit).has_value());
  // The comparison is exact: renormalising would turn 1.00005 into 1 and fail here.
  EXPECT_EQ(world.get<DofKinematics>().dof_pos, near_unit);

  // Any length but n_q is a fault of the call.
  EXPECT_EQ(fault_message([&] { (void)world.set_dof_pos(model, std::vector<float>{0, 0, 0, 0, 0, 0, 1, 5}); }),
            "dof pos has 8 values, but the joints have 7 position coordinates");
  EXPECT_EQ(world.get<DofKinematics>().dof_pos, near_unit);

  // The pose is valid, so the missing scene is the only reason for this fault.
  EXPECT_EQ(fault_message([&] { (void)world.set_dof_pos(Model{}, near_unit); }),
            "Data not found: \"tarvensim_core::model::scene::LowPhyScene\"");
}

// The range in the message is half-open: two values at offset 2 cover 2..4, which ends past the 3
// positions. The range is checked before writing; otherwise entry 2 would read 7 instead of 6
// afterwards.
TEST(InstanceState, SetPosFaultsOutsideThePositions) {
  DofKinematics dofs;
  dofs.dof_pos = {0, 0, 0};
  dofs.set_pos(1, std::vector<float>{5, 6});
  EXPECT_THAT(dofs.dof_pos, ElementsAre(0, 5, 6));
  EXPECT_EQ(fault_message([&] { dofs.set_pos(2, std::vector<float>{7, 8}); }), "dof pos 2..4 out of range (3)");
  EXPECT_THAT(dofs.dof_pos, ElementsAre(0, 5, 6));
}

TEST(InstanceState, OverrideBufShadowsTheModelsParameter) {
  const Model model = model_of(double_pendulum());
  InstanceState world = LowDataBuilder::build(model);
  // A second world from the same model shows that an override stays in the world that made it.
  InstanceState untouched = LowDataBuilder::build(model);

  // The first call copies the model's parameter into the world and returns a reference to that
  // copy. The write then changes the mass from 2 to 7 for this world alone.
  LinkInertias& own = world.override_buf<LinkInertias>(model);
  own.inertias[1].mass = 7.0f;
  // A second call keeps the first copy with its change.
  EXPECT_EQ(&world.override_buf<LinkInertias>(model), &own);
  EXPECT_EQ(own.inertias[1].mass, 7.0f);

  // Layered shared queries see the world's copy; the model and other worlds keep theirs.
  EXPECT_EQ(query<const LinkInertias&>(model.store(), world).inertias[1].mass, 7.0f);
  EXPECT_EQ(query<const LinkInertias&>(model.store(), untouched).inertias[1].mass, 2.0f);
  EXPECT_EQ(model.store().get<LinkInertias>().inertias[1].mass, 2.0f);
  // The mutable query must reach the same object, not merely an equal one, so addresses are
  // compared.
  EXPECT_EQ(&query<LinkInertias&>(model.store(), world), &own);

  world.override_buf<JointArmatures>(model).armatures[0] = 0.5f;
  EXPECT_EQ(query<const JointArmatures&>(model.store(), world).armatures[0], 0.5f);

  // There is nothing to copy when the model lacks the parameter, so the call faults.
  EXPECT_EQ(fault_message([&] { world.override_buf<PhysMaterials>(Model{}); }),
            "Type not found: \"tarvensim_core::model::collider::PhysMaterials\"");
}

// Copying a state copies its overrides too. The second override_buf finds the copied record
// already present and returns it; if the two states shared one record, the last line would read 5
// instead of 4.
TEST(InstanceState, OverriddenParametersAreCopiedWithTheWorld) {
  const Model model = model_of(pendulum());
  InstanceState world = LowDataBuilder::build(model);
  world.override_buf<LinkInertias>(model).inertias[1].mass = 4.0f;
  InstanceState copy = world;
  copy.override_buf<LinkInertias>(model).inertias[1].mass = 5.0f;
  EXPECT_EQ(world.get<LinkInertias>().inertias[1].mass, 4.0f);
}

// A mocap's entry sits at the link count plus its own index. The double pendulum has 3 links with
// the world, so the two mocaps land at 3 and 4.
TEST(GlobalTransforms, LinksThenMocaps) {
  LowPhySceneBuilder builder = double_pendulum();
  builder.add_mocap(offset_frame({1, 0, 0}));
  builder.add_mocap(offset_frame({0, 2, 0}));
  GlobalTransforms transforms(builder.scene);
  ASSERT_THAT(transforms.transforms, SizeIs(5));
  EXPECT_TRUE(transforms.transforms[2].translation.isZero());
  EXPECT_EQ(transforms.transforms[3].translation, Eigen::Vector3f(1, 0, 0));
  EXPECT_EQ(transforms.transforms[4].translation, Eigen::Vector3f(0, 2, 0));

  // Shrinking cuts from the end and keeps the entries before it.
  transforms.resize(4);
  ASSERT_THAT(transforms.transforms, SizeIs(4));
  EXPECT_EQ(transforms.transforms[3].translation, Eigen::Vector3f(1, 0, 0));
  transforms.resize(6);
  ASSERT_THAT(transforms.transforms, SizeIs(6));
  // Eigen matrices are not initialised by their default constructor, so new entries have to be set
  // to identity explicitly.
  EXPECT_TRUE(transforms.transforms[5].rotation.isIdentity() && transforms.transforms[5].translation.isZero());
}

// Repeated forces on one link add up, and other links stay at zero. Adding a float to itself is
// exact, so comparing with 2 * f needs no tolerance.
TEST(DynamicsData, ExternalForcesAccumulate) {
  DynamicsData dynamics(3, 2);
  const ForceVector f = ForceVector::from_parts({1, 2, 3}, {4, 5, 6});
  dynamics.add_external_force(2, f);
  dynamics.add_external_force(2, f);
  EXPECT_TRUE(dynamics.has_external_force);
  EXPECT_EQ(dynamics.external_forces[2], 2.0f * f);
  EXPECT_EQ(dynamics.external_forces[1], ForceVector{});
  // Three links make 2 the last valid index; the faulting call must leave the stored sums alone.
  EXPECT_EQ(fault_message([&] { dynamics.add_external_force(3, f); }), "link index 3 out of range (3)");
  EXPECT_EQ(dynamics.external_forces[2], 2.0f * f);
}

// The six numbers are the angular part followed by the linear part. The function takes a link's
// velocity from the link's frame to world axes and the world origin.
TEST(LinkKinematics, VelocityInWorldCoordinates) {
  const MotionVector v = MotionVector::from_parts({0, 0, 2}, {1, 0, 0});
  const std::vector<MotionVector> velocities{MotionVector{}, v};
  GlobalTransforms transforms;
  transforms.transforms.resize(2);
  // With transforms that were only resized, the velocity comes back unchanged: they act as
  // identity.
  EXPECT_EQ(LinkKinematics::get_link_velocity_base(velocities, 1, transforms), v);

  // Origin at p: the linear part gains p × ω.
  transforms.transforms[1].translation = {1, 0, 0};
  // With p = (1, 0, 0) and ω = (0, 0, 2), p × ω = (0, -2, 0), so the linear part goes from (1, 0,
  // 0) to (1, -2, 0).
  EXPECT_EQ(LinkKinematics::get_link_velocity_base(velocities, 1, transforms).data,
            (Eigen::Matrix<float, 6, 1>() << 0, 0, 2, 1, -2, 0).finished());

  // A body turned 90° about z (E maps world to body): its x axis is the world's y.
  transforms.transforms[1].translation.setZero();
  // toRotationMatrix gives body to world, so it is transposed to match the stored direction.
  // Without the transpose the x axis would turn to the world's -y.
  transforms.transforms[1].rotation =
      Eigen::AngleAxisf(EIGEN_PI / 2, Eigen::Vector3f::UnitZ()).toRotationMatrix().transpose();
  const MotionVector turned = LinkKinematics::get_link_velocity_base(velocities, 1, transforms);
  // The cosine of a rounded 90° is not exactly zero in float, so this comparison needs a
  // tolerance.
  EXPECT_TRUE(turned.data.isApprox((Eigen::Matrix<float, 6, 1>() << 0, 0, 2, 0, 1, 0).finished(), 1e-6f));

  // The index is checked against both lists, and the message reports both lengths.
  EXPECT_EQ(fault_message([&] { LinkKinematics::get_link_velocity_base(velocities, 2, transforms); }),
            "link index 2 out of range (2 velocities, 2 transforms)");
}

}  // namespace
