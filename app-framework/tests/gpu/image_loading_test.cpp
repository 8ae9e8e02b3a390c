#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app_framework/asset/asset_plugin.hpp"
#include "app_framework/image/image_loader.hpp"
#include "app_framework/image/image_plugin.hpp"
#include "app_framework/render/gpu_image.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/transfer.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "ktx/writer.hpp"
#include "app_framework_testing/cube_faces.hpp"
#include "app_framework_testing/render_app.hpp"

namespace app_framework_test {

using namespace app_framework_testing;

using app_framework_testing::GpuTest;

using namespace app_framework::render;
using app_framework::asset::AssetPlugin;
using app_framework::asset::Assets;
using app_framework::asset::AssetServer;
using app_framework::asset::Handle;
using app_framework::image::Image;
using app_framework::image::ImageLoaderSettings;

class ImageUpload : public GpuTest {
protected:
  app_framework::app::App& make_loading_app() {
    auto& app = make_app();
    AssetPlugin assets;
    const char* root = std::getenv("TARVEN_TESTDATA");
    assets.file_path = std::filesystem::path(root ? root : "testdata") / "app-framework" / "images";
    app.add_plugins(assets).add_plugins(app_framework::image::ImagePlugin{});
    return app;
  }
  const GpuImage* gpu_image(app_framework::app::App& app, const Handle<Image>& handle) {
    return render_app(app).world().resource<RenderAssets<GpuImage>>().get(handle.id());
  }
};

TEST_F(ImageUpload, ALoadedPngGetsATextureOfItsSizeInItsColourSpace) {
  auto& app = make_loading_app();
  AssetServer& server = app.world().resource<AssetServer>();
  const Handle<Image> srgb = server.load<Image>("pixels.png");
  const Handle<Image> linear =
      server.load_with_settings<Image, ImageLoaderSettings>("pixels.png", [](ImageLoaderSettings& s) {
        s.is_srgb = false;
      });
  ASSERT_TRUE(update_until(app, [&] {
    if (!gpu_image(app, srgb) || !gpu_image(app, linear)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return gpu_image(app, srgb) && gpu_image(app, linear);
  }));
  EXPECT_TRUE(server.load_state(srgb).is_loaded());
  // The embedded source holds the program's shaders.
  const auto& embedded = *app.world().resource<app_framework::asset::EmbeddedAssetRegistry>().files;
  EXPECT_TRUE(embedded.exists("app_framework_testing/cube_faces/cube_faces.spv"));
  EXPECT_EQ(embedded.read("app_framework/render/fullscreen/fullscreen_vertex_shader.spv")->size() % 4, 0u);
  struct Case {
    const GpuImage* image;
    TextureFormat format;
  };
  for (const Case& c : {Case{gpu_image(app, srgb), TextureFormat::Rgba8UnormSrgb},
                        Case{gpu_image(app, linear), TextureFormat::Rgba8Unorm}}) {
    EXPECT_EQ(c.image->texture->width(), 4u);
    EXPECT_EQ(c.image->texture->height(), 2u);
    EXPECT_EQ(c.image->texture->descriptor().format, c.format);
    const std::vector<std::byte> texels = read_texture(device_of(app), c.image->texture);
    ASSERT_EQ(texels.size(), 32u);
    const unsigned char first_texels[8] = {255, 0, 0, 255, 0, 255, 0, 255};
    EXPECT_EQ(std::memcmp(texels.data(), first_texels, sizeof(first_texels)), 0);
  }
}

TEST_F(ImageUpload, SixStackedCellsReadAsACubeSampleEachFacesColourExactly) {
  // Cells 16 rows high, top to bottom: the faces +X, −X, +Y, −Y, +Z, −Z.
  const unsigned char colours[6][4] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
                                       {255, 255, 0, 255}, {255, 0, 255, 255}, {0, 255, 255, 255}};
  Image stack;
  stack.width = 16;
  stack.height = 96;
  stack.format = TextureFormat::Rgba8Unorm;
  for (const auto& colour : colours)
    for (int texel = 0; texel < 16 * 16; ++texel)
      for (unsigned char channel : colour) stack.data.push_back(std::byte{channel});
  ASSERT_TRUE(stack.reinterpret_stacked_2d_as_array(6));
  stack.view_dimension = TextureViewDimension::Cube;

  auto& app = make_app();
  const Handle<Image> handle = app.world().resource<Assets<Image>>().add(std::move(stack));
  app.update();
  const GpuImage* cube = render_app(app).world().resource<RenderAssets<GpuImage>>().get(handle.id());
  ASSERT_NE(cube, nullptr);
  EXPECT_EQ(cube->texture->layers(), 6u);

  const std::array<std::array<float, 4>, 6> sampled = sample_cube_faces(device_of(app), *cube);
  for (int face = 0; face < 6; ++face)
    for (int channel = 0; channel < 4; ++channel)
      EXPECT_EQ(sampled[face][channel], colours[face][channel] / 255.0f) << "face " << face << " channel " << channel;
}

TEST_F(ImageUpload, AKtx2CubeWithLevelsLoadsAsACubeTextureOfItsLevels) {
  // Level 0 of each face in its own colour, level 1 in another.
  const unsigned char colours[6][4] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
                                       {255, 255, 0, 255}, {255, 0, 255, 255}, {0, 255, 255, 255}};
  ktx::Texture texture = *ktx::Texture::create(37, 8, 8, 2, 6);
  for (std::uint32_t face = 0; face < 6; ++face) {
    const std::span<std::byte> level0 = texture.image(0, 0, face);
    for (std::size_t i = 0; i < level0.size(); ++i) level0[i] = std::byte{colours[face][i % 4]};
    for (std::byte& b : texture.image(1, 0, face)) b = std::byte{128};
  }
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tarven-ktx2-upload-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(ktx::write_file(texture, folder / "cube.ktx2"));

  auto& app = make_app();
  AssetPlugin assets;
  assets.file_path = folder;
  app.add_plugins(assets).add_plugins(app_framework::image::ImagePlugin{});
  const Handle<Image> handle = app.world().resource<AssetServer>().load<Image>("cube.ktx2");
  ASSERT_TRUE(update_until(app, [&] {
    if (!gpu_image(app, handle)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return gpu_image(app, handle) != nullptr;
  }));
  std::filesystem::remove_all(folder);
  const GpuImage& cube = *gpu_image(app, handle);
  EXPECT_EQ(cube.texture->layers(), 6u);
  EXPECT_EQ(cube.texture->mips(), 2u);
  EXPECT_EQ(cube.texture->descriptor().format, TextureFormat::Rgba8Unorm);
  const std::array<std::array<float, 4>, 6> sampled = sample_cube_faces(device_of(app), cube);
  for (int face = 0; face < 6; ++face)
    for (int channel = 0; channel < 4; ++channel)
      EXPECT_EQ(sampled[face][channel], colours[face][channel] / 255.0f) << "face " << face << " channel " << channel;
}

}  // namespace app_framework_test
