// The shader, material, binding and physics material readers on the text fixture and on
// its binary twin.

#include <gtest/gtest.h>

#include "scene_fixture.hpp"
#include "velkora_usd_scene/schemas/material_binding.hpp"
#include "velkora_usd_scene/schemas/shading.hpp"

namespace velkora_usd_scene {
namespace {

using testing::fixture;
using Attrs = std::vector<UsdUnsupportedAuthoredAttr>;

class ShadingReading : public ::testing::TestWithParam<const char*> {
 protected:
  UsdStage stage = UsdStage::open(fixture(GetParam())).value();
  UsdSchemaReadContext context;

  template <class R>
  std::optional<R> read(std::string_view path) {
    auto record = R::read(stage, path, context);
    EXPECT_TRUE(record) << record.error().message();
    return record ? *record : std::nullopt;
  }
  std::optional<std::string> surface_id(std::string_view material) {
    return read<UsdMaterial>(material).value().surface_shader.value().id;
  }
  std::optional<UsdMaterialBinding> binding(std::string_view path) {
    return UsdMaterialBinding::read_api_schema(stage, path).value();
  }
};

TEST_P(ShadingReading, AShaderReadsItsInputsTheConstantColourFirst) {
  const std::string stage_folder = fixture("").string();
  EXPECT_EQ(read<UsdShader>("/Shaders/Both"),
            (UsdShader{.path = "/Shaders/Both",
                       .diffuse_color = std::array<double, 3>{1, 0, 0},
                       .id = "UsdPreviewSurface",
                       .diffuse_texture = UsdAssetPath{"textures/wood.png", stage_folder + "textures/wood.png",
                                                       stage_folder + "textures/wood.png"},
                       .mdl_source_asset = UsdAssetPath{"./wood.mdl", stage_folder + "wood.mdl", std::nullopt},
                       .mdl_sub_identifier = "Wood"}));
  EXPECT_EQ(read<UsdShader>("/Shaders/PreviewOnly")->diffuse_color, (std::array<double, 3>{0, 0, 1}));
  EXPECT_EQ(read<UsdShader>("/Shaders/ScalarColour"), (UsdShader{.path = "/Shaders/ScalarColour"}));
  EXPECT_EQ(read<UsdShader>("/Looks/Red"), std::nullopt);
  EXPECT_EQ(UsdShader::read(stage, "/Shaders/BadTexture", context).error().message(),
            "expected asset attribute /Shaders/BadTexture.inputs:diffuse_texture, got string \"wood.png\"");
}

TEST_P(ShadingReading, AMaterialFindsItsSurfaceShaderThroughConnectionsThenChildren) {
  EXPECT_EQ(surface_id("/ConnectedToNonShader"), "child");
  EXPECT_EQ(surface_id("/BothOutputs"), "preview");
  EXPECT_EQ(surface_id("/MdlOnly"), "mdl");
  EXPECT_EQ(surface_id("/TwoChildren"), "first");
  EXPECT_EQ(read<UsdMaterial>("/Empty"), (UsdMaterial{.path = "/Empty"}));
  EXPECT_EQ(read<UsdMaterial>("/Shaders/Both"), std::nullopt);
  EXPECT_EQ(UsdMaterial::read(stage, "/BadShader", context).error().message(),
            "expected asset attribute /Shaders/BadTexture.inputs:diffuse_texture, got string \"wood.png\"");
}

TEST_P(ShadingReading, PhysicsMaterialsJoinBothApis) {
  EXPECT_EQ(read<UsdMaterial>("/PhysxOnly")->physics,
            (UsdPhysicsMaterial{{}, PhysxMaterialApi{.compliant_contact_stiffness = 1000}}));
  EXPECT_EQ(read<UsdMaterial>("/EmptyPhysics")->physics, UsdPhysicsMaterial{});
  EXPECT_EQ(read<UsdMaterial>("/PhysicsWithoutApi")->physics, std::nullopt);
  EXPECT_TRUE(context.unsupported_attrs.empty());
}

TEST_P(ShadingReading, AuthoredCombineModesAreRecordedInTableOrderAndChangeNothing) {
  EXPECT_EQ(read<UsdPhysicsMaterial>("/Combined"),
            (UsdPhysicsMaterial{UsdPhysicsMaterialApi{1.0, 0.5, 0.25, 1000.0},
                                PhysxMaterialApi{std::nullopt, 10.0, true}}));
  // The restitution mode is declared without a value.
  EXPECT_EQ(context.unsupported_attrs, (Attrs{
                                           {"/Combined", "PhysxMaterialAPI", "physxMaterial:frictionCombineMode"},
                                           {"/Combined", "PhysxMaterialAPI", "physxMaterial:dampingCombineMode"},
                                       }));
}

TEST_P(ShadingReading, BindingsAreInheritedAndFallBackToAllPurposesForPhysics) {
  EXPECT_EQ(binding("/Inherited/Middle/Leaf"), (UsdMaterialBinding{"/Looks/Red", "/Looks/Red"}));
  EXPECT_EQ(binding("/PhysicsPurpose/Child"), (UsdMaterialBinding{"/Looks/Red", "/Looks/Rubber"}));
  EXPECT_EQ(binding("/Unbound"), std::nullopt);
  EXPECT_EQ(binding("/Missing"), std::nullopt);
}

TEST_P(ShadingReading, AStrongerAncestorBindingOverridesTheNearestOneAndTheOutermostWins) {
  EXPECT_EQ(binding("/Stronger/Child")->material_path, "/Looks/Red");
  EXPECT_EQ(binding("/Weaker/Child")->material_path, "/Looks/Blue");
  EXPECT_EQ(binding("/Outermost/Inner/Leaf")->material_path, "/Looks/Red");
  EXPECT_EQ(composed_binding_strength(stage, "/Stronger.material:binding").value(), true);
  EXPECT_EQ(composed_binding_strength(stage, "/Weaker.material:binding").value(), false);
  EXPECT_EQ(composed_binding_strength(stage, "/Inherited.material:binding").value(), false);
}

TEST_P(ShadingReading, CollectionBindingsBindTheirMembersForThePurposeTheirNameGives) {
  // One part after the prefix: all purposes; two parts: purpose, then collection.
  EXPECT_EQ(binding("/Collections/Wheel"), (UsdMaterialBinding{"/Looks/Rubber", "/Looks/Steel"}));
  // Outside the collection the direct binding applies.
  EXPECT_EQ(binding("/Collections/Body"), (UsdMaterialBinding{"/Looks/Red", "/Looks/Red"}));
  // Three parts: all purposes.
  EXPECT_EQ(binding("/ThreeParts/Leaf"), (UsdMaterialBinding{"/Looks/Blue", "/Looks/Blue"}));
  // One target, or a first target that is no collection, is passed over.
  EXPECT_EQ(binding("/MalformedCollections/Leaf"), (UsdMaterialBinding{"/Looks/Red", "/Looks/Red"}));
}

TEST_P(ShadingReading, EachCollectionsMembershipIsComputedOnceForBothPurposes) {
  CollectionMembershipCache membership;
  const std::vector<const usd::Prim*> chain{stage.stage()->prim("/Collections/Wheel"), stage.stage()->prim("/Collections")};
  EXPECT_EQ(bound_material_for_purpose(stage, "/Collections/Wheel", chain, "", membership).value(), "/Looks/Rubber");
  EXPECT_EQ(bound_material_for_purpose(stage, "/Collections/Wheel", chain, "physics", membership).value(),
            "/Looks/Steel");
  ASSERT_EQ(membership.size(), 1u);
  EXPECT_TRUE(membership.begin()->second.has_value());
  EXPECT_EQ(membership.begin()->first, "/Collections.collection:wheels");
}

INSTANTIATE_TEST_SUITE_P(BothForms, ShadingReading, ::testing::Values("shading.usda", "shading.usdc"));

}  // namespace
}  // namespace velkora_usd_scene
