#include <gtest/gtest.h>

#include "app_framework/asset/assets.hpp"
#include "app_framework/image/image.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/render/gpu_image.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/texture_cache.hpp"
#include "app_framework/render/transfer.hpp"
#include "app_framework_testing/gpu_test.hpp"

namespace app_framework_test {

using app_framework_testing::GpuTest;

using namespace app_framework::render;
using app_framework::asset::Assets;
using app_framework::asset::Handle;
using app_framework::image::Image;
using app_framework::image::RenderAssetUsages;

class RenderAssetTest : public GpuTest {};

namespace {

Image small_image(std::uint32_t usage) {
  Image image = Image::filled(4, 2, TextureFormat::Rgba8Unorm,
                              {std::byte{10}, std::byte{20}, std::byte{30}, std::byte{255}});
  image.asset_usage = usage;
  return image;
}

}  // namespace

TEST_F(RenderAssetTest, AnImageGetsItsTextureAndLosesItWithItsLastStrongHandle) {
  auto& app = make_app();
  auto& render = render_app(app).world();
  Handle<Image> handle = app.world().resource<Assets<Image>>().add(small_image(RenderAssetUsages::Both));
  const auto id = handle.id();
  app.update();
  const GpuImage* gpu = render.resource<RenderAssets<GpuImage>>().get(id);
  ASSERT_NE(gpu, nullptr);
  const std::vector<std::byte> pixels = read_texture(device_of(app), gpu->texture);
  EXPECT_EQ(pixels, app.world().resource<Assets<Image>>().get(id)->data);
  std::weak_ptr<Texture> texture = gpu->texture;

  handle = {};
  app.update();
  EXPECT_FALSE(app.world().resource<Assets<Image>>().contains(id));
  EXPECT_EQ(render.resource<RenderAssets<GpuImage>>().get(id), nullptr);
  device_of(app).wait_idle();
  EXPECT_TRUE(texture.expired());
}

TEST_F(RenderAssetTest, ARenderWorldOnlyImageKeepsNoMainWorldPixelsOnceItsTextureIsMade) {
  auto& app = make_app();
  Handle<Image> render_only = app.world().resource<Assets<Image>>().add(small_image(RenderAssetUsages::RenderWorld));
  Handle<Image> both = app.world().resource<Assets<Image>>().add(small_image(RenderAssetUsages::Both));
  app.update();
  auto& render = render_app(app).world();
  const GpuImage* gpu = render.resource<RenderAssets<GpuImage>>().get(render_only.id());
  ASSERT_NE(gpu, nullptr);
  EXPECT_EQ(read_texture(device_of(app), gpu->texture), small_image(RenderAssetUsages::Both).data);
  EXPECT_TRUE(app.world().resource<Assets<Image>>().get(render_only.id())->data.empty());
  EXPECT_EQ(app.world().resource<Assets<Image>>().get(both.id())->data, small_image(RenderAssetUsages::Both).data);
}

TEST_F(RenderAssetTest, TheTextureCacheKeepsOneTexturePerDescriptorAcrossFramesAndFreesItAfterThreeUnusedFrames) {
  TextureCache cache;
  const TextureDescriptor main{"main", {8, 8, 1}, 1, TextureFormat::Rgba8Unorm, TextureUsage::RenderAttachment};
  TextureDescriptor relabelled = main;
  relabelled.label = "other";
  std::weak_ptr<Texture> first = cache.get(device(), main).texture;
  cache.update();
  EXPECT_EQ(cache.get(device(), main).texture, first.lock());
  EXPECT_NE(cache.get(device(), relabelled).texture, first.lock());
  cache.update();
  for (int frame = 0; frame < 2; ++frame) {
    cache.update();
    EXPECT_FALSE(first.expired()) << "after " << frame + 1 << " unused frames";
  }
  cache.update();
  EXPECT_TRUE(first.expired());
  EXPECT_EQ(cache.size(), 0u);
}

}  // namespace app_framework_test

namespace app_framework_test {

TEST_F(RenderAssetTest, DroppingTheAppWaitsForTheGpuAndLetsGoOfTheDevice) {
  std::weak_ptr<RenderDevice> device;
  {
    app_framework::app::App app;
    RenderCreation creation;
    creation.validation = false;
    app.add_plugins(RenderPlugin(creation));
    device = render_app(app).world().resource<std::shared_ptr<RenderDevice>>();
    // The last frame's commands, still in flight, hold the camera's textures.
    Camera camera;
    camera.target = ImageTarget{app.world().resource<Assets<Image>>().add(Image::render_target(8, 8, TextureFormat::Rgba8Unorm)), 1.0f};
    app.world().spawn(camera);
    app.update();
    app.update();
  }
  EXPECT_TRUE(device.expired());
}

}  // namespace app_framework_test
