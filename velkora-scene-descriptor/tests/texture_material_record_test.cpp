// Colours, textures and materials: the checked colour constructor, reading from JSON,
// defaults, renaming and normal-map detection.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "read_support.hpp"
#include "velkora_scene_descriptor/visuals/color.hpp"
#include "velkora_scene_descriptor/visuals/material.hpp"
#include "velkora_scene_descriptor/visuals/skybox_layout_text.hpp"
#include "velkora_scene_descriptor/visuals/texture.hpp"

namespace {

using namespace velkora_scene_descriptor::visuals;
using read_support::expect_errors;
using read_support::read;
using velkora_scene_descriptor::tools::name::NameModifyKind;

TEST(ColorMake, AcceptsComponentsWithinZeroToOne) {
  const std::array<float, 4> accepted[] = {{0, 0, 0, 0}, {1, 1, 1, 1}, {-0.0f, 0, 0, 1}, {0.5f, 0.25f, 0, 1}};
  for (const auto& c : accepted) {
    auto color = Color::make(c[0], c[1], c[2], c[3]);
    ASSERT_TRUE(color);
    EXPECT_EQ(color->rgba, c);
  }
}

TEST(ColorMake, RefusesAnyComponentOutsideOrNaN) {
  const float above_one = std::nextafter(1.0f, 2.0f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    std::array<float, 4> rgba;
    const char* message;
  };
  const Case cases[] = {
      {{1.5f, 0, 0, 1}, "Color must be in the range 0.0..=1.0:[1.5, 0.0, 0.0, 1.0]"},
      {{above_one, 0, 0, 1}, "Color must be in the range 0.0..=1.0:[1.0000001, 0.0, 0.0, 1.0]"},
      {{0.5f, 0.5f, 0.5f, nan}, "Color must be in the range 0.0..=1.0:[0.5, 0.5, 0.5, NaN]"},
      {{0, -0.25f, 0, 1}, "Color must be in the range 0.0..=1.0:[0.0, -0.25, 0.0, 1.0]"},
  };
  for (const auto& c : cases) {
    auto color = Color::make(c.rgba[0], c.rgba[1], c.rgba[2], c.rgba[3]);
    ASSERT_FALSE(color);
    EXPECT_EQ(color.error().message(), c.message);
  }
}

TEST(ColorRecord, ReadsFourNumbersUnchecked) {
  EXPECT_EQ(read<Color>("[2.0, 0.0, 0.0, 1.0]"), (Color{{2, 0, 0, 1}}));
  expect_errors<Color>({
      {"[1.0, 0.5, 0.0]", "invalid length 3, expected an array of length 4 at line 1 column 15"},
      {"[1, 0, 0, 1, 1]", "trailing characters at line 1 column 14"},
  });
}

TEST(TextureDefaults, RecordsStartAsDocumented) {
  const Texture texture;
  EXPECT_FALSE(texture.name || texture.grid_size || texture.grid_layout);
  EXPECT_EQ(texture.source, TextureSource(TextureFlat{}));
  EXPECT_EQ(TextureSource{},
            TextureSource(TextureFlat{BuildinAttr{{0, 0, 0}, {0, 0, 0}, 0, 0, Mark::None_, {0, 0, 0}}}));
  EXPECT_EQ(texture.type_, TextureType::D2);
  EXPECT_EQ(texture.color_space, ColorSpace::Srgb);
  EXPECT_FALSE(texture.gen_mipmaps || texture.compress);
  EXPECT_EQ(DynamicTextureDesc{}, (DynamicTextureDesc{0, 0, 3, false}));
}

const char* FILE_TEXTURE =
    R"({"source": {"File": "a.png"}, "type_": "D2", "color_space": "Srgb", "gen_mipmaps": true})";

TEST(TextureRecord, Reads) {
  const Texture file{std::nullopt, TextureFile{"a.png"}, TextureType::D2, ColorSpace::Srgb, true,
                     false,        std::nullopt,         std::nullopt};
  EXPECT_EQ(read<Texture>(FILE_TEXTURE), file);
  EXPECT_EQ(read<Texture>(R"({"comment": [1, {"x": null}], "source": {"File": "a.png"}, "type_": "D2",
                              "color_space": "Srgb", "gen_mipmaps": true})"),
            file);
  EXPECT_EQ(read<Texture>(R"([null, {"File": "a.png"}, "D2", "Srgb", true, false, null, null])"), file);

