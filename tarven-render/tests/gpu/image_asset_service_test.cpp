// Client images reach the GPU through the real headless service on lavapipe.

#include <cstddef>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "app_framework/asset/assets.hpp"
#include "app_framework/render/gpu_image.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_asset.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/transfer.hpp"
#include "support/inspected_client.hpp"
#include "support/models.hpp"
#include "tarven_render/asset/asset_set.hpp"
#include "tarven_render/asset/id_asset_map.hpp"
#include "tarven_render/asset/image/image.hpp"

namespace tarven_render::test {
namespace {

namespace af = app_framework;
using asset::image::Image;

/// The texels of the GPU texture behind client image `id`, once the render world has
/// made it; none before.
std::optional<std::vector<std::byte>> gpu_texels(af::ecs::World& world, asset::Id<Image> id) {
  // Two lookups in a row: the map turns the client's id into the service's own image handle, and
  // that handle's id finds the GPU image in the render app's separate world. A miss at either step
  // gives nullopt, not a failure.
  const asset::IdAssetMap::Entry* entry = world.resource<asset::IdAssetMap>().find(id);
  if (!entry) return std::nullopt;
  af::ecs::World& render = af::render::render_app(*world.resource<ServiceEngineApp>().app).world();
  const auto* gpu_images = render.get_resource<af::render::RenderAssets<af::render::GpuImage>>();
  const af::render::GpuImage* gpu = gpu_images ? gpu_images->get(entry->image.id()) : nullptr;
  if (!gpu) return std::nullopt;
  return af::render::read_texture(af::render::render_device(render), gpu->texture);
}

/// Syncs until the texture behind `id` holds `expected` (at most ten frames).
bool reaches_gpu(InspectedClient& client, asset::Id<Image> id, const std::vector<std::byte>& expected) {
  // The answer is wrapped twice. An empty outer value means the probe itself got no answer and
  // ends the wait at once; an inner nullopt, as in the first frame after an image is added, is
  // merely unequal to `expected` and costs one more frame.
  for (int frame = 0; frame < 10; ++frame) {
    const auto texels = client.ask<std::optional<std::vector<std::byte>>>(
        [id](af::ecs::World& world) { return gpu_texels(world, id); });
    if (!texels) return false;
    if (*texels == expected) return true;
  }
  return false;
}

// std::byte does not convert from int implicitly, so the expected texels are written as plain
// numbers and cast here one by one.
std::vector<std::byte> bytes(std::initializer_list<int> values) {
  std::vector<std::byte> out;
  for (int value : values) out.push_back(std::byte(value));
  return out;
}

TEST(ImageAssetService, ACreatedImageAndItsLaterPixelsReachItsGpuTexture) {
  InspectedClient client;
  auto& images = client.app->states().require_mut<asset::AssetSet<Image>>();
  // 2 × 1 RGB: the texture holds RGBA, the alpha 255.
  const auto handle = images.add(*Image::from_pixels(std::vector<std::uint8_t>{10, 20, 30, 40, 50, 60}, 2, 1, 3, false, false));
  EXPECT_TRUE(reaches_gpu(client, handle->id(), bytes({10, 20, 30, 255, 40, 50, 60, 255})));

  // Writing through get_mut is all the test does to announce the change; the syncs inside
  // reaches_gpu have to carry it. The new buffer keeps the length 2 · 1 · 3 = 6. Frames that still
  // show the first picture only count as "not yet".
  images.get_mut(handle->id())->pixels->bytes = {1, 2, 3, 4, 5, 6};
  EXPECT_TRUE(reaches_gpu(client, handle->id(), bytes({1, 2, 3, 255, 4, 5, 6, 255})));
}

// The box uses the material and the material uses the texture, so the dynamic texture belongs to
// something in the scene. At 2 × 2 texels with 4 channels it holds 16 bytes.
constexpr const char* kScreenModel = R"(<mujoco>
  <asset>
    <texture name="screen" type="2d" builtin="dynamic" width="2" height="2" nchannel="4"/>
    <material name="screen" texture="screen"/>
  </asset>
  <worldbody>
    <geom type="box" size="0.2 0.2 0.2" material="screen"/>
  </worldbody>
</mujoco>)";

TEST(ImageAssetService, PixelsWrittenIntoADynamicTextureReachItsGpuTexture) {
  InspectedClient client;
  // The launch comes first because the texture is declared by the model: its name can be looked up
  // in the client only afterwards.
  ASSERT_TRUE(client.app->launch({std::nullopt, model_from_mjcf(kScreenModel), 1, {}}));
  const asset::Handle<Image>* screen = client.app->get_texture_handle("screen");
  ASSERT_NE(screen, nullptr);
  const asset::Id<Image> id = (*screen)->id();
  // The 2 × 2 RGBA texture's 16 bytes, all different and none the stand-in's zero.
  std::vector<std::uint8_t> pixels(16);
  // The values run from 5 (i = 0) to 155 (i = 15), so none wraps in a byte and a shifted or
  // swapped texel would show.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = std::uint8_t(10 * i + 5);
  // Replaces the whole buffer; its 16 bytes match the texture's declared size, and RGBA needs no
  // added alpha, so the expected texels are the same bytes.
  client.app->states().require_mut<asset::AssetSet<Image>>().get_mut(id)->pixels->bytes = pixels;
  std::vector<std::byte> expected;
  for (std::uint8_t value : pixels) expected.push_back(std::byte(value));
  EXPECT_TRUE(reaches_gpu(client, id, expected));
}

TEST(ImageAssetService, AReleasedImageLeavesTheServicesMap) {
  InspectedClient client;
  auto handle = client.app->states().require_mut<asset::AssetSet<Image>>().add(
      *Image::from_pixels(std::vector<std::uint8_t>{1, 2, 3, 4}, 1, 1, 4, true, false));
  // Kept apart from the handle, which is gone after the reset below while the probe still needs
  // the id.
  const asset::Id<Image> id = handle->id();
  const auto mapped = [id](af::ecs::World& world) { return world.resource<asset::IdAssetMap>().find(id) != nullptr; };
  // A frame's probes come before its asset commands: each answer sees the sync before.
  ASSERT_TRUE(client.app->sync_inner());
  EXPECT_EQ(client.ask<bool>(mapped), true);
  handle.reset();
  // Carries the release. Without this extra sync the next probe would be answered ahead of the
  // removal in the same frame and still find the entry.
  ASSERT_TRUE(client.app->sync_inner());
  EXPECT_EQ(client.ask<bool>(mapped), false);
}

}  // namespace
}  // namespace tarven_render::test
