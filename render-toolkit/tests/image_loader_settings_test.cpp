/*
 * Checks the text form of the loader settings in both directions: `write_settings_meta` makes a
 * meta file from settings and `read_settings_meta` turns one back into settings or an error.
 * Defaults, a hand-written fixture and a fully changed record cover successful reading. Tables of
 * broken texts cover the failures, whose messages begin with line and column and are compared to
 * the letter.
 */
#include <gtest/gtest.h>

#include "render_toolkit/io/image_loader_settings.hpp"
#include "support/test_images.hpp"

namespace {

using namespace render_toolkit::io::texture;
namespace image = app_framework::image;
namespace render = app_framework::render;

/// A meta file of this loader around `settings` (the text of a settings record).
std::string meta_with(const std::string& settings) {
  // The text before `settings` is 108 characters long, so the settings begin at column 109. The
  // columns expected from the error table depend on this; changing the wrapper shifts them all.
  return "(meta_format_version: \"1.0\", asset: Load(loader: \"render_toolkit::io::texture::MipTextureLoader\", "
         "settings: " +
         settings + "))";
}

// Looks for single lines of the written text first, then reads the text back, so that a failure
// tells whether writing or reading went wrong.
TEST(ImageLoaderSettingsMeta, TheDefaultMetaNamesTheLoaderAndReadsBackToTheDefaults) {
  const std::string text = write_settings_meta(WrappedImageLoaderSettings{});
  EXPECT_NE(text.find("    meta_format_version: \"1.0\",\n"), std::string::npos) << text;
  EXPECT_NE(text.find("loader: \"render_toolkit::io::texture::MipTextureLoader\","), std::string::npos) << text;
  EXPECT_NE(text.find("asset_usage: \"MAIN_WORLD | RENDER_WORLD\","), std::string::npos) << text;
  EXPECT_NE(text.find("extract_skybox: None,"), std::string::npos) << text;
  // Fields in their declared order.
  EXPECT_LT(text.find("image_settings"), text.find("gen_mipmaps"));
  EXPECT_LT(text.find("gen_mipmaps"), text.find("enable_compression"));
  EXPECT_LT(text.find("enable_compression"), text.find("extract_skybox"));
  std::expected<WrappedImageLoaderSettings, std::string> read = read_settings_meta(text);
  ASSERT_TRUE(read) << read.error();
  EXPECT_FALSE(read->gen_mipmaps);
  EXPECT_FALSE(read->enable_compression);
  EXPECT_FALSE(read->extract_skybox);
  EXPECT_TRUE(std::holds_alternative<image::Guess>(read->image_settings.format));
  EXPECT_TRUE(read->image_settings.is_srgb);
  EXPECT_EQ(read->image_settings.sampler, image::ImageSampler::Default());
  EXPECT_EQ(read->image_settings.asset_usage, image::RenderAssetUsages::Both);
}

// The length is passed along because the bytes carry no terminating zero.
std::string meta_fixture(const char* name) {
  const std::vector<std::byte> bytes = render_toolkit_test::read_testdata(std::string("render-toolkit/") + name);
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Compares the whole text, so any change in spacing, order or defaults has to be made in the
// fixture too.
TEST(ImageLoaderSettingsMeta, TheDefaultMetaIsWrittenAsTheFixtureHoldsIt) {
  EXPECT_EQ(write_settings_meta(WrappedImageLoaderSettings{}), meta_fixture("default.png.meta"));
}

// Reads settings written by hand instead of by `write_settings_meta`, so the reader must accept
// more than the writer's own style. `texture_format` and `is_srgb` are read independently: the
// format is an sRGB one while the flag is false.
TEST(ImageLoaderSettingsMeta, AHandWrittenMetaWithTypeNamesAndACommentReads) {
  std::expected<WrappedImageLoaderSettings, std::string> read = read_settings_meta(meta_fixture("sky.png.meta"));
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->image_settings.format, image::ImageFormatSetting{image::ImageFormat::Png});
  EXPECT_EQ(read->image_settings.texture_format, render::TextureFormat::Rgba8UnormSrgb);
  EXPECT_FALSE(read->image_settings.is_srgb);
  // Fatal, because the lines below dereference the descriptor.
  ASSERT_TRUE(read->image_settings.sampler.descriptor);
  EXPECT_EQ(read->image_settings.sampler.descriptor->label, "sky");
  EXPECT_EQ(read->image_settings.sampler.descriptor->address_mode_v, render::AddressMode::Repeat);
  EXPECT_EQ(read->image_settings.sampler.descriptor->address_mode_w, render::AddressMode::ClampToEdge);
  EXPECT_EQ(read->image_settings.sampler.descriptor->mipmap_filter, render::FilterMode::Linear);
  EXPECT_EQ(read->image_settings.sampler.descriptor->anisotropy_clamp, 8u);
  EXPECT_EQ(read->image_settings.asset_usage, image::RenderAssetUsages::RenderWorld);
  EXPECT_EQ(read->image_settings.array_layout, (image::ImageArrayLayout{image::ImageArrayLayout::Kind::RowCount, 6}));
  EXPECT_TRUE(read->gen_mipmaps);
  EXPECT_TRUE(read->enable_compression);
  ASSERT_TRUE(read->extract_skybox);
  EXPECT_EQ(read->extract_skybox->rows, 3u);
  EXPECT_EQ(read->extract_skybox->cols, 4u);
  // The grid has 3 * 4 = 12 cells listed row by row, so index 1 is row 0, column 1. The size check
  // is fatal to keep that index in range.
  ASSERT_EQ(read->extract_skybox->layout.size(), 12u);
  EXPECT_EQ(read->extract_skybox->layout[1], SkyboxLayout::Up);
}

// The format, sRGB flag, sampler, usage, mipmap and compression flags and sky all differ from the
// defaults checked in the first test. A field lost in writing or reading would fall back to its
// default and fail the comparison.
TEST(ImageLoaderSettingsMeta, EverySettingSurvivesWritingAndReading) {
  WrappedImageLoaderSettings settings;
  settings.image_settings.format = image::ImageFormat::Jpeg;
  settings.image_settings.is_srgb = false;
  render::SamplerDescriptor sampler;
  sampler.label = "tiles";
  sampler.address_mode_u = render::AddressMode::Repeat;
  sampler.mag_filter = render::FilterMode::Linear;
  // 4.5 has an exact binary form, so the value read from text can equal it exactly.
  sampler.lod_max_clamp = 4.5f;
  sampler.compare = render::CompareFunction::GreaterEqual;
  sampler.anisotropy_clamp = 8;
  settings.image_settings.sampler = image::ImageSampler{sampler};
  settings.image_settings.asset_usage = image::RenderAssetUsages::RenderWorld;
  settings.image_settings.texture_format = render::TextureFormat::Bc3RgbaUnormSrgb;
  settings.image_settings.array_layout = image::ImageArrayLayout{image::ImageArrayLayout::Kind::RowHeight, 32};
  settings.gen_mipmaps = true;
  settings.enable_compression = true;
  // Three entries for a grid of 3 * 4 cells: the reader does not compare the layout's length with
  // the grid's size. `Unsupported` is included because it too has a written name.
  settings.extract_skybox = SkyboxGrid{3, 4, {SkyboxLayout::Ignore, SkyboxLayout::Up, SkyboxLayout::Unsupported}};

  std::expected<WrappedImageLoaderSettings, std::string> read = read_settings_meta(write_settings_meta(settings));
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->image_settings.format, settings.image_settings.format);
  EXPECT_FALSE(read->image_settings.is_srgb);
  EXPECT_EQ(read->image_settings.sampler, settings.image_settings.sampler);
  EXPECT_EQ(read->image_settings.asset_usage, image::RenderAssetUsages::RenderWorld);
  EXPECT_EQ(read->image_settings.texture_format, settings.image_settings.texture_format);
  EXPECT_EQ(read->image_settings.array_layout, settings.image_settings.array_layout);
  EXPECT_TRUE(read->gen_mipmaps);
  EXPECT_TRUE(read->enable_compression);
  EXPECT_EQ(read->extract_skybox, settings.extract_skybox);
}