  const auto sky = read<Texture>(R"({"name": "sky", "source": {"File": "../sky box.png"}, "type_": "Skybox",
      "color_space": {"Linear": null}, "gen_mipmaps": false, "compress": true, "grid_size": [4, 3],
      "grid_layout": ["Right", "Left", "Up", "Down", "Front", "Back", "Ignore", {"Unsupported": null}]})");
  EXPECT_EQ(sky.name, "sky");
  EXPECT_EQ(sky.source, TextureSource(TextureFile{"../sky box.png"}));
  EXPECT_EQ(sky.type_, TextureType::Skybox);
  EXPECT_EQ(sky.color_space, ColorSpace::Linear);
  EXPECT_TRUE(sky.compress);
  EXPECT_EQ(sky.grid_size, (std::array<std::uint32_t, 2>{4, 3}));
  EXPECT_EQ(sky.grid_layout, (std::vector<SkyboxLayout>{SkyboxLayout::Right, SkyboxLayout::Left, SkyboxLayout::Up,
                                                        SkyboxLayout::Down, SkyboxLayout::Front, SkyboxLayout::Back,
                                                        SkyboxLayout::Ignore, SkyboxLayout::Unsupported}));
  const auto empty_layout = read<Texture>(R"([null, {"File": "a"}, "EnvHDR", "Srgb", false, false, null, []])");
  EXPECT_EQ(empty_layout.grid_layout, std::vector<SkyboxLayout>{});
}

TEST(TextureRecord, ReadsEverySource) {
  const BuildinAttr checker{{1, 1, 1}, {0, 0, 0}, 512, 512, Mark::Cross, {1, 0, 0}};
  struct Case {
    const char* source;
    TextureSource expected;
  };
  const Case cases[] = {
      {R"({"Checker": {"rgb1": [1, 1, 1], "rgb2": [0, 0, 0], "width": 512, "height": 512, "mark": "Cross",
                       "markrgb": [1, 0, 0]}})",
       TextureChecker{checker}},
      {R"({"Gradient": [[1, 1, 1], [0, 0, 0], 512, 512, {"Cross": null}, [1, 0, 0]]})", TextureGradient{checker}},
      {R"({"Flat": [[0, 0, 0], [0, 0, 0], 0.5, 1.5, "None_", [0, 0, 0]]})",
       TextureFlat{{{0, 0, 0}, {0, 0, 0}, 0.5f, 1.5f, Mark::None_, {0, 0, 0}}}},
      {R"({"Dynamic": {"width": 64, "height": 32}})", TextureDynamic{{64, 32, 3, false}}},
      {R"({"Dynamic": [64, 32]})", TextureDynamic{{64, 32, 3, false}}},
      {R"({"Dynamic": [640, 480, 4, true]})", TextureDynamic{{640, 480, 4, true}}},
  };
  for (const auto& c : cases) {
    const std::string doc =
        std::string(R"({"type_": "D2", "color_space": "Srgb", "gen_mipmaps": false, "source": )") + c.source + "}";
    EXPECT_EQ(read<Texture>(doc).source, c.expected) << doc;
  }
}

