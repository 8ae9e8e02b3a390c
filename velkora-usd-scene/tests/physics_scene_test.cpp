// The PhysicsScene reader on the text fixture and on its binary twin.

#include <gtest/gtest.h>

#include "scene_fixture.hpp"
#include "velkora_usd_scene/schemas/physics_scene.hpp"

namespace velkora_usd_scene {
namespace {

using testing::fixture;

class PhysicsSceneReading : public ::testing::TestWithParam<const char*> {
 protected:
  UsdStage stage = UsdStage::open(fixture(GetParam())).value();
  UsdSchemaReadContext context;

  std::optional<UsdPhysicsScene> read(std::string_view path) { return UsdPhysicsScene::read(stage, path, context).value(); }
};

TEST_P(PhysicsSceneReading, ReadsGravityAndTheTimeStepOnlyWithTheSceneApi) {
  EXPECT_EQ(read("/Down"), (UsdPhysicsScene{std::array<double, 3>{0, 0, -2}, double{9.81f}, 60.0}));
  EXPECT_EQ(read("/StepsWithoutApi"), (UsdPhysicsScene{std::nullopt, double{9.81f}, std::nullopt}));
  // An int magnitude counts; a direction of another kind is absent.
  EXPECT_EQ(read("/IntMagnitude"), (UsdPhysicsScene{std::nullopt, 10.0, std::nullopt}));
  EXPECT_EQ(read("/Bare"), UsdPhysicsScene{});
  EXPECT_EQ(read("/NotAScene"), std::nullopt);
  EXPECT_TRUE(context.unsupported_attrs.empty());
}

TEST_P(PhysicsSceneReading, AuthoredSceneApiAttributesAreRecordedInCheckingOrder) {
  ASSERT_EQ(read("/Unsupported"), UsdPhysicsScene{});
  // A blocked attribute is not authored.
  EXPECT_EQ(context.unsupported_attrs, (std::vector<UsdUnsupportedAuthoredAttr>{
                                           {"/Unsupported", "PhysxSceneAPI", "physxScene:solverType"},
                                           {"/Unsupported", "PhysxSceneAPI", "physxScene:enableCCD"},
                                       }));
}

TEST_P(PhysicsSceneReading, SceneApiIsNoneWithoutTheSchema) {
  EXPECT_EQ(scene_api(stage, "/StepsWithoutApi", context).value(), std::nullopt);
  EXPECT_EQ(scene_api(stage, "/NotAScene", context).value(), std::nullopt);
  EXPECT_EQ(scene_api(stage, "/Down.physics:gravityMagnitude", context).value(), 60.0);
  EXPECT_EQ(scene_api(stage, "Down", context).error().message(), "invalid USD path: Down");
}

INSTANTIATE_TEST_SUITE_P(BothForms, PhysicsSceneReading,
                         ::testing::Values("physics_scene.usda", "physics_scene.usdc"));

}  // namespace
}  // namespace velkora_usd_scene