// A missing field is reported at the opening parenthesis of its record: column 109 for the
// settings, 197 for the grid nested in them. A duplicate is reported at the second value instead:
// the second `gen_mipmaps` starts at column 149, and its `false` at 162. Unknown names are
// reported where the name or its quoted text begins.
TEST(ImageLoaderSettingsMeta, RequiredFieldsAndEachFieldOnceOtherwiseTheReadFails) {
  struct Case {
    const char* what;
    std::string settings;
    const char* error;  // empty: read
  };
  const Case cases[] = {
      {"extract_skybox left out", "(image_settings: (), gen_mipmaps: true, enable_compression: false)", ""},
      {"with its type name",
       "WrappedImageLoaderSettings(image_settings: ImageLoaderSettings(), gen_mipmaps: true, "
       "enable_compression: false, extract_skybox: None)",
       ""},
      {"gen_mipmaps left out", "(image_settings: (), enable_compression: false)", "1:109: missing field `gen_mipmaps`"},
      {"image_settings left out", "(gen_mipmaps: true, enable_compression: false)",
       "1:109: missing field `image_settings`"},
      {"a field twice", "(image_settings: (), gen_mipmaps: true, gen_mipmaps: false, enable_compression: false)",
       "1:162: duplicate field `gen_mipmaps`"},
      {"a grid without layout",
       "(image_settings: (), gen_mipmaps: true, enable_compression: false, "
       "extract_skybox: Some((rows: 1, cols: 6)))",
       "1:197: missing field `layout`"},
      {"an unknown face",
       "(image_settings: (), gen_mipmaps: true, enable_compression: false, "
       "extract_skybox: Some((rows: 1, cols: 1, layout: [Top])))",
       "1:225: unknown variant `Top`, expected one of `Right`, `Left`, `Up`, `Down`, `Front`, `Back`, `Ignore`, "
       "`Unsupported`"},
      {"an unknown format", "(image_settings: (format: Format(Tga)), gen_mipmaps: true, enable_compression: false)",
       "1:142: unknown variant `Tga`, expected one of `Hdr`, `Jpeg`, `Ktx2`, `Png`"},
      {"an unknown usage flag",
       "(image_settings: (asset_usage: \"GPU\"), gen_mipmaps: true, enable_compression: false)",
       "1:140: unknown asset usage flag `GPU`, expected `MAIN_WORLD` or `RENDER_WORLD`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::expected<WrappedImageLoaderSettings, std::string> read = read_settings_meta(meta_with(c.settings));
    // Both readable cases set `gen_mipmaps` to true, which differs from the default and so shows
    // that the text was used. Leaving out `extract_skybox` and writing `None` must give the same
    // result.
    if (*c.error == '\0') {
      ASSERT_TRUE(read) << read.error();
      EXPECT_TRUE(read->gen_mipmaps);
      EXPECT_FALSE(read->extract_skybox);
    } else {
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error(), c.error);
    }
  }
}

