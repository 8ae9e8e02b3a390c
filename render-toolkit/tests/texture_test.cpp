/*
 * Runs load_textures inside an app with a real asset server and checks the handles, stored images,
 * pending environment and log lines that come out. Records go through the fixture's load, which
 * updates the app once so that images generated in memory can be read from their store. Images
 * from files need settle on top, as their loading may take more updates. Tests that ask for just a
 * path or a type manage without the file on disk. A LogCapture has to be created before the load
 * whose messages it should hold.
 */
#include <gtest/gtest.h>

#include "render_toolkit/io/texture.hpp"
#include "support/asset_app.hpp"
#include "support/test_images.hpp"
#include "support/texture_records.hpp"
#include "tarven_log_testing/log_capture.hpp"

namespace {

using namespace render_toolkit::io::texture;
using namespace render_toolkit_test;
namespace asset = app_framework::asset;
namespace image = app_framework::image;
namespace render = app_framework::render;
namespace visuals = velkora_scene_descriptor::visuals;

// The two colours differ so that a test can tell which one filled a face. Sizes are floats, as in
// the record, which lets a case ask for a side of 1e9.
Texture flat_texture(float width, float height, TextureType type = TextureType::D2) {
  Texture t;
  visuals::BuildinAttr attr;
  attr.rgb1 = {1.0f, 0.0f, 0.0f};
  attr.rgb2 = {0.0f, 0.0f, 1.0f};
  attr.width = width;
  attr.height = height;
  t.source = visuals::TextureFlat{attr};
  t.type_ = type;
  return t;
}

Texture dynamic_texture(std::uint32_t width, std::uint32_t height, bool per_instance) {
  Texture t;
  // The 3 is the channel count, which comes back as entry.channels.
  t.source = visuals::TextureDynamic{{width, height, 3, per_instance}};
  return t;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  // Moves on by one character after a match, so overlapping matches count too: "aa" occurs twice
  // in "aaa".
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class TextureLoading : public ::testing::Test {
protected:
  void SetUp() override { add_texture_loading(app, folder.path()); }
  // `base` is the scene's folder relative to the asset root, so file records resolve under scene/
  // by default. The map hands the records over sorted by name, whatever order a test lists them
  // in; several expectations depend on this.
  LoadedTextures load(const std::map<std::string, Texture>& textures, std::uint32_t instances = 1,
                      const char* base = "scene") {
    LoadedTextures out = load_textures(textures, server(), asset::AssetPath{"", base, std::nullopt}, instances);
    app.update();  // added images enter their store
    return out;
  }
  asset::AssetServer& server() { return app.world().resource<asset::AssetServer>(); }
  // Null while the store holds no image for the handle, for example when a file has not finished
  // loading.
  const image::Image* image_of(const asset::Handle<image::Image>& handle) {
    return app.world().resource<asset::Assets<image::Image>>().get(handle.id());
  }
  // An image without a path gives an empty string, so a comparison fails cleanly instead of
  // dereferencing an empty optional.
  std::string path_of(const asset::Handle<image::Image>& handle) {
    const std::optional<asset::AssetPath> path = server().path(asset::UntypedAssetId::of(handle.id()));
    return path ? path->to_string() : "";
  }

  // Declared before the app and so destroyed after it: the folder outlives the asset server that
  // reads from it.
  TempFolder folder{"tarven-texture-loading"};
  app_framework::app::App app;
};

TEST_F(TextureLoading, AnHdrEnvironmentAloneGetsItsPrefilterTargets) {
  // No sky.hdr is written: the test looks at the source's path and at the targets, which are
  // created without waiting for the file.
  const LoadedTextures loaded = load({{"sky", file_texture("env/sky.hdr", TextureType::EnvHDR)}});
  ASSERT_TRUE(loaded.pending_env);
  EXPECT_EQ(path_of(loaded.pending_env->source), "scene/env/sky.hdr");
  struct Case {
    const char* name;
    std::uint32_t side, mips;
    bool zeros;
  };
  // The diffuse target has a single level and is filled with zeros: 16 × 16 × 6 faces × 8 bytes =
  // 12,288 bytes. The specular one has five levels, 256 down to 16, and carries no data.
  for (const Case& c : {Case{"diff_env_map", 16, 1, true}, Case{"spec_env_map", 256, 5, false}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(loaded.handles.contains(c.name));
    const TextureHandle& handle = loaded.handles.at(c.name);
    EXPECT_EQ(handle.type, TextureType::EnvHDR);
    const image::Image* target = image_of(handle.image);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->width, c.side);
    EXPECT_EQ(target->height, c.side);
    EXPECT_EQ(target->layers, 6u);
    EXPECT_EQ(target->mip_level_count, c.mips);
    EXPECT_EQ(target->format, render::TextureFormat::Rgba16Float);
    EXPECT_EQ(target->view_dimension, render::TextureViewDimension::Cube);
    // The storage binding lets a compute pass write the target, the texture binding lets shaders
    // read it afterwards.
    EXPECT_EQ(target->texture_usage, render::TextureUsage::CopyDst | render::TextureUsage::TextureBinding |
                                         render::TextureUsage::StorageBinding);
    EXPECT_EQ(target->asset_usage, image::RenderAssetUsages::RenderWorld);
    EXPECT_EQ(target->data.size(), c.zeros ? target->byte_size() : 0u);
    // Holds by itself for the specular target, whose data is empty; the size check above separates
    // the two cases.
    EXPECT_TRUE(std::ranges::all_of(target->data, [](std::byte b) { return b == std::byte{0}; }));
  }
  // The pending work and the handles must name the same images, or the prefiltered result would
  // land where no material looks.
  EXPECT_EQ(loaded.pending_env->diffuse.id(), loaded.handles.at("diff_env_map").image.id());
  EXPECT_EQ(loaded.pending_env->specular.id(), loaded.handles.at("spec_env_map").image.id());
}

TEST_F(TextureLoading, TheEnvironmentIsThePrebakedPairWhenWholeElseTheFirstHdr) {
  // Captured lines read module|level|message, so the match covers the severity as well as the
  // text.
  const std::string warning =
      "render_toolkit::io::texture|warning|Ambiguous environment config: both EnvHDR and a prebaked EnvDiff/EnvSpec "
      "pair are present; using the prebaked pair and ignoring EnvHDR.";
  struct Case {
    const char* what;
    std::map<std::string, Texture> textures;
    bool hdr;
    const char* source;  // HDR source, or the diffuse map's file
    std::size_t warnings;
  };
  // A whole pair beats an HDR image and warns once. Half a pair gives way to the HDR image without
  // a warning. Of two HDR images the first by name wins: "b" is listed first, but the map puts "a"
  // ahead. Half a pair with no HDR image beside it is still used.
  const Case cases[] = {
      {"all three kinds",
       {{"d", file_texture("d.png", TextureType::EnvDiff)},
        {"s", file_texture("s.png", TextureType::EnvSpec)},
        {"h", file_texture("h.hdr", TextureType::EnvHDR)}},
       false,
       "scene/d.png",
       1},
      {"diffuse and HDR",
       {{"d", file_texture("d.png", TextureType::EnvDiff)}, {"h", file_texture("h.hdr", TextureType::EnvHDR)}},
       true,
       "scene/h.hdr",
       0},
      {"two HDR images",
       {{"b", file_texture("b.hdr", TextureType::EnvHDR)}, {"a", file_texture("a.hdr", TextureType::EnvHDR)}},
       true,
       "scene/a.hdr",
       0},
      {"a diffuse map alone", {{"d", file_texture("d.png", TextureType::EnvDiff)}}, false, "scene/d.png", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new capture for each case keeps an earlier case's warning out of the count.
    tarven_log_testing::LogCapture log;
    const LoadedTextures loaded = load(c.textures);
    EXPECT_EQ(occurrences(log.text(), warning), c.warnings) << log.text();
    EXPECT_EQ(loaded.pending_env.has_value(), c.hdr);
    if (c.hdr) {
      EXPECT_EQ(path_of(loaded.pending_env->source), c.source);
    } else {
      ASSERT_TRUE(loaded.handles.contains("diff_env_map"));
      EXPECT_EQ(loaded.handles.at("diff_env_map").type, TextureType::EnvDiff);
      EXPECT_EQ(path_of(loaded.handles.at("diff_env_map").image), c.source);
    }
    // The other cases have no specular record, so spec_env_map is checked here alone.
    if (std::string(c.what) == "all three kinds") {
      EXPECT_EQ(loaded.handles.at("spec_env_map").type, TextureType::EnvSpec);
      EXPECT_EQ(path_of(loaded.handles.at("spec_env_map").image), "scene/s.png");
    }
    // Environment sources are never registered under their own names.
    for (const auto& [name, texture] : c.textures) EXPECT_FALSE(loaded.handles.contains(name)) << name;
  }
}

TEST_F(TextureLoading, DynamicTexturesGetAnAtlasOfOneTilePerInstanceWithinTheLimit) {
  struct Case {
    const char* what;
    std::uint32_t width, height, instances;
    bool per_instance;
    std::uint32_t cols, rows, tiles, image_width, image_height;
    bool fallback;
  };
  // Five tiles of 100 × 80 take 3 columns and 2 rows, an image of 300 × 160 with one cell unused.
  // A single instance needs no atlas. Four tiles of 10000 × 10 would make 2 × 2, or 20000 × 20,
  // which is over 16384, so one tile is shared by the instances.
  const Case cases[] = {
      {"five instances", 100, 80, 5, true, 3, 2, 5, 300, 160, false},
      {"one instance", 100, 80, 1, false, 1, 1, 1, 100, 80, false},
      {"too wide an atlas", 10000, 10, 4, true, 1, 1, 1, 10000, 10, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tarven_log_testing::LogCapture log;
    // The record asks for per-instance tiles in all three cases; c.per_instance is the outcome
    // expected, which is false for one instance and for the fallback.
    Texture t = dynamic_texture(c.width, c.height, true);
    t.color_space = visuals::ColorSpace::Linear;
    const LoadedTextures loaded = load({{"cam", t}}, c.instances);
    ASSERT_TRUE(loaded.dynamic_textures.contains("cam"));
    const DynamicTextureEntry& entry = loaded.dynamic_textures.at("cam");
    EXPECT_EQ(entry.per_instance, c.per_instance);
    EXPECT_EQ(entry.atlas_cols, c.cols);
    EXPECT_EQ(entry.atlas_rows, c.rows);
    // Counts the tiles in use, not the cells: 5 in the grid of 6.
    EXPECT_EQ(entry.instance_count, c.tiles);
    EXPECT_EQ(entry.width, c.width);
    EXPECT_EQ(entry.channels, 3u);
    EXPECT_FALSE(entry.srgb);
    EXPECT_EQ(loaded.handles.at("cam").image.id(), entry.image.id());
    const image::Image* written = image_of(entry.image);
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->width, c.image_width);
    EXPECT_EQ(written->height, c.image_height);
    EXPECT_EQ(written->format, render::TextureFormat::Rgba8Unorm);
    EXPECT_EQ(written->asset_usage, image::RenderAssetUsages::Both);
    // Four bytes a pixel although the record has three channels: 300 × 160 × 4 = 192,000 for the
    // first case.
    EXPECT_EQ(written->data.size(), std::size_t(c.image_width) * c.image_height * 4);
    // Compares found with expected, so the message must also be missing from the cases that fit.
    EXPECT_EQ(log.text().find("Atlas for 'cam' would be 20000x20, exceeding max 16384. Falling back to shared.") !=
                  std::string::npos,
              c.fallback)
        << log.text();
  }
}

TEST_F(TextureLoading, AZeroSizedDynamicTextureIsSkippedWithAWarning) {
  tarven_log_testing::LogCapture log;
  // One side of zero is enough for the refusal; the height here is 10.
  const LoadedTextures loaded = load({{"empty", dynamic_texture(0, 10, false)}});
  EXPECT_TRUE(loaded.handles.empty());
  EXPECT_TRUE(loaded.dynamic_textures.empty());
  EXPECT_NE(log.text().find("render_toolkit::io::texture|warning|Skipping Dynamic texture 'empty': width and height "
                            "must be non-zero"),
            std::string::npos)
      << log.text();
}

TEST_F(TextureLoading, ATextureNamedSkyboxAfterASkyIsSkipped) {
  const LoadedTextures loaded =
      load({{"a_sky", flat_texture(4, 24, TextureType::Skybox)}, {"skybox", flat_texture(4, 4)}});
  ASSERT_EQ(loaded.handles.size(), 1u);
  EXPECT_EQ(loaded.handles.at("skybox").type, TextureType::Skybox);
  const image::Image* cube = image_of(loaded.handles.at("skybox").image);
  ASSERT_NE(cube, nullptr);
  EXPECT_EQ(cube->layers, 6u);
  EXPECT_EQ(cube->width, 4u);
  EXPECT_EQ(cube->height, 4u);
  EXPECT_EQ(cube->view_dimension, render::TextureViewDimension::Cube);
  EXPECT_EQ(cube->format, render::TextureFormat::Rgba8UnormSrgb);
  EXPECT_EQ(cube->asset_usage, image::RenderAssetUsages::RenderWorld);
  // Layer 2 (+Y) of a flat sky is rgb2.
  const unsigned char up[4] = {0, 0, 255, 255};
  // A face is 4 × 4 pixels of 4 bytes, 64 in all, so layer 2 starts at byte 128.
  EXPECT_EQ(std::memcmp(cube->data.data() + 2 * 4 * 4 * 4, up, 4), 0);
}

TEST_F(TextureLoading, GeneratedTexturesAreCompressedOnlyFromSixteenPixelsASide) {
  struct Case {
    float width, height;
    bool compress, mips;
    render::TextureFormat format;
    std::uint32_t levels;
  };
  // With a side of 15 the compress flag has no effect, even though the other side is 64; 16 is the
  // first size that is compressed. The last case has levels of 16, 8, 4, 2 and 1.
  const Case cases[] = {
      {15, 64, true, false, render::TextureFormat::Rgba8UnormSrgb, 1},
      {15, 64, true, true, render::TextureFormat::Rgba8UnormSrgb, 7},  // box chain to 1 × 1 on the longer side
      {16, 16, true, false, render::TextureFormat::Bc3RgbaUnormSrgb, 1},
      {16, 16, false, true, render::TextureFormat::Rgba8UnormSrgb, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " compress " << c.compress << " mips " << c.mips);
    Texture t = flat_texture(c.width, c.height);
    t.compress = c.compress;
    t.gen_mipmaps = c.mips;
    t.color_space = visuals::ColorSpace::Linear;  // generated textures are sRGB all the same
    const LoadedTextures loaded = load({{"tile", t}});
    const image::Image* stored = image_of(loaded.handles.at("tile").image);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->format, c.format);
    EXPECT_EQ(stored->mip_level_count, c.levels);
    EXPECT_EQ(stored->asset_usage, image::RenderAssetUsages::RenderWorld);
    // Generated textures repeat without anisotropic filtering, while the 2D files tested further
    // down get a clamp of 8.
    EXPECT_EQ(stored->sampler.anisotropy_clamp, 1u);
    EXPECT_EQ(stored->sampler.address_mode_u, render::AddressMode::Repeat);
  }
}

TEST_F(TextureLoading, GeneratedTexturesBeyondTheirLimitsAreSkippedWithTheirTexts) {
  struct Case {
    const char* what;
    Texture texture;
    const char* log;
  };
  // A checker needs at least 2 pixels a side, where a flat texture gets by with 1, so a width of 1
  // is refused for this kind.
  Texture checker;
  visuals::BuildinAttr thin;
  thin.width = 1;
  thin.height = 5;
  checker.source = visuals::TextureChecker{thin};
  Texture gradient_env = flat_texture(4, 4, TextureType::EnvSpec);
  // Takes over the flat texture's attributes, so the source kind is the one thing that changes.
  gradient_env.source = visuals::TextureGradient{std::get<visuals::TextureFlat>(gradient_env.source).value};
  // A sky must be six times as high as wide: for width 4 that is 24, so 20 fails. A 0 × 0 sky
  // meets the ratio, as 6 × 0 = 0, and has to be refused all the same. The flat probe gets the
  // same text as the gradient environment. 1e9 is exact as a float, which is why the message shows
  // 1000000000.
  const Case cases[] = {
      {"a gradient environment", gradient_env, "error|Do not support Gradient env map"},
      {"a flat probe", flat_texture(4, 4, TextureType::Probe), "error|Do not support Gradient env map"},
      {"a sky not six faces high", flat_texture(4, 20, TextureType::Skybox),
       "error|Failed to reinterpret skybox image as array texture for cubemap"},
      {"a sky of width 0", flat_texture(0, 0, TextureType::Skybox),
       "error|Failed to reinterpret skybox image as array texture for cubemap"},
      {"a checker one pixel wide", checker,
       "error|Skipping generated texture 't' of 1x5: each side must be 2 to 16384"},
      {"an empty flat texture", flat_texture(0, 3),
       "warning|Skipping generated texture 't': width and height must be non-zero"},
      {"a flat texture too large", flat_texture(1e9f, 2),
       "error|Skipping generated texture 't' of 1000000000x2: each side must "
       "be 1 to 16384"},
      {"a dynamic texture too large", dynamic_texture(20000, 2, false),
       "error|Skipping Dynamic texture 't': 20000x2 exceeds max 16384"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tarven_log_testing::LogCapture log;
    // The messages quote the record's name, so each case uses "t".
    const LoadedTextures loaded = load({{"t", c.texture}});
    EXPECT_TRUE(loaded.handles.empty());
    EXPECT_NE(log.text().find(std::string("render_toolkit::io::texture|") + c.log), std::string::npos) << log.text();
  }
}

TEST_F(TextureLoading, FilesLoadByTypeFromTheScenesFolderWithTheirSettings) {
  // The files have to exist before load, which starts reading them. Two lie in the scene's folder
  // and the probe lies beside it, to be reached with "..".
  folder.write("scene/tex/brick.png", solid_png(16, 16, 10, 20, 30));
  folder.write("scene/tex/linear.png", solid_png(16, 16, 10, 20, 30));
  folder.write("probe.png", solid_png(4, 4, 10, 20, 30));
  // The "." segment must vanish from the resolved path, just as "../probe.png" must climb from
  // scene/ to the root.
  Texture brick = file_texture("tex/./brick.png", TextureType::D2);
  brick.compress = true;
  const LoadedTextures loaded =
      load({{"brick", brick},
            {"linear", file_texture("tex/linear.png", TextureType::D2, visuals::ColorSpace::Linear)},
            {"probe", file_texture("../probe.png", TextureType::Probe)}});
  EXPECT_EQ(path_of(loaded.handles.at("brick").image), "scene/tex/brick.png");
  EXPECT_EQ(path_of(loaded.handles.at("probe").image), "probe.png");
  EXPECT_EQ(loaded.handles.at("probe").type, TextureType::Probe);
  struct Case {
    const char* name;
    render::TextureFormat format;
    std::uint16_t anisotropy;
  };
  // Brick asks for compression and becomes BC3; linear keeps plain RGBA8 without the sRGB
  // conversion. Both get the 2D clamp of 8, the probe stays at 1.
  for (const Case& c :
       {Case{"brick", render::TextureFormat::Bc3RgbaUnormSrgb, 8}, Case{"linear", render::TextureFormat::Rgba8Unorm, 8},
        Case{"probe", render::TextureFormat::Rgba8UnormSrgb, 1}}) {
    SCOPED_TRACE(c.name);
    const asset::Handle<image::Image>& handle = loaded.handles.at(c.name).image;
    // The second settle runs just on failure, to fetch the error text for the message.
    ASSERT_TRUE(settle(app, handle).is_loaded()) << settle(app, handle).error;
    EXPECT_EQ(image_of(handle)->format, c.format);
    // A probe has no settings: the app's default sampler.
    EXPECT_EQ(image_of(handle)->sampler.anisotropy_clamp, c.anisotropy);
  }
  EXPECT_EQ(image_of(loaded.handles.at("probe").image)->sampler.label, "the default");
}

TEST_F(TextureLoading, AKtx2FileIsLoadedWithoutSettingsAsASkyAndRefusesThemAsA2dTexture) {
  const unsigned char colours[6][4] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
                                       {255, 255, 0, 255}, {255, 0, 255, 255}, {0, 255, 255, 255}};
  write_ktx2_cube(folder.path() / "scene" / "cube.ktx2", colours);
  tarven_log_testing::LogCapture log;
  // The same file is requested twice. As a sky it goes in without settings; as a 2D texture it
  // comes with settings meant for another loader than the one that takes .ktx2.
  const LoadedTextures loaded = load(
      {{"sky", file_texture("cube.ktx2", TextureType::Skybox)}, {"tile", file_texture("cube.ktx2", TextureType::D2)}});
  // Logged by the time load returns, so no settling is needed before this check.
  EXPECT_NE(log.text().find("The settings transform of scene/cube.ktx2 changes "
                            "render_toolkit::io::texture::WrappedImageLoaderSettings, but its loader "
                            "app_framework::image::ImageLoader takes app_framework::image::ImageLoaderSettings: the "
                            "transform is skipped"),
            std::string::npos)
      << log.text();
  const asset::Handle<image::Image>& sky = loaded.handles.at("skybox").image;
  ASSERT_TRUE(settle(app, sky).is_loaded()) << settle(app, sky).error;
  EXPECT_EQ(image_of(sky)->layers, 6u);
  EXPECT_EQ(image_of(sky)->view_dimension, render::TextureViewDimension::Cube);
  // Skipping the transform does not drop the texture: its handle is registered all the same.
  EXPECT_TRUE(loaded.handles.contains("tile"));
}

}  // namespace
