/*
 * Puts small texture files in a temporary folder, loads them as a scene's textures and checks the
 * images that reach the GPU. A test writes its files first, then builds the app, starts the load
 * and updates the app until the render world holds the image. From there it compares descriptors
 * and views, or reads pixels back through the device. One table of face colours serves both for
 * making the cube maps and for judging the samples taken from them.
 */
#include <array>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../support/asset_app.hpp"
#include "../support/test_images.hpp"
#include "../support/texture_records.hpp"
#include "app_framework/render/gpu_image.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/transfer.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "render_toolkit/io/texture.hpp"
#include "app_framework_testing/cube_faces.hpp"
#include "app_framework_testing/render_app.hpp"

namespace render_toolkit_texture_upload_test {

using app_framework_testing::GpuTest;
using render_toolkit_test::add_texture_loading;
using render_toolkit_test::file_texture;
using render_toolkit_test::grid_png;
using render_toolkit_test::read_testdata;
using render_toolkit_test::solid_png;
using render_toolkit_test::TempFolder;
using render_toolkit_test::write_ktx2_cube;
using namespace app_framework::render;
using render_toolkit::io::texture::LoadedTextures;
using render_toolkit::io::texture::SkyboxLayout;
using render_toolkit::io::texture::Texture;
using render_toolkit::io::texture::TextureType;
namespace asset = app_framework::asset;
namespace visuals = velkora_scene_descriptor::visuals;
using app_framework::image::Image;
using app_framework::render::render_app;
using app_framework_testing::update_until;

namespace {

using Colours = std::array<std::array<float, 4>, 6>;

// Face colours of 0 and 255 only, which sRGB and linear formats sample alike.
constexpr unsigned char face_colours[6][4] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
                                              {255, 255, 0, 255}, {255, 0, 255, 255}, {0, 255, 255, 255}};

// The first index of `sampled` is the cube layer, in the same order as `face_colours`. Exact float
// comparison works because 0 / 255 and 255 / 255 are exactly 0 and 1. EXPECT lets the remaining
// faces be reported after a mismatch.
void expect_faces(const Colours& sampled) {
  for (int face = 0; face < 6; ++face)
    for (int channel = 0; channel < 4; ++channel)
      EXPECT_EQ(sampled[face][channel], face_colours[face][channel] / 255.0f)
          << "face " << face << " channel " << channel;
}

}  // namespace