// The first case has both a wrong version and a wrong asset kind, and the version is the one
// reported. The case with the other loader carries settings that are valid in themselves, so the
// loader's name alone causes the refusal. A missing version is reported at the outer record,
// column 1.
TEST(ImageLoaderSettingsMeta, AMetaOfAnotherLoaderVersionOrKindIsRefused) {
  const std::string settings = "(image_settings: (), gen_mipmaps: true, enable_compression: false)";
  struct Case {
    std::string text;
    const char* error;
  };
  const Case cases[] = {
      {"(meta_format_version: \"2.0\", asset: Ignore)", "1:23: the meta format version is 2.0, expected 1.0"},
      {"(meta_format_version: \"1.0\", asset: Ignore)",
       "1:37: the asset entry is `Ignore`; this loader reads only `Load`"},
      {"(meta_format_version: \"1.0\", asset: Load(loader: \"app_framework::image::ImageLoader\", settings: " +
           settings + "))",
       "1:50: the meta file names the loader app_framework::image::ImageLoader, not "
       "render_toolkit::io::texture::MipTextureLoader"},
      {"(asset: Ignore)", "1:1: missing field `meta_format_version`"},
  };
  for (const Case& c : cases) {
    std::expected<WrappedImageLoaderSettings, std::string> read = read_settings_meta(c.text);
    ASSERT_FALSE(read) << c.text;
    EXPECT_EQ(read.error(), c.error);
  }
}

}  // namespace
