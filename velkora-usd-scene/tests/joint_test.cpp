// The joint readers on the text fixture and on its binary twin.

#include <gtest/gtest.h>

#include "scene_fixture.hpp"
#include "velkora_usd_scene/schemas/joint.hpp"

namespace velkora_usd_scene {
namespace {

using testing::fixture;
using Kind = UsdPhysicsJointKind;
using Published = UsdPhysicsJointKind::Published;

TEST(JointKind, ComesFromTheExactTypeName) {
  EXPECT_EQ(joint_kind_from_type_name("PhysicsJoint"), Kind{Published::Free});
  EXPECT_EQ(joint_kind_from_type_name("PhysicsFixedJoint"), Kind{Published::Fixed});
  EXPECT_EQ(joint_kind_from_type_name("PhysicsRevoluteJoint"), Kind{Published::Revolute});
  EXPECT_EQ(joint_kind_from_type_name("PhysicsPrismaticJoint"), Kind{Published::Prismatic});
  EXPECT_EQ(joint_kind_from_type_name("PhysicsSphericalJoint"), Kind{Published::Spherical});
  EXPECT_EQ(joint_kind_from_type_name("PhysicsDistanceJoint"), Kind{Published::Distance});
  EXPECT_EQ(joint_kind_from_type_name("PhysicsGearJoint"), Kind{Kind::Unknown{"PhysicsGearJoint"}});
  EXPECT_EQ(joint_kind_from_type_name("physicsJoint"), std::nullopt);
  EXPECT_EQ(joint_kind_from_type_name("PhysicsJointX"), std::nullopt);
  EXPECT_EQ(joint_kind_from_type_name("Xform"), std::nullopt);
}

class JointReading : public ::testing::TestWithParam<const char*> {
 protected:
  UsdStage stage = UsdStage::open(fixture(GetParam())).value();
  UsdSchemaReadContext context;

  std::optional<UsdPhysicsJoint> read(std::string_view path) {
    auto joint = UsdPhysicsJoint::read(stage, path, context);
    EXPECT_TRUE(joint) << joint.error().message();
    return joint ? *joint : std::nullopt;
  }
  std::string error(std::string_view path) {
    auto joint = UsdPhysicsJoint::read(stage, path, context);
    return joint ? "no error" : joint.error().message();
  }
};

TEST_P(JointReading, ABareJointGetsTheDefaults) {
  EXPECT_EQ(read("/Bare"), (UsdPhysicsJoint{.path = "/Bare", .kind = Kind{Published::Free}}));
  auto ball = read("/Ball");
  auto rope = read("/Rope");
  ASSERT_TRUE(ball && rope);
  EXPECT_EQ(ball->kind, Kind{Published::Spherical});
  // The distance joint's own limits are neither read nor reported.
  EXPECT_EQ(*rope, (UsdPhysicsJoint{.path = "/Rope", .kind = Kind{Published::Distance}}));
  EXPECT_TRUE(context.unsupported_attrs.empty());
}

TEST_P(JointReading, AFullyAuthoredJointKeepsWhatWasAuthored) {
  UsdPhysicsJoint expected{
      .path = "/Hinge",
      .kind = Kind{Published::Revolute},
      .body0 = "/A",
      .body1 = "/B",
      .local_pos0 = {1, 2, 3},
      .local_rot0 = {0, 1, 0, 0},
      .local_pos1 = {-1, 0, 0.5},
      .local_rot1 = {0.5, 0.5, 0.5, 0.5},
      .joint_enabled = false,
      .collision_enabled = true,
      .exclude_from_articulation = true,
      .axis = UsdPhysicsAxis::Y,
      .lower_limit = -90,
      .upper_limit = 45,
      .cone_angle0_limit = 30,
      .drives = {{"angular", "force", 5, 10, 1, 2, 100},
                 {"linear", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 7}},
      .limits = {{"rotX", -1, 1}},
      .articulation = UsdPhysicsArticulation{"/Hinge", std::nullopt, std::nullopt},
  };
  EXPECT_EQ(read("/Hinge"), expected);
  // A finite break force is reported; the infinite break torque is not.
  EXPECT_EQ(context.unsupported_attrs,
            (std::vector<UsdUnsupportedAuthoredAttr>{{"/Hinge", "PhysicsJoint", "physics:breakForce"}}));
}

TEST_P(JointReading, AnUnknownJointTypeIsReadWithTheCommonAttributes) {
  EXPECT_EQ(read("/Gear"), (UsdPhysicsJoint{.path = "/Gear",
                                            .kind = Kind{Kind::Unknown{"PhysicsGearJoint"}},
                                            .body0 = "/A",
                                            .axis = UsdPhysicsAxis::Z,
                                            .lower_limit = -2}));
  EXPECT_EQ(context.unsupported_attrs,
            (std::vector<UsdUnsupportedAuthoredAttr>{{"/Gear", "PhysicsJoint", "physics:breakTorque"}}));
}

TEST_P(JointReading, OnlyJointTypesAreJoints) {
  for (const char* path : {"/LowerCase", "/Suffixed", "/Untyped", "/A"}) {
    EXPECT_EQ(read(path), std::nullopt) << path;
    EXPECT_FALSE(UsdPhysicsJoint::exists(stage, path).value()) << path;
  }
  EXPECT_TRUE(UsdPhysicsJoint::exists(stage, "/Gear").value());
  EXPECT_TRUE(UsdPhysicsJoint::exists(stage, "/Bare").value());
}

TEST_P(JointReading, MalformedJointsFailWithTheirMessages) {
  EXPECT_EQ(error("/LowerY"), "invalid physics joint axis \"y\" on /LowerY.physics:axis; expected X, Y, or Z");
  EXPECT_EQ(error("/EmptyAxis"), "invalid physics joint axis \"\" on /EmptyAxis.physics:axis; expected X, Y, or Z");
  EXPECT_EQ(error("/XY"), "invalid physics joint axis \"XY\" on /XY.physics:axis; expected X, Y, or Z");
  EXPECT_EQ(error("/SpaceX"), "invalid physics joint axis \" X\" on /SpaceX.physics:axis; expected X, Y, or Z");
  EXPECT_EQ(error("/TwoBodies"), "joint relationship /TwoBodies.physics:body0 has 2 targets; expected zero or one");
  EXPECT_EQ(error("/EmptyDrive"), "multiple-apply API schema PhysicsDriveAPI: on prim /EmptyDrive has empty instance name");
  EXPECT_EQ(error("/EmptyLimit"), "multiple-apply API schema PhysicsLimitAPI: on prim /EmptyLimit has empty instance name");
}

TEST_P(JointReading, UnknownJointTypesReadTheirDrivesLast) {
  EXPECT_EQ(error("/FixedTwoFaults"),
            "multiple-apply API schema PhysicsDriveAPI: on prim /FixedTwoFaults has empty instance name");
  EXPECT_EQ(error("/GearTwoFaults"),
            "invalid physics joint axis \"W\" on /GearTwoFaults.physics:axis; expected X, Y, or Z");
}

INSTANTIATE_TEST_SUITE_P(BothForms, JointReading, ::testing::Values("joints.usda", "joints.usdc"));

}  // namespace
}  // namespace velkora_usd_scene
