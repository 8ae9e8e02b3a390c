/*
 * Opens composed scenes from the fixture directory and checks the resulting prims, properties,
 * metadata and errors. The fixture class opens composition/scene.usda anew for each of its tests,
 * and prim() looks paths up in that stage; the last test opens other files and expects failure.
 * Inside namespace usd, plain testing means usd::testing, so names from GoogleTest and GoogleMock
 * need the leading colons.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fixture_path.hpp"
#include "usd/stage.hpp"

namespace usd {
namespace {

using ::testing::ElementsAre;
using testing::fixture;

class StageComposition : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = Stage::open(fixture("composition/scene.usda"));
    // A fatal failure in SetUp keeps the test body from running, so the tests can use stage
    // without a null check.
    ASSERT_TRUE(opened) << opened.error().message();
    stage = std::make_unique<Stage>(std::move(*opened));
  }

  // Throws on an unknown path, which GoogleTest reports as a failure of the running test. Tests
  // that expect a prim to be absent or only want its pointer should call stage->prim directly.
  const Prim& prim(const std::string& path) {
    const Prim* found = stage->prim(path);
    if (!found) throw std::runtime_error("no prim " + path);
    return *found;
  }

  // Held by pointer because there is no stage until SetUp has opened one.
  std::unique_ptr<Stage> stage;
};

// Both prims reference the same robot, so its internal paths must be rewritten separately under
// each copy.
TEST_F(StageComposition, ReferencedRobotTwiceHasItsTargetsAndConnectionsUnderEachCopy) {
  for (std::string robot : {"/World/Robot1", "/World/Robot2"}) {
    const Prim& joint = prim(robot + "/Joint");
    EXPECT_EQ(joint.type_name, "PhysicsRevoluteJoint");
    EXPECT_THAT(joint.property("physics:body0")->targets, ElementsAre(robot + "/Base"));
    EXPECT_THAT(joint.property("physics:body1")->targets, ElementsAre(robot + "/Arm"));
    // The property survives, but its target outside the referenced robot cannot be mapped and is
    // dropped. Each copy reports this as an InvalidExternalTargetPath error.
    EXPECT_TRUE(joint.property("physics:outside")->targets.empty());
    EXPECT_THAT(prim(robot + "/Arm").property("inputs:gain")->targets, ElementsAre(robot + "/Base.outputs:gain"));
  }
}

TEST_F(StageComposition, SublayerOverChangesAValue) {
  EXPECT_EQ(*prim("/World/Robot1/Base").property("size")->default_value, (Value{"double", 3.0}));
  // Robot2 keeps the value 1.0, which shows that the override reaches one copy and not the shared
  // source.
  EXPECT_EQ(*prim("/World/Robot2/Base").property("size")->default_value, (Value{"double", 1.0}));
}

TEST_F(StageComposition, StrongestVariantSelectionSwapsTheCollisionShape) {
  EXPECT_EQ(prim("/World/Robot1/Shape").type_name, "Cube");
  EXPECT_EQ(prim("/World/Robot2/Shape").type_name, "Sphere");
  EXPECT_EQ(*prim("/World/Robot2/Shape").property("radius")->default_value, (Value{"double", 0.5}));
}

TEST_F(StageComposition, PayloadAndInheritedClassApplyInStrengthOrder) {
  const Prim& gripper = prim("/World/Gripper");
  EXPECT_EQ(gripper.type_name, "Xform");
  EXPECT_EQ(gripper.specifier, "def");
  // The inherited class is stronger than the payload.
  EXPECT_EQ(*gripper.property("width")->default_value, (Value{"double", 0.1}));
  EXPECT_EQ(*gripper.property("depth")->default_value, (Value{"double", 0.05}));
  EXPECT_THAT(gripper.api_schemas, ElementsAre("PhysxRigidBodyAPI", "PhysicsRigidBodyAPI"));
  EXPECT_THAT(gripper.children, ElementsAre("Finger"));
  EXPECT_EQ(prim("/World/Gripper/Finger").type_name, "Cube");
}

TEST_F(StageComposition, ErrorsAreListedInDiscoveryOrderAndTheStageStillOpens) {
  std::vector<std::string> kinds;
  for (const CompositionError& error : stage->errors()) kinds.emplace_back(kind_name(error.kind));
  // The layer stack is built first, then prims are composed depth first: Robot1 and
  // Robot2 each meet the joint target outside the robot before Missing is reached.
  EXPECT_THAT(
      kinds, ElementsAre("SublayerCycle", "InvalidExternalTargetPath", "InvalidExternalTargetPath", "UnresolvedLayer"));
  // Index 3 is the UnresolvedLayer entry in the order checked above, so a new error in the scene
  // may shift it.
  EXPECT_THAT(stage->errors()[3].detail, ::testing::HasSubstr("asset: \"missing.usda\""));
  // A reference that cannot be resolved still leaves its prim on the stage.
  EXPECT_NE(stage->prim("/World/Missing"), nullptr);
}

TEST_F(StageComposition, InactivePrimsAndStageMetadata) {
  EXPECT_FALSE(prim("/World/Hidden").active);
  EXPECT_EQ(prim("/GripperClass").specifier, "class");
  EXPECT_EQ(*stage->metadata("upAxis"), (Value{"token", std::string("Z")}));
  EXPECT_EQ(*stage->metadata("metersPerUnit"), (Value{"double", 0.01}));
  EXPECT_THAT(prim("/").children, ElementsAre("World", "GripperClass"));
  EXPECT_THAT(prim("/World").children, ElementsAre("Robot1", "Robot2", "Missing", "Gripper", "Hidden"));
}

TEST(StageOpen, RootLayerThatDoesNotParseFailsTheOpen) {
  auto missing = Stage::open(fixture("composition/none.usda"));
  ASSERT_FALSE(missing);
  // This file exists but does not start with the usda header, so the failure comes from parsing
  // and carries file, line and column.
  auto broken = Stage::open(fixture("grammar/grammar.dump"));
  ASSERT_FALSE(broken);
  EXPECT_THAT(broken.error().message(),
              ::testing::HasSubstr("grammar.dump:1:1: expected '#usda 1.0' on the first line"));
}

}  // namespace
}  // namespace usd