TEST(TextureRecord, Errors) {
  expect_errors<Texture>({
      {R"({"color_space": "Srgb", "gen_mipmaps": true})", "missing field `source` at line 1 column 44"},
      {R"({"source": {"File": "a.png"}, "type_": "D2", "color_space": "Srgb"})",
       "missing field `gen_mipmaps` at line 1 column 67"},
      {R"([null, {"File": "a.png"}, "D2", "Srgb", true])",
       "invalid length 6, expected struct Texture with 8 elements at line 1 column 45"},
      {R"([null, {"File": "a.png"}, "D2", "Srgb", true, false, null])",
       "invalid length 7, expected struct Texture with 8 elements at line 1 column 58"},
      {R"({"source": "File"})", "invalid type: unit variant, expected newtype variant at line 1 column 18"},
      {R"({"source": {"Image": "a.png"}})",
       "unknown variant `Image`, expected one of `File`, `Gradient`, `Checker`, `Flat`, `Dynamic` at line 1 "
       "column 19"},
      {R"({"type_": "2D"})",
       "unknown variant `2D`, expected one of `D2`, `Skybox`, `EnvHDR`, `EnvDiff`, `EnvSpec`, `Probe` at line 1 "
       "column 14"},
      {R"({"type_": "EnvHdr"})",
       "unknown variant `EnvHdr`, expected one of `D2`, `Skybox`, `EnvHDR`, `EnvDiff`, `EnvSpec`, `Probe` at line 1 "
       "column 18"},
      {R"({"grid_size": [4]})", "invalid length 1, expected an array of length 2 at line 1 column 17"},
      {R"({"grid_size": [4, -3]})", "invalid value: integer `-3`, expected u32 at line 1 column 21"},
      {R"({"grid_layout": ["right"]})",
       "unknown variant `right`, expected one of `Right`, `Left`, `Up`, `Down`, `Front`, `Back`, `Ignore`, "
       "`Unsupported` at line 1 column 24"},
      {R"({"source": {"Checker": {"rgb1": [1, 1, 1], "rgb2": [0, 0, 0], "width": 1, "height": 1, "mark": "None_"}}})",
       "missing field `markrgb` at line 1 column 103"},
      {R"({"source": {"Checker": {"rgb1": [1, 1, 1], "mark": "None"}}})",
       "unknown variant `None`, expected one of `None_`, `Edge`, `Cross`, `Random` at line 1 column 57"},
      {R"({"source": {"Flat": [[0, 0, 0], [0, 0, 0], 1, 1, "Edge"]}})",
       "invalid length 5, expected struct BuildinAttr with 6 elements at line 1 column 56"},
      {R"({"source": {"Dynamic": {"width": 64}}})", "missing field `height` at line 1 column 36"},
      {R"({"source": {"Dynamic": [640]}})",
       "invalid length 1, expected struct DynamicTextureDesc with 4 elements at line 1 column 28"},
      {R"({"source": {"Dynamic": {"channels": 256}}})",
       "invalid value: integer `256`, expected u8 at line 1 column 40"},
      {R"({"source": {"Dynamic": {"width": 64.0}}})",
       "invalid type: floating point `64.0`, expected u32 at line 1 column 38"},
  });
}

TEST(SkyboxLayoutText, WritesAndReadsBareIdentifiers) {
  EXPECT_EQ(skybox_layout_identifier(SkyboxLayout::Front), "Front");
  EXPECT_EQ(skybox_layout_identifier(SkyboxLayout::Back), "Back");
  EXPECT_EQ(skybox_layout_identifier(SkyboxLayout::Unsupported), "Unsupported");
  for (int i = 0; i < 8; ++i) {
    const auto layout = static_cast<SkyboxLayout>(i);
    EXPECT_EQ(skybox_layout_from_identifier(skybox_layout_identifier(layout)), layout);
  }
  const auto lower = skybox_layout_from_identifier("front");
  ASSERT_FALSE(lower);
  EXPECT_EQ(lower.error().message(),
            "unknown variant `front`, expected one of `Right`, `Left`, `Up`, `Down`, `Front`, `Back`, `Ignore`, "
            "`Unsupported`");
}

TEST(TextureRename, OnlyTheNameChanges) {
  Texture texture = read<Texture>(FILE_TEXTURE);
  texture.modify_name_with_kind(NameModifyKind::Prefix, "a/", false);
  EXPECT_FALSE(texture.name);
  texture.name = "t";
  texture.modify_name_with_kind(NameModifyKind::Suffix, "_1", false);
  EXPECT_EQ(texture.name, "t_1");
  EXPECT_EQ(texture.source, TextureSource(TextureFile{"a.png"}));
}

TEST(TextureCopy, IsDeep) {
  Texture original = read<Texture>(R"({"source": {"File": "a.png"}, "type_": "Skybox", "color_space": "Srgb",
                                       "gen_mipmaps": false, "grid_layout": ["Up"]})");
  Texture copy = original;
  copy.grid_layout->push_back(SkyboxLayout::Down);
  std::get<TextureFile>(copy.source).value = "b.png";
  EXPECT_EQ(original.grid_layout, std::vector<SkyboxLayout>{SkyboxLayout::Up});
  EXPECT_EQ(original.source, TextureSource(TextureFile{"a.png"}));
}

