/*
 * Checks the conversion of textures and height fields into their scene descriptor forms. A texture
 * converts to an optional, empty with a logged warning when its kind is unsupported, while a
 * height field converts to a result that can hold an error. In both, the attributes that are
 * present select the source: a file, a built-in pattern or an inline elevation buffer. Texture
 * conversion also takes the compile options, which decide on compression.
 */
#include "mjcf2vsd/common/texture.hpp"

#include <gtest/gtest.h>

#include <tarven_log_testing/log_capture.hpp>

namespace {

using tarven_log_testing::LogCapture;

namespace model = mjcf_parser::model;
namespace visuals = velkora_scene_descriptor::visuals;
namespace hfield = velkora_scene_descriptor::hfield;
using mjcf2vsd::common::convert;
using mjcf2vsd::context::CompileOptions;

// The type is left unset on purpose: a texture without one counts as a cube texture.
TEST(TextureConvert, CubeTexturesAreSkippedWithAWarning) {
  LogCapture log;
  model::Texture texture;
  texture.name = "c";
  EXPECT_EQ(convert(texture, CompileOptions{}), std::nullopt);
  EXPECT_EQ(log.text(), "mjcf2vsd::common|warning|Cube texture is not supported yet\n");
}

TEST(TextureConvert, FileTextures) {
  model::Texture texture;
  texture.type_ = model::TextureType::D2;
  // No name is written, so it is derived from the file by dropping directory and extension:
  // "dir/wood.png" gives "wood". The source keeps the full path.
  texture.file = "dir/wood.png";
  CompileOptions options;
  const auto out = convert(texture, options);
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(out->name, "wood");
  EXPECT_EQ(out->source, visuals::TextureSource{visuals::TextureFile{"dir/wood.png"}});
  EXPECT_EQ(out->color_space, visuals::ColorSpace::Srgb);
  EXPECT_TRUE(out->gen_mipmaps);
  EXPECT_FALSE(out->compress);
  EXPECT_EQ(out->grid_layout, std::nullopt);
  texture.color_space = model::ColorSpace::Linear;
  // Compression comes from the compile options and not from the texture itself.
  options.compress = true;
  const auto linear = convert(texture, options);
  EXPECT_EQ(linear->color_space, visuals::ColorSpace::Linear);
  EXPECT_TRUE(linear->compress);
}

TEST(TextureConvert, BuiltinTextures) {
  model::Texture sky;
  sky.name = "sky";
  sky.type_ = model::TextureType::Skybox;
  sky.builtin = model::Builtin::Gradient;
  sky.width = 64;
  // A skybox ignores its written height. It stacks six square faces, so the expected height is 6 *
  // 64 = 384, not 10.
  sky.height = 10;
  sky.gridsize = std::array<std::uint32_t, 2>{3, 4};
  sky.gridlayout = ".U..LFRB.D..";
  const auto out = convert(sky, CompileOptions{});
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(out->type_, visuals::TextureType::Skybox);
  const visuals::BuildinAttr expected{{0.8f, 0.8f, 0.8f}, {0.5f, 0.5f, 0.5f}, 64.0f, 384.0f, visuals::Mark::None_,
                                     {1, 1, 1}};
  EXPECT_EQ(out->source, visuals::TextureSource{visuals::TextureGradient{expected}});
  EXPECT_EQ(out->grid_size, sky.gridsize);
  using L = visuals::SkyboxLayout;
  // One entry per character in reading order, twelve for the 3 by 4 grid, with a dot meaning that
  // the cell is ignored.
  EXPECT_EQ(out->grid_layout, (std::vector<L>{L::Ignore, L::Up, L::Ignore, L::Ignore, L::Left, L::Front, L::Right,
                                              L::Back, L::Ignore, L::Down, L::Ignore, L::Ignore}));

  model::Texture checker;
  checker.name = "grid";
  checker.type_ = model::TextureType::D2;
  checker.builtin = model::Builtin::Checker;
  checker.height = 10;
  checker.mark = model::BuiltInMark::Edge;
  const auto c = std::get<visuals::TextureChecker>(convert(checker, CompileOptions{})->source).value;
  // Outside the skybox case the height is taken as written, and the width that was never set comes
  // out as 0.
  EXPECT_EQ(c.height, 10.0f);
  EXPECT_EQ(c.width, 0.0f);
  EXPECT_EQ(c.mark, visuals::Mark::Edge);

  model::Texture dynamic;
  dynamic.name = "d";
  dynamic.type_ = model::TextureType::D2;
  dynamic.builtin = model::Builtin::Dynamic;
  // The fraction is cut off, not rounded: 2.9 becomes 2.
  dynamic.width = 2.9f;
  const auto d = std::get<visuals::TextureDynamic>(convert(dynamic, CompileOptions{})->source).value;
  EXPECT_EQ(d, (visuals::DynamicTextureDesc{2, 0, 3, false}));
}

TEST(TextureConvert, SkyboxLayoutCharacters) {
  using L = visuals::SkyboxLayout;
  // Layout letters are case-sensitive, so "r" is unsupported while "R" is Right. The two escaped
  // bytes are one UTF-8 character and must give one entry, so four bytes yield three entries.
  EXPECT_EQ(mjcf2vsd::common::convert_skybox_layout("r\xc3\xa9R"), (std::vector<L>{L::Unsupported, L::Unsupported, L::Right}));
  EXPECT_TRUE(mjcf2vsd::common::convert_skybox_layout("").empty());
}

// The order of rows is flipped but not the order within a row: {1, 2, 3} and {4, 5, 6} become {4,
// 5, 6} and {1, 2, 3}.
TEST(HFieldConvert, InlineRowsAreReversed) {
  model::HField field;
  field.name = "h";
  field.nrow = 2;
  field.ncol = 3;
  field.elevation = std::vector<float>{1, 2, 3, 4, 5, 6};
  // The first two values become the horizontal size and the third becomes the height scale.
  field.size = {10, 20, 3, 1};
  const auto out = convert(field);
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(out->size, (std::array<float, 2>{10, 20}));
  EXPECT_EQ(out->height_scale, 3.0f);
  const auto& buffer = std::get<hfield::HFieldBuffer>(out->source_type);
  EXPECT_EQ(buffer.hfield, (std::vector<float>{4, 5, 6, 1, 2, 3}));
  EXPECT_EQ(buffer.name, "h");

  // Without a row count the elevation cannot be split into rows. The result is an empty buffer and
  // not an error, even though the values are still there.
  field.nrow.reset();
  EXPECT_TRUE(std::get<hfield::HFieldBuffer>(convert(field)->source_type).hfield.empty());
}

TEST(HFieldConvert, FileAndMissingElevation) {
  model::HField field;
  // A file source needs no rows, columns or elevation; path and content type are passed through
  // unchanged.
  field.file = "terrain.png";
  field.content_type = "image/png";
  field.size = {1, 1, 1, 0};
  const auto out = convert(field);
  ASSERT_TRUE(out.has_value());
  const auto& path = std::get<hfield::HFieldPath>(out->source_type);
  EXPECT_EQ(path.path, "terrain.png");
  EXPECT_EQ(path.content_type, "image/png");

  // With neither a file nor an elevation there is nothing to build from, so this is an error that
  // carries the source position.
  model::HField bare;
  bare.name = "b";
  bare.info = "at line: 5";
  const auto failed = convert(bare);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message(), "Elevation must be written in .xml, if it's a non-file height field at line: 5");
}

}  // namespace
