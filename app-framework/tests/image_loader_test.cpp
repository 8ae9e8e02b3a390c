/*
 * Runs image files through an app's asset server and checks the resulting Image or the exact error
 * text, then tests cutting a stacked image into layers on plain Image values. The fixture builds
 * one app per test: load_with starts a load and returns a handle, load runs frames until that
 * handle settles, and image reads the finished asset, so the three are called in that order. The
 * stacking test needs no app and stands outside the fixture.
 */
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "app_framework/app/app.hpp"
#include "app_framework/asset/asset_plugin.hpp"
#include "app_framework/image/image_loader.hpp"
#include "app_framework/image/image_plugin.hpp"

namespace {

using namespace app_framework;
using namespace app_framework::image;
using namespace std::chrono_literals;

/// The test images: pixels.png is 4×2 RGBA, row 0 red, green, blue, white at alpha
/// 128; values.hdr is 2×1, (0.5, 1, 2) and (0.25, 0.25, 0.25).
class ImageLoading : public ::testing::Test {
protected:
  void SetUp() override {
    // The environment variable wins; without it the path is relative to the working directory, so
    // testdata must then lie beside that directory.
    const char* root = std::getenv("TARVEN_TESTDATA");
    asset::AssetPlugin assets;
    assets.file_path = std::filesystem::path(root ? root : "../testdata") / "app-framework" / "images";
    ImagePlugin images;
    // The label lets a test tell from an image's sampler whether it got the plugin's default or
    // one from its own settings.
    images.default_sampler.label = "the default";
    app.add_plugins(assets).add_plugins(images);
  }
  /// The load's state once it has settled (2,000 frames at most).
  asset::LoadState load(const asset::Handle<Image>& handle) {
    // Each pass runs one update and then sleeps 1 ms, so an unsettled load is given at least two
    // seconds before the loop ends.
    for (int i = 0; i < 2000; ++i) {
      app.update();
      const asset::LoadState state = app.world().resource<asset::AssetServer>().load_state(handle);
      if (state.is_loaded() || state.is_failed()) return state;
      std::this_thread::sleep_for(1ms);
    }
    return {};
  }
  asset::Handle<Image> load_with(const char* path, std::function<void(ImageLoaderSettings&)> change) {
    return app.world().resource<asset::AssetServer>().load_with_settings<Image, ImageLoaderSettings>(path, change);
  }
  const Image& image(const asset::Handle<Image>& handle) {
    // The lookup is dereferenced without a check, so call this only after load has reported the
    // handle as loaded.
    return *app.world().resource<asset::Assets<Image>>().get(handle.id());
  }
  app::App app;
};

TEST_F(ImageLoading, APngDecodesToRgba8InItsColourSpace) {
  struct Case {
    const char* what;
    std::function<void(ImageLoaderSettings&)> change;
    render::TextureFormat format;
    const char* sampler;
  };
  // Declared before the table because the third case captures it by reference and reads it only
  // when its load is started.
  render::SamplerDescriptor explicit_sampler;
  explicit_sampler.label = "explicit";
  const Case cases[] = {
      {"defaults: guessed, sRGB", [](ImageLoaderSettings&) {}, render::TextureFormat::Rgba8UnormSrgb, "the default"},
      {"linear", [](ImageLoaderSettings& s) { s.is_srgb = false; }, render::TextureFormat::Rgba8Unorm, "the default"},
      {"by extension, explicit sampler",
       [&](ImageLoaderSettings& s) {
         s.format = FromExtension{};
         s.sampler = ImageSampler{explicit_sampler};
       },
       render::TextureFormat::Rgba8UnormSrgb, "explicit"},
      {"explicit PNG", [](ImageLoaderSettings& s) { s.format = ImageFormat::Png; }, render::TextureFormat::Rgba8UnormSrgb,
       "the default"},
  };
  // One server gets the same path four times with different settings, so the cases also show that
  // the settings of an earlier load do not carry over to a later one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const asset::Handle<Image> handle = load_with("pixels.png", c.change);
    ASSERT_TRUE(load(handle).is_loaded());
    const Image& png = image(handle);
    EXPECT_EQ(png.width, 4u);
    EXPECT_EQ(png.height, 2u);
    EXPECT_EQ(png.format, c.format);
    EXPECT_EQ(png.sampler.label, c.sampler);
    // 4 × 2 texels of 4 bytes are 32 bytes. This is an assertion because the memcmp below reads
    // the first 16 of them.
    ASSERT_EQ(png.data.size(), 4u * 2 * 4);
    // The same bytes are expected in the sRGB and the linear cases: is_srgb changes the format
    // that describes the texels, not their values.
    const unsigned char first_row[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    EXPECT_EQ(std::memcmp(png.data.data(), first_row, sizeof(first_row)), 0);
  }
}

TEST_F(ImageLoading, AnHdrFileGivesFloatTexelsOfTheFilesValues) {
  const asset::Handle<Image> handle = load_with("values.hdr", [](ImageLoaderSettings&) {});
  // The second load call is evaluated only if the assertion fails; it runs one more update and
  // returns the settled state for its error text.
  ASSERT_TRUE(load(handle).is_loaded()) << load(handle).error;
  const Image& hdr = image(handle);
  EXPECT_EQ(hdr.format, render::TextureFormat::Rgba32Float);
  // Two texels of four floats, 32 bytes: the file gives three values a texel and the fourth,
  // alpha, is expected as 1.
  ASSERT_EQ(hdr.data.size(), 2u * 4 * sizeof(float));
  float texels[8];
  std::memcpy(texels, hdr.data.data(), sizeof(texels));
  // Exact comparison works because each value is a power of two, which a float holds without
  // rounding.
  const float expected[8] = {0.5f, 1.0f, 2.0f, 1.0f, 0.25f, 0.25f, 0.25f, 1.0f};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(texels[i], expected[i]) << i;
}

TEST_F(ImageLoading, AFileOfAnotherFormatOrNoneFailsNamingPathAndReason) {
  struct Case {
    const char* path;
    std::function<void(ImageLoaderSettings&)> change;
    const char* error;
  };
  // A format set explicitly is taken at its word: PNG data read as Jpeg or Ktx2 fails instead of
  // falling back to a guess from the content or the extension.
  const Case cases[] = {
      {"pixels.png", [](ImageLoaderSettings& s) { s.format = ImageFormat::Jpeg; },
       "Failed to load image pixels.png: The data is not a valid Jpeg file"},
      {"pixels.png", [](ImageLoaderSettings& s) { s.format = ImageFormat::Ktx2; },
       "Failed to load image pixels.png: KTX2: the data does not start with the KTX 2.0 identifier"},
      {"values.hdr", [](ImageLoaderSettings& s) { s.format = ImageFormat::Png; },
       "Failed to load image values.hdr: The data is not a valid Png file"},
  };
  for (const Case& c : cases) {
    const asset::LoadState state = load(load_with(c.path, c.change));
    ASSERT_TRUE(state.is_failed()) << c.error;
    EXPECT_EQ(state.error, c.error);
  }
  // Just the eight-byte PNG signature. It is enough to recognise the format without a hint, so the
  // failure comes from the decoder and not from the guess.
  const std::string truncated = "\x89PNG\r\n\x1a\n";
  const auto decoded = decode_image(std::as_bytes(std::span(truncated)), std::nullopt);
  ASSERT_FALSE(decoded);
  EXPECT_TRUE(decoded.error().starts_with("Png decoding failed")) << decoded.error();
  // With neither bytes nor a format there is nothing to guess from, which gives a different error.
  EXPECT_EQ(decode_image({}, std::nullopt).error(), "The image format could not be determined");
}

TEST(StackedImages, AStackIsReadAsLayersWhenItsHeightDividesEvenly) {
  Image stack = Image::filled(16, 96, render::TextureFormat::Rgba8Unorm, std::vector<std::byte>(4));
  // 96 rows / 6 layers = 16 rows each. The 16 × 16 × 6 texels of 4 bytes are the same 6,144 bytes
  // as before, so byte_size() must still match the data.
  ASSERT_TRUE(stack.reinterpret_stacked_2d_as_array(6));
  EXPECT_EQ(stack.width, 16u);
  EXPECT_EQ(stack.height, 16u);
  EXPECT_EQ(stack.layers, 6u);
  EXPECT_EQ(stack.byte_size(), stack.data.size());
  // The copy already has 6 layers, so it is refused although its 16 rows would divide by 2.
  Image twice = stack;
  EXPECT_EQ(twice.reinterpret_stacked_2d_as_array(2).error(),
            "Only a single-layer image of one mip level can be cut into layers, not one of 6 layers and 1 mip levels");
  Image uneven = Image::filled(16, 96, render::TextureFormat::Rgba8Unorm, std::vector<std::byte>(4));
  // 96 / 5 leaves a remainder of 1. The refusal must leave the image as it was.
  EXPECT_EQ(uneven.reinterpret_stacked_2d_as_array(5).error(), "An image 96 rows high cannot be cut into 5 layers");
  EXPECT_EQ(uneven.height, 96u) << "unchanged";
}

}  // namespace
