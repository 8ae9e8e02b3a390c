/*
 * Loads pictures from a temporary folder through the asset server and checks what the mip texture
 * loader makes of them: format, levels, layers, sampler and first pixels, or the error text.
 * Settings reach the loader either from a meta file beside the picture or from a function that
 * changes them for one load. After starting a load, a test calls `settle` to get its final state
 * and then looks at the stored image. The last two tests build apps of their own to check the
 * order of plugins and the task pool.
 */
#include <gtest/gtest.h>

#include "app_framework/app/task_pools.hpp"
#include "render_toolkit/io/image_loader_settings.hpp"
#include "render_toolkit/io/mip_texture_loader.hpp"
#include "support/asset_app.hpp"
#include "support/test_images.hpp"
#include "tarven_log_testing/log_capture.hpp"
#include "tarven_utils/fault.hpp"

namespace {

using namespace render_toolkit::io::texture;
using namespace render_toolkit_test;
namespace asset = app_framework::asset;
namespace image = app_framework::image;
namespace render = app_framework::render;
using Settings = WrappedImageLoaderSettings;

// Gives each test an app whose task pools come from the plugin, set up before the texture loading
// is added.
class MipTextureLoading : public ::testing::Test {
protected:
  void SetUp() override {
    app.add_plugins(app_framework::app::TaskPoolPlugin{});
    add_texture_loading(app, folder.path());
  }
  // `change` edits the settings for this load; by default it leaves them as they are.
  asset::Handle<image::Image> load(
      const std::string& path, std::function<void(Settings&)> change = [](Settings&) {}) {
    return app.world().resource<asset::AssetServer>().load_with_settings<image::Image, Settings>(path, change);
  }
  // Dereferences the lookup directly, so the handle must have loaded before this is called.
  const image::Image& image_of(const asset::Handle<image::Image>& handle) {
    return *app.world().resource<asset::Assets<image::Image>>().get(handle.id());
  }