void expect_default_material(const Material& m) {
  EXPECT_EQ(m.name, "");
  EXPECT_EQ(m.color, (Color{{0.5f, 0.5f, 0.5f, 1.0f}}));
  EXPECT_EQ(m.emissive, (Color{{0, 0, 0, 0}}));
  EXPECT_EQ(m.emissive_intensity, 1000.0f);
  EXPECT_EQ(m.specular_color, (Color{{1, 1, 1, 1}}));
  EXPECT_FALSE(m.texture_name);
  EXPECT_EQ(m.tex_repeat, (std::array<float, 2>{1, 1}));
  EXPECT_EQ(m.tex_translation, (std::array<float, 2>{0, 0}));
  EXPECT_FALSE(m.tex_uniform);
  EXPECT_EQ(m.tex_origin, TexcoordOrigin::TopLeft);
  EXPECT_EQ(m.reflectance, 0.0f);
  EXPECT_EQ(m.ior, 1.0f);
  EXPECT_EQ(m.transmisive, 0.0f);
  EXPECT_EQ(m.metallic, 0.5f);
  EXPECT_EQ(m.roughness, 0.5f);
  EXPECT_FALSE(m.flip_tangent_u || m.flip_tangent_v);
  EXPECT_TRUE(m.layers.empty());
  EXPECT_EQ(m.alpha_mode, AlphaMode(AlphaOpaque{}));
  EXPECT_EQ(m.detail_repeat, (std::array<float, 2>{1, 1}));
  EXPECT_EQ(m.detail_strength, 1.0f);
  EXPECT_FALSE(m.both_side);
  EXPECT_EQ(m.depth_bias, 0u);
  EXPECT_TRUE(m.cast_shadow);
}

TEST(MaterialRecord, AbsentKeysTakeTheDefaultMaterial) {
  expect_default_material(Material{});
  expect_default_material(read<Material>("{}"));
  expect_default_material(read<Material>("[]"));
  expect_default_material(read<Material>(R"({"transmissive": 0.5, "texture_name": null})"));

  Material steel;
  steel.name = "steel";
  steel.color = Color{{0.2f, 0.2f, 0.2f, 1.0f}};
  EXPECT_EQ(read<Material>(R"(["steel", [0.2, 0.2, 0.2, 1.0]])"), steel);
  Material metal;
  metal.name = "m";
  metal.metallic = 0.0f;
  EXPECT_EQ(read<Material>(R"({"name": "m", "metallic": 0})"), metal);
}

TEST(MaterialRecord, ReadsEveryField) {
  const auto m = read<Material>(R"({"name": "wood", "color": [1, 0, 0, 1], "emissive": [0, 1, 0, 1],
      "emissive_intensity": 2, "specular_color": [0, 0, 1, 1], "texture_name": "grain", "tex_repeat": [2, 3],
      "tex_translation": [0.5, 0.25], "tex_uniform": true, "tex_origin": {"BottomLeft": null}, "reflectance": 0.1,
      "ior": 1.5, "transmisive": 0.2, "metallic": 0.3, "roughness": 0.4, "flip_tangent_u": true,
      "flip_tangent_v": true, "layers": [{"role": "Normal", "texture_name": "n"}, [null, "Orm"]],
      "alpha_mode": {"Mask": 0.5}, "detail_repeat": [4, 4], "detail_strength": 0.5, "both_side": true,
      "depth_bias": 4294967295, "cast_shadow": false})");
  EXPECT_EQ(m.name, "wood");
  EXPECT_EQ(m.emissive_intensity, 2.0f);
  EXPECT_EQ(m.texture_name, "grain");
  EXPECT_EQ(m.tex_repeat, (std::array<float, 2>{2, 3}));
  EXPECT_EQ(m.tex_origin, TexcoordOrigin::BottomLeft);
  EXPECT_EQ(m.ior, 1.5f);
  EXPECT_EQ(m.layers, (std::vector<Layer>{{"n", MaterialRole::Normal}, {std::nullopt, MaterialRole::Orm}}));
  EXPECT_EQ(m.alpha_mode, AlphaMode(AlphaMask{0.5f}));
  EXPECT_EQ(m.depth_bias, 4294967295u);
  EXPECT_FALSE(m.cast_shadow);

  struct Case {
    const char* alpha_mode;
    AlphaMode expected;
  };
  const Case modes[] = {{R"("Blend")", AlphaBlend{}},
                        {R"({"Blend": null})", AlphaBlend{}},
                        {R"({"Opaque": null})", AlphaOpaque{}},
                        {R"("Multiply")", AlphaMultiply{}}};
  for (const auto& c : modes) {
    EXPECT_EQ(read<Material>(std::string(R"({"alpha_mode": )") + c.alpha_mode + "}").alpha_mode, c.expected);
  }
}

