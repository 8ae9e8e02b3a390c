// KTX2 files through the image loader: a 2-D sRGB image and a half-float cube map with
// levels keep their format, levels, faces and texels.

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "app_framework/app/app.hpp"
#include "app_framework/asset/asset_plugin.hpp"
#include "app_framework/image/image_loader.hpp"
#include "app_framework/image/image_plugin.hpp"
#include "app_framework/image/ktx2_image.hpp"
#include "ktx/writer.hpp"

namespace {

using namespace app_framework;
using namespace app_framework::image;
using namespace std::chrono_literals;

// Byte n is (13n + 1) mod 256: 1, 14, 27 and so on. As 13 is odd, the values repeat only after 256
// bytes, and n runs on across levels, so swapped or shifted levels and faces show up in a
// comparison.
ktx::Texture patterned(std::uint32_t format, std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                       std::uint32_t faces) {
  ktx::Texture texture = *ktx::Texture::create(format, width, height, levels, faces);
  std::uint32_t n = 0;
  for (auto& level : texture.levels)
    for (std::byte& b : level) b = std::byte((n++ * 13u + 1u) & 0xFF);
  return texture;
}

class Ktx2Loading : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folder.
    folder = std::filesystem::temp_directory_path() / ("tarven-ktx2-loading-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    asset::AssetPlugin assets;
    // Asset paths are relative to this folder, so a test writes `folder / name` and loads `name`.
    assets.file_path = folder;
    app.add_plugins(assets).add_plugins(ImagePlugin{});
  }
  // Loading advances through app updates, so this polls: up to 2000 updates with a 1 ms sleep
  // after each, at least two seconds in all. On a timeout it returns a default state, which the
  // caller has to check.
  asset::LoadState load(const asset::Handle<Image>& handle) {
    for (int i = 0; i < 2000; ++i) {
      app.update();
      const asset::LoadState state = app.world().resource<asset::AssetServer>().load_state(handle);
      if (state.is_loaded() || state.is_failed()) return state;
      std::this_thread::sleep_for(1ms);
    }
    return {};
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::filesystem::path folder;
  app::App app;
};

TEST_F(Ktx2Loading, ACubeMapAndA2dImageKeepTheirFormatLevelsAndTexels) {
  struct Case {
    const char* file;
    ktx::Texture texture;
    render::TextureFormat format;
    render::TextureViewDimension view;
    std::uint32_t layers;
  };
  // The cube's four levels are 8, 4, 2 and 1 wide. The 6×3 image halves to 3×1, an odd size that
  // rounds down: 18 + 3 = 21 texels of 4 bytes make 84.
  const Case cases[] = {
      {"cube.ktx2", patterned(97, 8, 8, 4, 6), render::TextureFormat::Rgba16Float, render::TextureViewDimension::Cube, 6},
      {"image.ktx2", patterned(43, 6, 3, 2, 1), render::TextureFormat::Rgba8UnormSrgb, render::TextureViewDimension::D2,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_TRUE(ktx::write_file(c.texture, folder / c.file));
    const asset::Handle<Image> handle = app.world().resource<asset::AssetServer>().load<Image>(c.file);
    const asset::LoadState state = load(handle);
    ASSERT_TRUE(state.is_loaded()) << state.error;
    const Image& image = *app.world().resource<asset::Assets<Image>>().get(handle.id());
    EXPECT_EQ(image.width, c.texture.pixel_width);
    EXPECT_EQ(image.height, c.texture.pixel_height);
    EXPECT_EQ(image.layers, c.layers);
    EXPECT_EQ(image.mip_level_count, c.texture.level_count);
    EXPECT_EQ(image.format, c.format);
    EXPECT_EQ(image.view_dimension, c.view);
    ASSERT_EQ(image.data.size(), image.byte_size());
    std::vector<std::byte> expected;
    // The image holds the levels one after another without gaps, in the texture's order, each with
    // all its faces.
    for (const auto& level : c.texture.levels) expected.insert(expected.end(), level.begin(), level.end());
    EXPECT_EQ(image.data, expected);
  }
}

TEST(Ktx2Image, RefusesFormatsWithoutATextureFormatAndBrokenFiles) {
  // The file itself is complete, so the first refusal comes from the format alone.
  const std::vector<std::byte> rgb = *ktx::encode(patterned(23, 2, 2, 1, 1));
  EXPECT_EQ(image_from_ktx2(rgb, RenderAssetUsages::Both).error(), "KTX2 vkFormat 23 has no texture format");
  // A KTX2 header takes 80 bytes and each level's index entry 24, so a one-level index ends at
  // 104. A cut at 90 keeps the header whole and splits the entry.
  const std::vector<std::byte> cut(rgb.begin(), rgb.begin() + 90);
  EXPECT_EQ(image_from_ktx2(cut, RenderAssetUsages::Both).error(),
            "KTX2: the level index runs past the end of the file");
}

}  // namespace
