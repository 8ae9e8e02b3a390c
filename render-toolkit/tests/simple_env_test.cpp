/*
 * Checks how the simple environment's config resource turns into environment map lights on cameras
 * in the main world. Each test changes the config, runs an update and looks at three results: the
 * shared map images, the light and marker on each camera, and the flag that asks for a redraw. The
 * marker tells lights the plug-in added from those a scene brought along, so only the former are
 * updated or taken away. The last test works on the flag alone, without an app.
 */
#include <gtest/gtest.h>

#include "app_framework/app/app.hpp"
#include "app_framework/asset/asset_plugin.hpp"
#include "app_framework/image/image_plugin.hpp"
#include "app_framework/pbr/lights.hpp"
#include "app_framework/render/core_3d.hpp"
#include "render_toolkit/simple_env/simple_env.hpp"

namespace render_toolkit::simple_env {
namespace {

using namespace app_framework;

/// The main world's side of the simple environment (no render app).
class SimpleEnvMainWorld : public ::testing::Test {
protected:
  // Assets come first, then images, then the environment, whose maps are stored as image assets.
  SimpleEnvMainWorld() {
    app.add_plugins(asset::AssetPlugin{}).add_plugins(image::ImagePlugin{}).add_plugins(SimpleEnvPlugin{});
  }
  ecs::World& world() { return app.world(); }
  /// The config for a change that systems see.
  ecs::Mut<SimpleEnvConfig> config() { return *world().get_resource_mut<SimpleEnvConfig>(); }
  // Null when the camera has no environment light, which is how the tests see that one was never
  // added or was stripped.
  const pbr::EnvironmentMapLight* light(ecs::Entity camera) { return world().get<pbr::EnvironmentMapLight>(camera); }
  /// Reads and clears the main flag (as extraction would).
  bool take_modified() { return world().resource<SimpleEnvModified>().flag.swap(false); }
  app::App app;
};

TEST_F(SimpleEnvMainWorld, DisabledFromTheStartMakesNothingAndTouchesNoCamera) {
  const ecs::Entity camera = world().spawn(render::Camera3d{});
  // A default config is not enabled, so its mere presence must not create anything.
  world().insert_resource(SimpleEnvConfig{});
  app.update();
  // The second update would expose work put off by a frame.
  app.update();
  EXPECT_FALSE(world().contains_resource<SimpleEnvResources>());
  EXPECT_EQ(light(camera), nullptr);
  EXPECT_FALSE(world().has<SimpleEnvLight>(camera));
  EXPECT_EQ(world().resource<asset::Assets<image::Image>>().len(), 0u);
}

TEST_F(SimpleEnvMainWorld, EnablingLightsBareCamerasAndAnIntensityChangeReachesThemInTheSamePostUpdate) {
  const ecs::Entity bare = world().spawn(render::Camera3d{});
  // One image serves as both maps; its content is irrelevant, since only the intensity of 7 is
  // compared later to see that the light was left alone.
  const asset::Handle<image::Image> own_map = world().resource<asset::Assets<image::Image>>().add(image::Image{});
  const ecs::Entity scene_camera = world().spawn(render::Camera3d{}, pbr::EnvironmentMapLight{own_map, own_map, 7.0f});
  // Clears whatever setup left in the flag, so that the next reading can only come from the
  // inserted config.
  take_modified();
  world().insert_resource(SimpleEnvConfig{{0.1f, 0.2f, 0.3f, 1.0f}, 500.0f, true});
  app.update();
  EXPECT_TRUE(take_modified()) << "the config was added";
  ASSERT_TRUE(world().contains_resource<SimpleEnvResources>());
  // A copy of the handles, kept to show later that an intensity change does not build new images.
  const SimpleEnvResources maps = world().resource<SimpleEnvResources>();
  const auto* images = &world().resource<asset::Assets<image::Image>>();
  ASSERT_NE(images->get(maps.diffuse.id()), nullptr);
  // The maps must exist right after the enabling update: the diffuse one 32 pixels wide, the
  // specular one with 5 mip levels.
  EXPECT_EQ(images->get(maps.diffuse.id())->width, 32u);
  EXPECT_EQ(images->get(maps.specular.id())->mip_level_count, 5u);
  ASSERT_NE(light(bare), nullptr);
  EXPECT_EQ(light(bare)->diffuse_map, maps.diffuse);
  EXPECT_EQ(light(bare)->specular_map, maps.specular);
  EXPECT_EQ(light(bare)->intensity, 500.0f);
  EXPECT_TRUE(world().has<SimpleEnvLight>(bare));
  EXPECT_EQ(light(scene_camera)->intensity, 7.0f) << "a camera with its own map keeps it";
  EXPECT_FALSE(world().has<SimpleEnvLight>(scene_camera));

  // Writing through `config()` marks the resource as changed; the 900 must reach the camera in the
  // next update and set the flag again.
  config()->intensity = 900.0f;
  app.update();
  EXPECT_EQ(light(bare)->intensity, 900.0f);
  EXPECT_TRUE(take_modified()) << "a changed config asks for a redraw";
  EXPECT_EQ(world().resource<SimpleEnvResources>().diffuse, maps.diffuse) << "the images stay";
  // Nothing was written since the last reading, so the flag must stay clear; otherwise each frame
  // would ask for a redraw.
  app.update();
  EXPECT_FALSE(take_modified()) << "an unchanged config does not";

  // The config is unchanged here, so new cameras have to be found on their own and not only when
  // the config changes.
  const ecs::Entity later = world().spawn(render::Camera3d{});
  app.update();
  ASSERT_NE(light(later), nullptr) << "a camera spawned later gets it on the next post-update";
  EXPECT_EQ(light(later)->intensity, 900.0f);
}

TEST_F(SimpleEnvMainWorld, RemovingOrDisablingTheConfigStripsOnlyTheMarkedCameras) {
  const ecs::Entity bare = world().spawn(render::Camera3d{});
  const asset::Handle<image::Image> own_map = world().resource<asset::Assets<image::Image>>().add(image::Image{});
  const ecs::Entity scene_camera = world().spawn(render::Camera3d{}, pbr::EnvironmentMapLight{own_map, own_map, 7.0f});
  world().insert_resource(SimpleEnvConfig{{0.1f, 0.2f, 0.3f, 1.0f}, 500.0f, true});
  app.update();
  ASSERT_NE(light(bare), nullptr);
  config()->enabled = false;
  app.update();
  // Light and marker go together; a leftover marker would claim a camera that no longer has the
  // light.
  EXPECT_EQ(light(bare), nullptr);
  EXPECT_FALSE(world().has<SimpleEnvLight>(bare));
  EXPECT_NE(light(scene_camera), nullptr);
  EXPECT_TRUE(world().contains_resource<SimpleEnvResources>()) << "the images stay while disabled";

  // Enabling again must light the stripped camera once more, which also sets up the removal case
  // below.
  config()->enabled = true;
  app.update();
  ASSERT_NE(light(bare), nullptr);
  // A missing config counts as a disabled one: the marked camera loses its light, the scene's own
  // camera keeps its 7.
  world().remove_resource<SimpleEnvConfig>();
  app.update();
  EXPECT_EQ(light(bare), nullptr);
  EXPECT_EQ(light(scene_camera)->intensity, 7.0f);
}

TEST(SimpleEnvModified, MarkModifiedSetsTheFlag) {
  // Const on purpose: the flag can be set and swapped through a const reference, so a shared read
  // of the resource is enough.
  const SimpleEnvModified modified;
  EXPECT_FALSE(modified.flag.load());
  modified.mark_modified();
  // The swap returns the old value and clears the flag in one step, so a mark is taken exactly
  // once.
  EXPECT_TRUE(modified.flag.swap(false));
  EXPECT_FALSE(modified.flag.load());
}

}  // namespace
}  // namespace render_toolkit::simple_env