TEST(MaterialRecord, Errors) {
  expect_errors<Material>({
      {R"({"name": null})", "invalid type: null, expected a string at line 1 column 13"},
      {R"({"ior": 1, "ior": 2})", "duplicate field `ior` at line 1 column 17"},
      {R"({"both_side": true, "both_side": true})", "duplicate field `both_side` at line 1 column 32"},
      {R"({"color": [1, 0, 0]})", "invalid length 3, expected an array of length 4 at line 1 column 19"},
      {R"({"tex_repeat": [2]})", "invalid length 1, expected an array of length 2 at line 1 column 18"},
      {R"({"tex_repeat": [2, 2, 2]})", "trailing characters at line 1 column 23"},
      {R"({"depth_bias": -1})", "invalid value: integer `-1`, expected u32 at line 1 column 18"},
      {R"({"depth_bias": 1.5})", "invalid type: floating point `1.5`, expected u32 at line 1 column 19"},
      {R"({"alpha_mode": "Mask"})", "invalid type: unit variant, expected newtype variant at line 1 column 22"},
      {R"({"alpha_mode": "opaque"})",
       "unknown variant `opaque`, expected one of `Opaque`, `Mask`, `Blend`, `Multiply` at line 1 column 23"},
      {R"({"tex_origin": "Center"})",
       "unknown variant `Center`, expected `TopLeft` or `BottomLeft` at line 1 column 23"},
      {R"({"layers": [{"texture_name": "n"}]})", "missing field `role` at line 1 column 33"},
      {R"({"layers": [["n"]]})", "invalid length 1, expected struct Layer with 2 elements at line 1 column 17"},
      {R"({"layers": [{"role": "normal"}]})",
       "unknown variant `normal`, expected one of `Rgb`, `Normal`, `Orm`, `Emissive`, `Rgba`, `DetailNormal` at "
       "line 1 column 29"},
      {R"({"layers": [5]})", "invalid type: integer `5`, expected struct Layer at line 1 column 14"},
      {R"([)"
       R"("a", [0, 0, 0, 1], [0, 0, 0, 1], 1, [1, 1, 1, 1], null, [1, 1], [0, 0], false, "TopLeft", 0, 1, 0,
          0.5, 0.5, false, false, [], "Opaque", [1, 1], 1, false, 0, true, true])",
       "trailing characters at line 2 column 76"},
  });
}

TEST(MaterialRename, NameAndTextureReferencesFollow) {
  Material wood;
  wood.name = "wood";
  wood.texture_name = "wood_tex";
  wood.layers = {{std::nullopt, MaterialRole::Normal}, {"wood_n", MaterialRole::Normal}};
  wood.modify_name_with_kind(NameModifyKind::Prefix, "arm/", false);
  EXPECT_EQ(wood.name, "arm/wood");
  EXPECT_EQ(wood.texture_name, "arm/wood_tex");
  EXPECT_EQ(wood.layers,
            (std::vector<Layer>{{std::nullopt, MaterialRole::Normal}, {"arm/wood_n", MaterialRole::Normal}}));

  Material unnamed;
  unnamed.modify_name_with_kind(NameModifyKind::Suffix, "_1", true);
  EXPECT_EQ(unnamed.name, "_1");
  EXPECT_FALSE(unnamed.texture_name);
}

TEST(MaterialNormalMap, OnlyNormalRolesCount) {
  Material m;
  EXPECT_FALSE(m.use_normal_map());
  for (MaterialRole role : {MaterialRole::Rgb, MaterialRole::Orm, MaterialRole::Emissive, MaterialRole::Rgba}) {
    m.layers.push_back({std::nullopt, role});
  }
  EXPECT_FALSE(m.use_normal_map());
  for (MaterialRole role : {MaterialRole::Normal, MaterialRole::DetailNormal}) {
    Material with = m;
    with.layers.push_back({"n", role});
    EXPECT_TRUE(with.use_normal_map());
  }
}

TEST(MaterialCopy, IsDeep) {
  Material original;
  original.layers = {{"a", MaterialRole::Rgb}};
  Material copy = original;
  copy.layers[0].texture_name = "b";
  copy.layers.push_back({});
  EXPECT_EQ(original.layers, (std::vector<Layer>{{"a", MaterialRole::Rgb}}));
}

}  // namespace
