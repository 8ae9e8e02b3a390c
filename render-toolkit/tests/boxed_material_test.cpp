/*
 * Exercises type-erased materials from end to end: a boxed material goes to the asset server,
 * comes back as a boxed handle, and lands on an entity as the component of its concrete type. The
 * fixture supplies an app that can store both material types. Stores are read after an app update
 * and components after the command queue is applied. Two tests without the fixture cover the
 * shader plugin's need for the asset plugin and the reflected record of Pbr.
 */
#include <gtest/gtest.h>

#include "app_framework/app/app.hpp"
#include "app_framework/asset/asset_plugin.hpp"
#include "app_framework/ecs/command_queue.hpp"
#include "app_framework/asset/asset_source.hpp"
#include "app_framework/image/image_plugin.hpp"
#include "app_framework/reflect/type_registry.hpp"
#include "render_toolkit/shader/boxed_material.hpp"
#include "render_toolkit/shader/pbr.hpp"
#include "tarven_utils/fault.hpp"

namespace render_toolkit::shader {
namespace {

using namespace app_framework;
using pbr::StandardMaterial;

// Recovers the concrete handle behind the erased one. The cast is to a reference, so a handle of
// another material type throws std::bad_cast. Keep the argument alive while the returned reference
// is in use.
const asset::Handle<StandardMaterial>& typed(const BoxedMaterialHandle& handle) {
  return dynamic_cast<const BoxedMaterialHandleOf<StandardMaterial>&>(handle).handle();
}

/// An app that stores standard and extended materials.
class BoxedMaterialTest : public ::testing::Test {
protected:
  BoxedMaterialTest() {
    app.add_plugins(asset::AssetPlugin{}).add_plugins(image::ImagePlugin{});
    asset::init_asset<StandardMaterial>(app);
    // The extended material needs a store of its own although it contains a StandardMaterial as
    // its base: the two are separate asset types.
    asset::init_asset<ExtendedPbrMaterial>(app);
  }
  asset::AssetServer& server() { return app.world().resource<asset::AssetServer>(); }
  /// Inserts the handle's component on `entity` through commands.
  void insert(ecs::Entity entity, std::unique_ptr<BoxedMaterialHandle> handle) {
    // Commands are only recorded at first. The world changes at apply, so that call comes last and
    // before the caller looks for the component.
    ecs::CommandQueue queue;
    ecs::Commands commands(app.world(), queue);
    ecs::EntityCommands target = commands.entity(entity);
    insert_boxed_material_handle(target, std::move(handle));
    queue.apply(app.world());
  }
  app::App app;
};

TEST_F(BoxedMaterialTest, TwoClonesAddedBecomeTwoAssetsWithTheirOwnIds) {
  auto box = make_boxed_material(StandardMaterial::from_color({0.2f, 0.4f, 0.6f, 1.0f}));
  auto first = add_boxed_material(server(), box->clone());
  auto second = add_boxed_material(server(), box->clone());
  EXPECT_NE(first->id(), second->id());
  EXPECT_EQ(first->id().type, std::type_index(typeid(StandardMaterial)));
  app.update();
  const auto& store = app.world().resource<asset::Assets<StandardMaterial>>();
  ASSERT_NE(store.get(typed(*first).id()), nullptr) << "in the store once the server has run";
  EXPECT_EQ(store.get(typed(*second).id())->base_color.g, 0.4f);
}

TEST_F(BoxedMaterialTest, AHandleAndItsCloneHaveOneIdAndShareTheAsset) {
  auto handle = add_boxed_material(server(), make_boxed_material(StandardMaterial{}));
  auto clone = handle->clone();
  EXPECT_EQ(handle->id(), clone->id());
  EXPECT_EQ(typed(*handle).strong_count(), 2) << "the clone is a second strong handle";
}

TEST_F(BoxedMaterialTest, CommonPropertiesEditTheMaterialAndACloneIsDeep) {
  ExtendedPbrMaterial extended;
  extended.extension.detail = {2, 3, 0.5f, 0};
  auto box = make_boxed_material(extended);
  box->color_mut() = {1, 0, 0, 1};
  box->alpha_mode_mut() = pbr::AlphaMode::mask(0.3f);
  box->roughness_mut() = 0.8f;
  box->uv_transform_mut()(0, 2) = 0.25f;
  auto clone = box->clone();
  // Changing the original after cloning tells a deep copy from a shared one: the box drops to 0.1
  // while the clone must stay at 0.8.
  box->roughness_mut() = 0.1f;
  ASSERT_EQ(clone->type(), std::type_index(typeid(ExtendedPbrMaterial)));
  // The downcast matches the exact type. The extended material has a StandardMaterial as its base
  // member, yet asking for that type gives null.
  EXPECT_EQ(clone->downcast<StandardMaterial>(), nullptr);
  const ExtendedPbrMaterial& copy = *clone->downcast<ExtendedPbrMaterial>();
  EXPECT_EQ(copy.base.base_color, (render::LinearRgba{1, 0, 0, 1}));
  EXPECT_EQ(copy.base.alpha_mode, pbr::AlphaMode::mask(0.3f));
  EXPECT_EQ(copy.base.perceptual_roughness, 0.8f) << "the clone keeps its own value";
  EXPECT_EQ(copy.base.uv_transform(0, 2), 0.25f);
  EXPECT_EQ(copy.extension.detail, (Vec4{2, 3, 0.5f, 0}));
}

TEST_F(BoxedMaterialTest, InsertingABoxedHandleReplacesTheEntitysMaterialOfThatType) {
  auto red = add_boxed_material(server(), make_boxed_material(StandardMaterial::from_color({1, 0, 0, 1})));
  auto blue = add_boxed_material(server(), make_boxed_material(StandardMaterial::from_color({0, 0, 1, 1})));
  auto extended = add_boxed_material(server(), make_boxed_material(ExtendedPbrMaterial{}));
  const ecs::Entity mesh = app.world().spawn();
  insert(mesh, red->clone());
  // Red and blue both arrive as MeshMaterial3d<StandardMaterial>, and an entity holds one
  // component of a type, so blue overwrites red. The extended handle makes a different component
  // type and leaves blue in place.
  insert(mesh, blue->clone());
  insert(mesh, extended->clone());
  const auto* standard = app.world().get<pbr::MeshMaterial3d<StandardMaterial>>(mesh);
  ASSERT_NE(standard, nullptr);
  EXPECT_EQ(asset::UntypedAssetId::of(standard->handle.id()), blue->id());
  const auto* own = app.world().get<pbr::MeshMaterial3d<ExtendedPbrMaterial>>(mesh);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(asset::UntypedAssetId::of(own->handle.id()), extended->id());
}

TEST(PbrShaderPlugin, RegistersItsShadersAndNeedsTheAssetPluginFirst) {
  app::App app;
  try {
    app.add_plugins(PbrShaderPlugin{});
    // ADD_FAILURE notes the failure without leaving the test, so the half with the asset plugin
    // still runs.
    ADD_FAILURE() << "built without the embedded-asset registry";
  } catch (const tarven_utils::Fault& fault) {
    EXPECT_STREQ(fault.what(), "Resource does not exist");
  }
  app::App with_assets;
  with_assets.add_plugins(asset::AssetPlugin{}).add_plugins(PbrShaderPlugin{});
  const auto& files = *with_assets.world().resource<asset::EmbeddedAssetRegistry>().files;
  EXPECT_TRUE(files.exists("render_toolkit/render/pbr/pbr_fragment.spv"));
  EXPECT_TRUE(files.exists("render_toolkit/render/pbr/pbr_fragment@STANDARD_MATERIAL_EXT_DETAIL_NORMAL_MAP.spv"));
  EXPECT_TRUE(files.exists("render_toolkit/render/pbr_prepass/prepass_fragment@DEFERRED_PREPASS.spv"));
}

TEST(PbrReflection, TheRecordJoinsTheRegistryAtLoadWithItsPathAndDetail) {
  reflect::TypeRegistry registry;
  // The test never names Pbr to the registry. Its record has to be among the static ones that this
  // call brings in.
  registry.register_static_types();
  const reflect::TypeRegistration* pbr = registry.get_by_path("render_toolkit::shader::Pbr");
  ASSERT_NE(pbr, nullptr);
  EXPECT_EQ(pbr->short_name, "Pbr");
  EXPECT_EQ(pbr->module_path, "render_toolkit::shader");
  Pbr edited;
  edited.detail = {4, 4, 0.5f, 0};
  const Pbr back = reflect::from_dynamic<Pbr>(reflect::to_dynamic(edited));
  EXPECT_EQ(back.detail, edited.detail);
}

}  // namespace
}  // namespace render_toolkit::shader
