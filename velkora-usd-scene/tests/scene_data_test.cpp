// The stage-wide pass on the text fixture and on its binary twin, and its errors.

#include "velkora_usd_scene/scene_data.hpp"

#include <gtest/gtest.h>

#include "scene_fixture.hpp"

namespace velkora_usd_scene {
namespace {

using testing::fixture;
using testing::TempFolder;

class SceneDataReading : public ::testing::TestWithParam<const char*> {
 protected:
  UsdStage stage = UsdStage::open(fixture(GetParam())).value();
  UsdSchemaReadContext context;
};

TEST_P(SceneDataReading, GathersTheFirstSceneTheFreeArticulationRootsAndTheMetadata) {
  auto data = UsdSceneData::read(stage, context);
  ASSERT_TRUE(data) << data.error().message();
  PhysxArticulationApi self_collisions_off{};
  self_collisions_off.enabled_self_collisions = false;
  UsdSceneData expected{
      .meters_per_unit = 0.01,
      .physics_scene = UsdPhysicsScene{std::array<double, 3>{0, 0, -1}, double{9.81f}, std::nullopt},
      .physics_scene_path = "/World/Scene",
      // The body /World/Base and the joint /World/Hinge keep their roots to themselves; the
      // class /Template is not traversed.
      .articulations = {UsdPhysicsArticulation{"/World", self_collisions_off, std::nullopt},
                        UsdPhysicsArticulation{"/Rig", std::nullopt, std::nullopt}},
      // The over /Overlay and the class /Template are no root prims of the traversal.
      .root_prim_paths = {"/World", "/Rig"},
      .default_prim_path = "/World",
      .up_axis = "Z",
  };
  EXPECT_EQ(*data, expected);
  // The later scene's attributes are never looked at.
  EXPECT_EQ(context.unsupported_attrs,
            (std::vector<UsdUnsupportedAuthoredAttr>{{"/World/Scene", "PhysxSceneAPI", "physxScene:enableCCD"}}));
}

INSTANTIATE_TEST_SUITE_P(BothForms, SceneDataReading, ::testing::Values("collection.usda", "collection.usdc"),
                         [](const auto& info) {
                           return std::string(std::string_view(info.param).ends_with(".usda") ? "text" : "crate");
                         });

TEST(SceneData, AStageWithoutPhysicsHasNoSceneAndTheDefaultMetadata) {
  TempFolder folder;
  UsdStage stage = UsdStage::open(folder.write("plain.usda", "#usda 1.0\ndef Xform \"A\"\n{\n}\n")).value();
  UsdSchemaReadContext context;
  auto data = UsdSceneData::read(stage, context);
  ASSERT_TRUE(data) << data.error().message();
  EXPECT_EQ(*data, (UsdSceneData{.root_prim_paths = {"/A"}, .up_axis = "Y"}));
}

struct FailingStage {
  const char* name;
  const char* text;
  const char* message;
};

class FailingStages : public ::testing::TestWithParam<FailingStage> {};

TEST_P(FailingStages, EndThePassWithTheReadersError) {
  TempFolder folder;
  UsdStage stage = UsdStage::open(folder.write("stage.usda", GetParam().text)).value();
  UsdSchemaReadContext context;
  auto data = UsdSceneData::read(stage, context);
  ASSERT_FALSE(data);
  EXPECT_EQ(data.error().message(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailingStages,
    ::testing::Values(
        FailingStage{"articulation_out_of_range",
                     "#usda 1.0\n"
                     "def Xform \"R\" (\n    prepend apiSchemas = [\"PhysicsArticulationRootAPI\", "
                     "\"PhysxArticulationAPI\"]\n)\n{\n"
                     "    uint64 physxArticulation:solverPositionIterationCount = 9223372036854775808\n}\n",
                     "integer attribute /R.physxArticulation:solverPositionIterationCount is out of i64 range: "
                     "9223372036854775808"},
        FailingStage{"token_meters_per_unit", "#usda 1.0\n(\n    metersPerUnit = \"cm\"\n)\n",
                     "expected numeric metersPerUnit stage metadata, got string \"cm\""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velkora_usd_scene