  // Declared before `app` and therefore destroyed after it, so the folder outlives the app that
  // reads from it.
  TempFolder folder{"tarven-mip-texture-loader"};
  app_framework::app::App app;
};

// The two PNGs have the same pixels and differ just in the meta file, which accounts for the
// linear format of the second. All three loads are started before the first is waited for.
TEST_F(MipTextureLoading, PngAndJpegFilesComeToThisLoaderAndAMetaFileBesideThemApplies) {
  folder.write("plain.png", solid_png(4, 2, 10, 20, 30));
  folder.write("linear.png", solid_png(4, 2, 10, 20, 30));
  WrappedImageLoaderSettings linear;
  linear.image_settings.is_srgb = false;
  folder.write_text("linear.png.meta", write_settings_meta(linear));
  // The engine's image loader reads no meta files: a linear JPEG shows this loader took it.
  std::vector<std::byte> jpeg;
  const std::vector<unsigned char> grey(8 * 8 * 3, 128);
  // stb hands over the encoded file in pieces, possibly over several calls, so the callback
  // appends to the vector passed as its context.
  stbi_write_jpg_to_func(
      [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::vector<std::byte>*>(context);
        bytes->insert(bytes->end(), static_cast<const std::byte*>(data), static_cast<const std::byte*>(data) + size);
      },
      &jpeg, 8, 8, 3, grey.data(), 90);
  folder.write("linear.jpg", jpeg);
  folder.write_text("linear.jpg.meta", write_settings_meta(linear));
  asset::AssetServer& server = app.world().resource<asset::AssetServer>();
  const asset::Handle<image::Image> plain = server.load<image::Image>("plain.png");
  const asset::Handle<image::Image> meta = server.load<image::Image>("linear.png");
  const asset::Handle<image::Image> jpg = server.load<image::Image>("linear.jpg");
  ASSERT_TRUE(settle(app, plain).is_loaded()) << settle(app, plain).error;
  ASSERT_TRUE(settle(app, meta).is_loaded()) << settle(app, meta).error;
  ASSERT_TRUE(settle(app, jpg).is_loaded()) << settle(app, jpg).error;
  EXPECT_EQ(image_of(jpg).format, render::TextureFormat::Rgba8Unorm);
  // RGB pixels become RGBA through the standard conversion.
  EXPECT_EQ(image_of(plain).format, render::TextureFormat::Rgba8UnormSrgb);
  EXPECT_EQ(image_of(meta).format, render::TextureFormat::Rgba8Unorm);
  // The meta file leaves the sampler at its default setting, and the loaded image carries the
  // sampler with this label.
  EXPECT_EQ(image_of(meta).sampler.label, "the default");
  const unsigned char first[4] = {10, 20, 30, 255};
  EXPECT_EQ(std::memcmp(image_of(meta).data.data(), first, 4), 0);
}

// The two meta files share their beginning and each leaves out one field. Without `gen_mipmaps`
// the load must fail instead of going on with defaults; without `extract_skybox` it goes on.
// `a.png` itself is a valid picture, so the failure comes from the meta file.
TEST_F(MipTextureLoading, AMetaFileWithoutARequiredFieldFailsTheLoad) {
  folder.write("a.png", solid_png(4, 2, 10, 20, 30));
  folder.write("b.png", solid_png(8, 8, 10, 20, 30));
  const std::string start =
      "(meta_format_version: \"1.0\", asset: Load(loader: \"render_toolkit::io::texture::MipTextureLoader\", "
      "settings: (image_settings: (is_srgb: false), ";
  folder.write_text("a.png.meta", start + "enable_compression: false)))");
  folder.write_text("b.png.meta", start + "gen_mipmaps: true, enable_compression: false)))");
  asset::AssetServer& server = app.world().resource<asset::AssetServer>();
  const asset::LoadState missing = settle(app, server.load<image::Image>("a.png"));
  ASSERT_TRUE(missing.is_failed());
  EXPECT_EQ(missing.error, "Could not read the meta file of a.png: 1:109: missing field `gen_mipmaps`");
  // Without extract_skybox the settings read, with no sky.
  const asset::Handle<image::Image> b = server.load<image::Image>("b.png");
  ASSERT_TRUE(settle(app, b).is_loaded()) << settle(app, b).error;
  EXPECT_EQ(image_of(b).format, render::TextureFormat::Rgba8Unorm);
  EXPECT_EQ(image_of(b).layers, 1u);
  EXPECT_EQ(image_of(b).mip_level_count, 3u);  // trunc(log2 8): 8, 4 and 2 pixels a side
}

// `a.png` is loaded twice with different settings, and the second load must report its own error,
// not the first one's. The picture itself is a valid PNG, so the chosen format alone makes it
// fail.
TEST_F(MipTextureLoading, AFormatThisLoaderCannotDecodeFailsNamingPathAndReason) {
  folder.write("a.png", solid_png(4, 2, 10, 20, 30));
  folder.write("noext", solid_png(4, 2, 10, 20, 30));
  struct Case {
    const char* path;
    std::function<void(Settings&)> change;
    const char* error;
  };
  const Case cases[] = {
      {"a.png", [](Settings& s) { s.image_settings.format = image::ImageFormat::Ktx2; },
       "Failed to load image a.png: The image format Ktx2 is not supported"},
      {"a.png", [](Settings& s) { s.image_settings.format = image::ImageFormat::Jpeg; },
       "Failed to load image a.png: The data is not a valid Jpeg file"},
      {"noext", [](Settings& s) { s.image_settings.format = image::FromExtension{}; },
       "Failed to load image noext: the path has no extension to choose the format by"},
  };
  for (const Case& c : cases) {
    const asset::LoadState state = settle(app, load(c.path, c.change));
    ASSERT_TRUE(state.is_failed()) << c.error;
    EXPECT_EQ(state.error, c.error);
  }
}

// The layout lists ten of the twelve cells; the two left out at the end hold no face. Mipmaps and
// compression are both switched on, yet the cube must keep one level and an uncompressed format.
TEST_F(MipTextureLoading, ASkyGridBecomesOneLevelCubeWhateverTheMipAndCompressionSettings) {
  folder.write(
      "sky.png", grid_png(3, 4, 16, [](int r, int c) {
        // Row and column are coded into the colour, so a pixel tells which cell it came from. The
        // largest values, 2 * 80 = 160 and 3 * 60 = 180, still fit a byte.
        return std::array<unsigned char, 3>{static_cast<unsigned char>(r * 80), static_cast<unsigned char>(c * 60), 9};
      }));
  const asset::Handle<image::Image> sky = load("sky.png", [](Settings& s) {
    s.gen_mipmaps = true;
    s.enable_compression = true;
    s.extract_skybox = SkyboxGrid{
        3,
        4,
        {SkyboxLayout::Ignore, SkyboxLayout::Up, SkyboxLayout::Ignore, SkyboxLayout::Ignore, SkyboxLayout::Left,
         SkyboxLayout::Front, SkyboxLayout::Right, SkyboxLayout::Back, SkyboxLayout::Ignore, SkyboxLayout::Down}};
  });
  ASSERT_TRUE(settle(app, sky).is_loaded()) << settle(app, sky).error;
  const image::Image& cube = image_of(sky);
  EXPECT_EQ(cube.width, 16u);
  EXPECT_EQ(cube.height, 16u);
  EXPECT_EQ(cube.layers, 6u);
  EXPECT_EQ(cube.mip_level_count, 1u);
  EXPECT_EQ(cube.format, render::TextureFormat::Rgba8UnormSrgb);
  EXPECT_EQ(cube.view_dimension, render::TextureViewDimension::Cube);
  // Layer 0 (+X) is cell (1, 2).
  const unsigned char right[4] = {80, 120, 9, 255};
  EXPECT_EQ(std::memcmp(cube.data.data(), right, 4), 0);
}

// The 60 × 10 picture divides evenly into six square cells, so its size is no reason to fail. Just
// Right is assigned, and the first face missing in layer order, Left, is the one named. The
// capture is created before the load so that it sees the message.
TEST_F(MipTextureLoading, ASkyWithoutAllSixFacesFailsWithItsReasonLogged) {
  tarven_log_testing::LogCapture log;
  folder.write("sky.png", solid_png(60, 10, 1, 2, 3));
  const asset::LoadState state = settle(app, load("sky.png", [](Settings& s) {
                                          s.extract_skybox = SkyboxGrid{1, 6, {SkyboxLayout::Right}};
                                        }));
  ASSERT_TRUE(state.is_failed());
  EXPECT_EQ(state.error, "Failed to load image sky.png: no cell of the layout holds the face Left (-X)");
  EXPECT_NE(log.text().find("render_toolkit::io::texture|error|Extract skybox failed : no cell of the layout holds the "
                            "face Left (-X)"),
            std::string::npos)
      << log.text();
}

// Compression brings the full chain even with `gen_mipmaps` off: 16, 8, 4, 2 and 1 pixels make
// five levels. The picture with a side of 15 pixels stays uncompressed, and there the mipmap
// setting decides between one level and three. The explicit sampler must survive in each case.
TEST_F(MipTextureLoading, CompressionMakesBc3WithAFullChainAndSmallImagesStayUncompressed) {
  folder.write("square.png", solid_png(16, 16, 200, 100, 50));
  folder.write("narrow.png", solid_png(15, 64, 200, 100, 50));
  render::SamplerDescriptor sampler;
  sampler.label = "explicit";
  const auto compress = [&](bool mips) {
    // Copies `mips` and `sampler`, because the returned function is used after this call has ended
    // and `mips` is gone.
    return [=](Settings& s) {
      s.enable_compression = true;
      s.gen_mipmaps = mips;
      s.image_settings.sampler = image::ImageSampler{sampler};
    };
  };
  struct Case {
    const char* path;
    bool mips;
    render::TextureFormat format;
    std::uint32_t levels;
  };
  const Case cases[] = {
      {"square.png", false, render::TextureFormat::Bc3RgbaUnormSrgb, 5},
      {"narrow.png", false, render::TextureFormat::Rgba8UnormSrgb, 1},
      // trunc(log2 15) = 3 levels: 15 × 64, 7 × 32, 3 × 16.
      {"narrow.png", true, render::TextureFormat::Rgba8UnormSrgb, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const asset::Handle<image::Image> handle = load(c.path, compress(c.mips));
    ASSERT_TRUE(settle(app, handle).is_loaded()) << settle(app, handle).error;
    const image::Image& loaded = image_of(handle);
    EXPECT_EQ(loaded.format, c.format);
    EXPECT_EQ(loaded.mip_level_count, c.levels);
    // Ties the data to the level count. For the three uncompressed levels it is 15 * 64 * 4 + 7 *
    // 32 * 4 + 3 * 16 * 4 = 4928 bytes.
    EXPECT_EQ(loaded.data.size(), loaded.byte_size());
    EXPECT_EQ(loaded.sampler.label, "explicit");
  }
}

// The app has the asset plugin but no image plugin. The missing pool afterwards shows that
// registration gives up before it adds one, so the failed call leaves no pool behind.
TEST(MipTextureLoaderRegistration, ComingBeforeTheImagePluginIsAFault) {
  app_framework::app::App app;
  app.add_plugins(asset::AssetPlugin{});
  EXPECT_THROW(register_mip_texture_loader(app), tarven_utils::Fault);
  EXPECT_FALSE(app.world().contains_resource<app_framework::app::AsyncComputeTaskPool>());
}

// Builds its own app, because the fixture's already has pools from the plugin. The pool must exist
// as soon as loading is set up, before any load; a compressed load then shows that the app can
// work with it.
TEST(MipTextureLoaderRegistration, AnAppWithoutPoolsGetsAnAsyncComputePool) {
  TempFolder folder("tarven-mip-texture-pool");
  folder.write("a.png", solid_png(16, 16, 1, 2, 3));
  app_framework::app::App app;
  add_texture_loading(app, folder.path());
  EXPECT_TRUE(app.world().contains_resource<app_framework::app::AsyncComputeTaskPool>());
  const asset::Handle<image::Image> handle =
      app.world().resource<asset::AssetServer>().load_with_settings<image::Image, Settings>(
          "a.png", [](Settings& s) { s.enable_compression = true; });
  ASSERT_TRUE(settle(app, handle).is_loaded());
  EXPECT_EQ(app.world().resource<asset::Assets<image::Image>>().get(handle.id())->format,
            render::TextureFormat::Bc3RgbaUnormSrgb);
}

}  // namespace
