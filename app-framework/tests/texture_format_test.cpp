/*
 * Checks the byte sizes of texture rows, mip levels and whole images, for formats stored texel by
 * texel and for block-compressed ones. Block formats round each side up to whole blocks, so even a
 * 1 by 1 level costs a full block.
 */
#include <gtest/gtest.h>

#include "app_framework/image/image.hpp"
#include "app_framework/render/texture_descriptor.hpp"
#include "tarven_utils/fault.hpp"

namespace {

using app_framework::image::Image;
using app_framework::render::TextureFormat;

TEST(TextureFormats, BlockCompressedFormatsStoreWholeFourByFourBlocksOfSixteenBytes) {
  struct Case {
    TextureFormat format;
    std::uint32_t width, height;
    std::uint64_t row_bytes, level_bytes;
  };
  // In Bc3, 5 by 3 texels round up to 2 by 1 blocks, 32 bytes for the row and the level, and 100
  // by 60 to 25 by 15 blocks, 400 and 6000 bytes. Rgba16Unorm has no rounding: 5 by 3 at 8 bytes a
  // texel is 40 and 120.
  const Case cases[] = {
      {TextureFormat::Bc3RgbaUnorm, 8, 4, 32, 32},      {TextureFormat::Bc3RgbaUnormSrgb, 5, 3, 32, 32},
      {TextureFormat::Bc3RgbaUnorm, 1, 1, 16, 16},      {TextureFormat::Bc3RgbaUnorm, 100, 60, 400, 6000},
      {TextureFormat::Rgba16Unorm, 5, 3, 40, 120},      {TextureFormat::Rgba8UnormSrgb, 5, 3, 20, 60},
      {TextureFormat::R16Uint, 64, 64, 128, 8192},       {TextureFormat::R16Uint, 3, 1, 6, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    EXPECT_EQ(app_framework::render::bytes_per_block_row(c.format, c.width), c.row_bytes);
    EXPECT_EQ(app_framework::render::level_bytes(c.format, c.width, c.height), c.level_bytes);
  }
  EXPECT_TRUE(app_framework::render::is_block_compressed(TextureFormat::Bc3RgbaUnormSrgb));
  EXPECT_FALSE(app_framework::render::is_block_compressed(TextureFormat::Rgba16Unorm));
  EXPECT_EQ(app_framework::render::bytes_per_texel(TextureFormat::Rgba16Unorm), 8u);
  EXPECT_THROW(app_framework::render::bytes_per_texel(TextureFormat::Bc3RgbaUnorm), tarven_utils::Fault);
}

TEST(TextureFormats, AnImageOfBlocksTakesOneBlockForEveryLevelBelowFourTexels) {
  Image image;
  image.width = 100;
  image.height = 60;
  image.mip_level_count = 7;  // 100×60, 50×30, 25×15, 12×7, 6×3, 3×1, 1×1
  image.format = TextureFormat::Bc3RgbaUnormSrgb;
  // Each term is blocks across times blocks down times 16: the 50 by 30 level rounds up to 13 by 8
  // blocks.
  EXPECT_EQ(image.byte_size(), 6000u + 13 * 8 * 16 + 7 * 4 * 16 + 3 * 2 * 16 + 2 * 16 + 16 + 16);
  image.width = image.height = 4;
  image.mip_level_count = 3;
  image.layers = 6;
  // Sides of 4, 2 and 1 take one block each, so a layer is 48 bytes and six layers are 288.
  EXPECT_EQ(image.byte_size(), 6u * 3 * 16);
  // A texel of a block format cannot be filled on its own.
  EXPECT_THROW(Image::filled(4, 4, TextureFormat::Bc3RgbaUnorm, std::vector<std::byte>(16)), tarven_utils::Fault);
}

}  // namespace
