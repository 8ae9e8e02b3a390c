/*
 * Converts scene descriptor materials with create_material and compares the resulting
 * StandardMaterial field by field. The fixture supplies a map of named textures, and make runs the
 * conversion against it and unpacks the result. Tables of cases cover the texture slots with their
 * warnings, the UV matrix and the alpha modes; the last test converts a whole map of materials at
 * once.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "app_framework/app/app.hpp"
#include "app_framework/asset/asset_plugin.hpp"
#include "app_framework/image/image_plugin.hpp"
#include "app_framework/pbr/standard_material.hpp"
#include "render_toolkit/io/material.hpp"
#include "tarven_log_testing/log_capture.hpp"

namespace render_toolkit::io::material {
namespace {

using namespace app_framework;
namespace vsd = velkora_scene_descriptor::visuals;
using pbr::StandardMaterial;
using Textures = std::map<std::string, texture::TextureHandle>;

/// Three 2-D textures "a", "b", "c" and a sky box "sky", each its own image.
class MaterialTest : public ::testing::Test {
protected:
  // The images have equal content, but adding one gives it an id of its own, and holds relies on
  // that to tell the textures apart. AssetPlugin has to be in place before the server can be
  // fetched.
  MaterialTest() {
    app.add_plugins(asset::AssetPlugin{}).add_plugins(image::ImagePlugin{});
    auto& server = app.world().resource<asset::AssetServer>();
    for (const char* name : {"a", "b", "c"}) textures[name] = {server.add(image::Image{}), vsd::TextureType::D2};
    textures["sky"] = {server.add(image::Image{}), vsd::TextureType::Skybox};
  }
  // Returns a copy, because the box that owns the converted material is gone once this function
  // returns. It expects the conversion to yield a StandardMaterial, since the downcast result is
  // dereferenced directly.
  StandardMaterial make(const vsd::Material& material) {
    auto box = create_material(material, textures);
    return *box->downcast<StandardMaterial>();
  }
  // An empty slot counts as not holding the texture. A name missing from the map throws from at()
  // instead of comparing as different.
  bool holds(const std::optional<asset::Handle<image::Image>>& slot, const char* name) {
    return slot && slot->id() == textures.at(name).image.id();
  }
  app::App app;
  Textures textures;
};

TEST_F(MaterialTest, ColoursAreReadAsSrgbAndScalarsCarryOver) {
  vsd::Material m;
  // Channels are decoded from sRGB to linear: 0.5 becomes ((0.5 + 0.055) / 1.055)^2.4, about
  // 0.21404, while 0 and 1 stay as they are.
  m.color.rgba = {1.0f, 0.5f, 0.0f, 1.0f};
  m.specular_color.rgba = {0.5f, 0.5f, 0.5f, 0.25f};
  // Unlike the two colours above, emissive is not decoded but only multiplied by the intensity:
  // 0.5 * 4 = 2, 0.25 * 4 = 1, and alpha 1 * 4 = 4.
  m.emissive.rgba = {0.5f, 0.25f, 0.0f, 1.0f};
  m.emissive_intensity = 4.0f;
  m.roughness = 0.3f;
  m.metallic = 0.7f;
  m.reflectance = 0.2f;
  // This one value feeds both the diffuse and the specular transmission, while thickness stays 0.
  m.transmisive = 0.4f;
  m.ior = 1.33f;
  m.depth_bias = 3;
  m.flip_tangent_v = true;
  const StandardMaterial out = make(m);
  EXPECT_NEAR(out.base_color.r, 1.0f, 1e-6f);
  EXPECT_NEAR(out.base_color.g, 0.21404f, 1e-5f);
  EXPECT_NEAR(out.base_color.b, 0.0f, 1e-6f);
  EXPECT_EQ(out.base_color.a, 1.0f);
  EXPECT_NEAR(out.specular_tint.r, 0.21404f, 1e-5f);
  EXPECT_EQ(out.specular_tint.a, 0.25f) << "alpha is not encoded";
  EXPECT_EQ(out.emissive, (render::LinearRgba{2.0f, 1.0f, 0.0f, 4.0f})) << "all four channels scale";
  EXPECT_EQ(out.perceptual_roughness, 0.3f);
  EXPECT_EQ(out.metallic, 0.7f);
  EXPECT_EQ(out.reflectance, 0.2f);
  EXPECT_EQ(out.diffuse_transmission, 0.4f);
  EXPECT_EQ(out.specular_transmission, 0.4f);
  EXPECT_EQ(out.thickness, 0.0f);
  EXPECT_EQ(out.ior, 1.33f);
  EXPECT_EQ(out.depth_bias, 3.0f);
  EXPECT_TRUE(out.flip_normal_map_y);
  EXPECT_FALSE(out.double_sided);
  EXPECT_EQ(out.cull_mode, pbr::Face::Back);
  // One flag drives two fields that belong together: a double-sided material must also stop
  // culling back faces, or its far side would never be drawn.
  m.both_side = true;
  EXPECT_TRUE(make(m).double_sided);
  EXPECT_EQ(make(m).cull_mode, std::nullopt);
}

TEST_F(MaterialTest, TexturesGoToTheirRolesSlots) {
  using R = vsd::MaterialRole;
  // A null name in a slot column means that the slot must stay empty, not that it goes unchecked.
  struct Case {
    const char* what;
    std::optional<std::string> texture_name;
    std::vector<vsd::Layer> layers;
    const char* base;
    const char* emissive;
    const char* orm;
    const char* normal;
    const char* log;  // expected in the log, or empty
  };
  // A texture_name shuts the layers out entirely: the first case ignores three layers, and the
  // last one leaves the base slot empty instead of falling back to layer "a" when the name is
  // unknown. Without it the layers are applied in order, so a later Rgba replaces an earlier Rgb
  // in the base slot. A layer that cannot be used is skipped with a warning and the others still
  // apply.
  const std::vector<Case> cases{
      {"the named texture alone", "a", {{"b", R::Rgb}, {"c", R::Normal}, {"b", R::Orm}}, "a", nullptr, nullptr, nullptr, ""},
      {"layers by role", std::nullopt, {{"a", R::Rgba}, {"b", R::Emissive}, {"c", R::Orm}, {"a", R::Normal}},
       "a", "b", "c", "a", ""},
      {"a later layer of a slot wins", std::nullopt, {{"a", R::Rgb}, {"b", R::Rgba}}, "b", nullptr, nullptr, nullptr, ""},
      {"a detail normal has no slot", std::nullopt, {{"a", R::DetailNormal}}, nullptr, nullptr, nullptr, nullptr, ""},
      {"a sky layer stays empty", std::nullopt, {{"sky", R::Rgb}, {"a", R::Normal}}, nullptr, nullptr, nullptr, "a",
       "render_toolkit::io::texture|warning|StandardMaterial do not support cubemap or skybox image: sky"},
      {"a missing name", std::nullopt, {{"a", R::Rgb}, {"nope", R::Rgb}}, "a", nullptr, nullptr, nullptr,
       "render_toolkit::io::texture|warning|Texture nope not found"},
      {"a missing main texture", "nope", {{"a", R::Rgb}}, nullptr, nullptr, nullptr, nullptr,
       "Texture nope not found"},
  };
  for (const Case& c : cases) {
    vsd::Material m;
    m.texture_name = c.texture_name;
    m.layers = c.layers;
    // Created anew for each case and before make, so it holds the output of that one conversion.
    tarven_log_testing::LogCapture log;
    const StandardMaterial out = make(m);
    const auto slot_is = [&](const std::optional<asset::Handle<image::Image>>& slot, const char* name) {
      return name ? holds(slot, name) : !slot.has_value();
    };
    EXPECT_TRUE(slot_is(out.base_color_texture, c.base)) << c.what;
    EXPECT_TRUE(slot_is(out.emissive_texture, c.emissive)) << c.what;
    EXPECT_TRUE(slot_is(out.metallic_roughness_texture, c.orm)) << c.what;
    EXPECT_TRUE(slot_is(out.normal_map_texture, c.normal)) << c.what;
    // Where no text is expected the log must be empty, so an unforeseen warning fails the case
    // too.
    if (*c.log) EXPECT_NE(log.text().find(c.log), std::string::npos) << c.what << ": " << log.text();
    else EXPECT_EQ(log.text(), "") << c.what;
  }
}

TEST_F(MaterialTest, TheUvTransformRepeatsOnlyWhenUniformAndFlipsVFromTheBottomLeft) {
  struct Case {
    bool uniform;
    vsd::TexcoordOrigin origin;
    Eigen::Matrix<float, 2, 3> expected;
  };
  // Eigen's comma initializer fills row by row: a, b, c give the new u and d, e, f the new v, with
  // c and f as the offsets.
  const auto matrix = [](float a, float b, float c, float d, float e, float f) {
    return (Eigen::Matrix<float, 2, 3>() << a, b, c, d, e, f).finished();
  };
  // The repeat (2, 3) takes effect only with tex_uniform, the translation in either case. A
  // bottom-left origin replaces v by 1 - v after that: 1 - (3v + 0.25) = -3v + 0.75. These numbers
  // have exact float values, so the matrices can be compared with EXPECT_EQ.
  for (const Case& c : std::vector<Case>{{false, vsd::TexcoordOrigin::TopLeft, matrix(1, 0, 0.25f, 0, 1, 0.25f)},
                                         {true, vsd::TexcoordOrigin::TopLeft, matrix(2, 0, 0.25f, 0, 3, 0.25f)},
                                         {false, vsd::TexcoordOrigin::BottomLeft, matrix(1, 0, 0.25f, 0, -1, 0.75f)},
                                         {true, vsd::TexcoordOrigin::BottomLeft, matrix(2, 0, 0.25f, 0, -3, 0.75f)}}) {
    vsd::Material m;
    m.tex_repeat = {2.0f, 3.0f};
    m.tex_translation = {0.25f, 0.25f};
    m.tex_uniform = c.uniform;
    m.tex_origin = c.origin;
    EXPECT_EQ(make(m).uv_transform, c.expected) << "uniform " << c.uniform;
  }
}

TEST_F(MaterialTest, AlphaModesMapOneToOneMultiplyIsNotBlend) {
  for (const auto& [in, out] : std::vector<std::pair<vsd::AlphaMode, pbr::AlphaMode>>{
           {vsd::AlphaOpaque{}, pbr::AlphaMode::opaque()},
           {vsd::AlphaMask{0.4f}, pbr::AlphaMode::mask(0.4f)},
           {vsd::AlphaBlend{}, pbr::AlphaMode::blend()},
           {vsd::AlphaMultiply{}, pbr::AlphaMode::multiply()}}) {
    // Multiply has a row of its own because it must not be folded into blend, and the mask must
    // keep its threshold of 0.4.
    vsd::Material m;
    m.alpha_mode = in;
    EXPECT_EQ(make(m).alpha_mode, out);
  }
}

TEST_F(MaterialTest, CreateMaterialsKeysEveryMaterialByName) {
  vsd::Material red;
  // Channels of 0 and 1 are unchanged by the sRGB decoding, so the linear colours expected below
  // carry the same numbers.
  red.color.rgba = {1, 0, 0, 1};
  vsd::Material blue;
  blue.color.rgba = {0, 0, 1, 1};
  const auto made = create_materials({{"red", red}, {"blue", blue}}, textures);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made.at("red")->color_mut(), (render::LinearRgba{1, 0, 0, 1}));
  EXPECT_EQ(made.at("blue")->color_mut(), (render::LinearRgba{0, 0, 1, 1}));
}

}  // namespace
}  // namespace render_toolkit::io::material