class TextureUpload : public GpuTest {
protected:
  app_framework::app::App& make_loading_app() {
    auto& app = make_app();
    add_texture_loading(app, folder.path());
    return app;
  }
  // File names are resolved against the `scene` folder: `sky.ktx2` here is the file written as
  // `scene/sky.ktx2`. The keys of `textures` need not be the keys of the handles that come back; a
  // Skybox entry named `sky` is found under `skybox`.
  LoadedTextures load(app_framework::app::App& app, const std::map<std::string, Texture>& textures) {
    return render_toolkit::io::texture::load_textures(textures, app.world().resource<asset::AssetServer>(),
                                                      asset::AssetPath{"", "scene", std::nullopt}, 1);
  }
  /// The GPU image of `handle`, once it is made.
  const GpuImage* gpu_image(app_framework::app::App& app, const asset::Handle<Image>& handle) {
    // Looked up anew on each call, since the entry appears in the render world while the app
    // updates.
    const auto find = [&] { return render_app(app).world().resource<RenderAssets<GpuImage>>().get(handle.id()); };
    // EXPECT rather than ASSERT, because a fatal googletest assertion returns without a value and
    // cannot stand in a function that returns one. If the image does not appear the result is
    // null, so callers check it before use.
    EXPECT_TRUE(update_until(app, [&] {
      // The pause gives work on other threads time to go on between updates.
      if (!find()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return find() != nullptr;
    }));
    return find();
  }

  TempFolder folder{"tarven-texture-upload"};
};

// Here the file already holds six layers and no grid is set. The view is checked besides the
// texture, because a view of fewer layers would not show the whole cube.
TEST_F(TextureUpload, AKtx2CubeFileLoadsAsTheSkyboxOfSixFaces) {
  write_ktx2_cube(folder.path() / "scene" / "sky.ktx2", face_colours);
  auto& app = make_loading_app();
  const LoadedTextures loaded = load(app, {{"sky", file_texture("sky.ktx2", TextureType::Skybox)}});
  const GpuImage* cube = gpu_image(app, loaded.handles.at("skybox").image);
  ASSERT_NE(cube, nullptr);
  EXPECT_EQ(cube->texture->layers(), 6u);
  EXPECT_EQ(cube->view->layer_count(), 6u);
  expect_faces(app_framework_testing::sample_cube_faces(device_of(app), *cube));
}

// The colours are placed by `face_of_cell` and cut out by `grid_layout`, two tables that must
// agree. Cell (1, 2) gets colour 0, and its index in the row-by-row layout is 1 * 4 + 2 = 6, which
// is Right, layer 0. Grey is no face colour, so a face cut from an unused cell shows up as a
// mismatch.
TEST_F(TextureUpload, ASkyGridLoadedThroughTheAssetServerSamplesEachCellsColourAtItsFaceCentre) {
  // A 3 × 4 cross: the faces' cells get the face colours, the unused cells grey.
  const std::map<std::pair<int, int>, int> face_of_cell = {{{1, 2}, 0}, {{1, 0}, 1}, {{0, 1}, 2},
                                                           {{2, 1}, 3}, {{1, 1}, 4}, {{1, 3}, 5}};
  folder.write("scene/sky.png", grid_png(3, 4, 16, [&](int r, int c) {
                 const auto face = face_of_cell.find({r, c});
                 // Both returns spell out the array type, because a lambda without a declared
                 // return type must deduce the same type from each return.
                 if (face == face_of_cell.end()) return std::array<unsigned char, 3>{128, 128, 128};
                 const unsigned char* colour = face_colours[face->second];
                 return std::array<unsigned char, 3>{colour[0], colour[1], colour[2]};
               }));
  using L = SkyboxLayout;
  Texture sky = file_texture("sky.png", TextureType::Skybox);
  // Rows come first, then columns.
  sky.grid_size = std::array<std::uint32_t, 2>{3, 4};
  sky.grid_layout = std::vector<L>{L::Ignore, L::Up,   L::Ignore, L::Ignore, L::Left,   L::Front,
                                   L::Right,  L::Back, L::Ignore, L::Down,   L::Ignore, L::Ignore};
  auto& app = make_loading_app();
  const LoadedTextures loaded = load(app, {{"sky", sky}});
  const GpuImage* cube = gpu_image(app, loaded.handles.at("skybox").image);
  ASSERT_NE(cube, nullptr);
  // A face is as wide as one 16-pixel cell, not as the whole row of four.
  EXPECT_EQ(cube->texture->width(), 16u);
  EXPECT_EQ(cube->texture->layers(), 6u);
  EXPECT_EQ(cube->texture->mips(), 1u);
  EXPECT_EQ(cube->texture->descriptor().format, TextureFormat::Rgba8UnormSrgb);
  expect_faces(app_framework_testing::sample_cube_faces(device_of(app), *cube));
}

// The same file is loaded under two names that differ in colour space. The bytes read back must be
// equal for both: the format changes how a shader interprets a texel, not what is stored.
TEST_F(TextureUpload, TheColourSpacePicksAnSrgbOrALinearTexture) {
  folder.write("scene/a.png", solid_png(4, 4, 10, 20, 30));
  auto& app = make_loading_app();
  const LoadedTextures loaded =
      load(app, {{"srgb", file_texture("a.png", TextureType::D2)},
                 {"linear", file_texture("a.png", TextureType::D2, visuals::ColorSpace::Linear)}});
  for (const auto& [name, format] :
       {std::pair{"srgb", TextureFormat::Rgba8UnormSrgb}, std::pair{"linear", TextureFormat::Rgba8Unorm}}) {
    SCOPED_TRACE(name);
    const GpuImage* image = gpu_image(app, loaded.handles.at(name).image);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->texture->descriptor().format, format);
    const std::vector<std::byte> texels = read_texture(device_of(app), image->texture);
    // The file gives three channels; the fourth byte is the opaque alpha added on the way.
    const unsigned char first[4] = {10, 20, 30, 255};
    // The memcmp below reads four bytes, so a shorter readback has to stop the test here.
    ASSERT_GE(texels.size(), 4u);
    EXPECT_EQ(std::memcmp(texels.data(), first, 4), 0);
  }
}

// One EnvHDR entry gives two target cubes under names of their own and keeps its source picture in
// `pending_env`. StorageBinding is what lets a shader write the targets. The usage is compared
// whole, so an extra flag fails as well as a missing one.
TEST_F(TextureUpload, TheHdrEnvironmentsTargetsAreCubesTheGpuCanWrite) {
  folder.write("scene/env.hdr", read_testdata("app-framework/images/values.hdr"));
  auto& app = make_loading_app();
  const LoadedTextures loaded = load(app, {{"env", file_texture("env.hdr", TextureType::EnvHDR)}});
  struct Case {
    const char* name;
    std::uint32_t side, mips;
  };
  // The five levels of the 256-pixel cube are 256, 128, 64, 32 and 16 pixels a side.
  for (const Case& c : {Case{"diff_env_map", 16, 1}, Case{"spec_env_map", 256, 5}}) {
    SCOPED_TRACE(c.name);
    const GpuImage* target = gpu_image(app, loaded.handles.at(c.name).image);
    ASSERT_NE(target, nullptr);
    const TextureDescriptor& d = target->texture->descriptor();
    // The parentheses keep the macro from splitting its argument at the commas inside the braces.
    // The third number is the layer count.
    EXPECT_EQ(d.size, (Extent3d{c.side, c.side, 6}));
    EXPECT_EQ(d.mip_level_count, c.mips);
    EXPECT_EQ(d.format, TextureFormat::Rgba16Float);
    EXPECT_EQ(d.usage, TextureUsage::CopyDst | TextureUsage::TextureBinding | TextureUsage::StorageBinding);
    EXPECT_EQ(target->view->layer_count(), 6u);
    EXPECT_EQ(target->view->mip_count(), c.mips);
  }
  const GpuImage* source = gpu_image(app, loaded.pending_env->source);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->texture->descriptor().format, TextureFormat::Rgba32Float);
}

}  // namespace render_toolkit_texture_upload_test
