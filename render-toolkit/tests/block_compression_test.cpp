/*
 * Checks the BC3 texture encoders, the image builder on top of them and the sampler settings.
 * Generated pixels go through the functions under test, and the bytes are compared with libsquish
 * called directly or decoded again and compared with the source. Sizes, formats and mip counts are
 * checked against values worked out by hand. The tests share just the two helpers pattern and
 * squish_bc3 and can run in any order.
 */
#include <cstring>
#include <vector>

#include <gtest/gtest.h>
#include <squish.h>

#include "render_toolkit/io/block_compression.hpp"
#include "render_toolkit/io/texture_sampler.hpp"
#include "tarven_utils/fault.hpp"

namespace {

using namespace render_toolkit::io::texture;
using app_framework::image::RenderAssetUsages;
using app_framework::render::Extent3d;
using app_framework::render::TextureFormat;

/// w × h RGBA8 pixels of a smooth pattern with a varying alpha.
std::vector<std::byte> pattern(std::uint32_t w, std::uint32_t h) {
  // Four bytes a pixel, rows tightly packed; the size_t factor keeps the product out of 32-bit
  // arithmetic.
  std::vector<std::byte> pixels(std::size_t{w} * h * 4);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      std::byte* p = pixels.data() + (std::size_t{y} * w + x) * 4;
      // Red runs from 0 to 255 across the width: at width 5 the columns hold 0, 63, 127, 191 and
      // 255. The max avoids a division by zero for an image one pixel wide.
      p[0] = std::byte{static_cast<std::uint8_t>(x * 255 / std::max(w - 1, 1u))};
      p[1] = std::byte{static_cast<std::uint8_t>(y * 255 / std::max(h - 1, 1u))};
      p[2] = std::byte{static_cast<std::uint8_t>((x * 7 + y * 3) % 256)};
      // Alpha stays between 128 and 255, so no source pixel can be mistaken for transparent
      // padding.
      p[3] = std::byte{static_cast<std::uint8_t>(255 - (x + y) % 128)};
    }
  return pixels;
}

/// libsquish's own encoding of W4 × H4 pixels with the settings the textures use.
std::vector<std::byte> squish_bc3(const std::vector<std::byte>& pixels, int w4, int h4) {
  // A BC3 block is 16 bytes for 4 × 4 pixels. Both sides must already be multiples of 4, as the
  // divisions would drop a remainder.
  std::vector<std::byte> blocks(static_cast<std::size_t>(w4 / 4) * (h4 / 4) * 16);
  // The flags and these channel weights steer libsquish's choice of endpoints, so the byte
  // comparisons hold only while the encoder under test uses the same ones.
  float metric[3] = {0.2126f, 0.7152f, 0.0722f};
  squish::CompressImage(reinterpret_cast<const squish::u8*>(pixels.data()), w4, h4, blocks.data(),
                        squish::kDxt5 | squish::kColourClusterFit, metric);
  return blocks;
}

TEST(Bc3Compression, ASideThatIsNoMultipleOfFourIsPaddedWithTransparentBlack) {
  const std::vector<std::byte> pixels = pattern(5, 3);
  const CompressedTexture texture = compress_rgba8_to_gpu(pixels, 5, 3, true);
  EXPECT_EQ(texture.size, (Extent3d{8, 4, 1}));
  EXPECT_EQ(texture.format, TextureFormat::Bc3RgbaUnormSrgb);
  EXPECT_EQ(texture.mip_count, 1u);
  // 8 × 4 pixels make two blocks of 16 bytes.
  ASSERT_EQ(texture.data.size(), 32u);
  std::vector<std::byte> padded(8 * 4 * 4, std::byte{0});
  // Source rows are 20 bytes and padded rows 32, so the copy goes row by row. Columns 5 to 7 and
  // the fourth row stay zero.
  for (int y = 0; y < 3; ++y) std::memcpy(padded.data() + y * 8 * 4, pixels.data() + y * 5 * 4, 5 * 4);
  EXPECT_EQ(texture.data, squish_bc3(padded, 8, 4));
  // Opaque white beside the padding decodes exactly: white pixels, transparent black padding.
  const std::vector<std::byte> white(5 * 3 * 4, std::byte{255});
  const CompressedTexture blocks = compress_rgba8_to_gpu(white, 5, 3, false);
  std::vector<std::uint8_t> decoded(8 * 4 * 4);
  // Both blocks hold nothing but opaque white and transparent black, which BC3 endpoints represent
  // exactly, so the comparison below needs no tolerance.
  squish::DecompressImage(decoded.data(), 8, 4, blocks.data.data(), squish::kDxt5);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x)
      for (int c = 0; c < 4; ++c)
        EXPECT_EQ(decoded[(y * 8 + x) * 4 + c], x < 5 && y < 3 ? 255 : 0) << x << ", " << y << " channel " << c;
}

TEST(Bc3Compression, TheColourSpacePicksTheSrgbOrTheLinearFormat) {
  const std::vector<std::byte> pixels = pattern(4, 4);
  EXPECT_EQ(compress_rgba8_to_gpu(pixels, 4, 4, true).format, TextureFormat::Bc3RgbaUnormSrgb);
  EXPECT_EQ(compress_rgba8_to_gpu(pixels, 4, 4, false).format, TextureFormat::Bc3RgbaUnorm);
  auto mips = compress_rgba8_raw_to_gpu_with_mips(pixels, 4, 4, false);
  ASSERT_TRUE(mips);
  EXPECT_EQ(mips->format, TextureFormat::Bc3RgbaUnorm);
  // The padding test matches the same helper with the sRGB flag set, so the flag is expected to
  // choose the format and not to alter the encoding.
  EXPECT_EQ(compress_rgba8_to_gpu(pixels, 4, 4, false).data, squish_bc3(pixels, 4, 4));
}

TEST(Bc3Compression, AMipChainRunsToOnePixelOnTheLongerPaddedSideWithEveryLevelInWholeBlocks) {
  struct Level {
    std::uint32_t w, h;
  };
  struct Case {
    std::uint32_t width, height;
    Extent3d padded;
    std::vector<Level> levels;
  };
  // Sides halve rounding down, with 1 as the floor, starting from the padded size. For 5 × 3 that
  // means 8, 4, 2, 1 and four levels, where the unpadded 5 would give three.
  const Case cases[] = {
      {100, 60, {100, 60, 1}, {{100, 60}, {50, 30}, {25, 15}, {12, 7}, {6, 3}, {3, 1}, {1, 1}}},
      {16, 16, {16, 16, 1}, {{16, 16}, {8, 8}, {4, 4}, {2, 2}, {1, 1}}},
      {5, 3, {8, 4, 1}, {{8, 4}, {4, 2}, {2, 1}, {1, 1}}},
      {1, 1, {4, 4, 1}, {{4, 4}, {2, 2}, {1, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    auto texture = compress_rgba8_raw_to_gpu_with_mips(pattern(c.width, c.height), c.width, c.height, true);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->size, c.padded);
    EXPECT_EQ(texture->format, TextureFormat::Bc3RgbaUnormSrgb);
    ASSERT_EQ(texture->mip_count, c.levels.size());
    std::size_t bytes = 0;
    // Rounds each side up to whole blocks, so even 1 × 1 costs 16 bytes. The 100 × 60 chain has
    // 375 + 104 + 28 + 6 + 2 + 1 + 1 = 517 blocks, or 8272 bytes.
    for (const Level& l : c.levels) bytes += std::size_t{(l.w + 3) / 4} * ((l.h + 3) / 4) * 16;
    EXPECT_EQ(texture->data.size(), bytes);
    // Level 0 is the padded source itself.
    const CompressedTexture first = compress_rgba8_to_gpu(pattern(c.width, c.height), c.width, c.height, true);
    // Compares as many bytes as the single-level result has, which is the leading level of the
    // chain.
    EXPECT_TRUE(std::equal(first.data.begin(), first.data.end(), texture->data.begin()));
  }
}

TEST(Bc3Compression, ALowerLevelKeepsTheColourOfAFlatImage) {
  std::vector<std::byte> flat(32 * 8 * 4);
  for (std::size_t i = 0; i < flat.size(); i += 4) {
    flat[i] = std::byte{200};
    flat[i + 1] = std::byte{100};
    flat[i + 2] = std::byte{50};
    flat[i + 3] = std::byte{255};
  }
  auto texture = compress_rgba8_raw_to_gpu_with_mips(flat, 32, 8, false);
  ASSERT_TRUE(texture);
  ASSERT_EQ(texture->mip_count, 6u);  // 32×8, 16×4, 8×2, 4×1, 2×1, 1×1
  // The 8×2 level: two blocks after 16 + 4 blocks.
  std::vector<std::uint8_t> decoded(8 * 4 * 4);
  // 32 × 8 takes 16 blocks and 16 × 4 takes 4, so this level starts at byte 320. It is the first
  // one whose height does not fill a block; it is decoded as 8 × 4 and just its two real rows are
  // checked.
  squish::DecompressImage(decoded.data(), 8, 4, texture->data.data() + (16 + 4) * 16, squish::kDxt5);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 8; ++x) {
      const std::uint8_t* p = decoded.data() + (y * 8 + x) * 4;
      // Block colours are stored with 5 or 6 bits a channel: red 200 lies between the steps 198
      // and 206. Alpha endpoints have 8 bits, so 255 must come back exactly.
      EXPECT_NEAR(p[0], 200, 4);
      EXPECT_NEAR(p[1], 100, 4);
      EXPECT_NEAR(p[2], 50, 4);
      EXPECT_EQ(p[3], 255);
    }
}

TEST(Bc3Compression, ABufferOfTheWrongLengthIsHandedBackUntouched) {
  // One byte short and one byte over: the length has to match exactly, not merely suffice.
  for (const std::size_t length : {100u * 60 * 4 - 1, 100u * 60 * 4 + 1}) {
    std::vector<std::byte> pixels = pattern(100, 60);
    pixels.resize(length);
    // The pixels are moved into the call, so a copy is kept to compare with what comes back.
    const std::vector<std::byte> given = pixels;
    auto result = compress_rgba8_raw_to_gpu_with_mips(std::move(pixels), 100, 60, true);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), given);
  }
  // Here the length does match, as 0 × 7 pixels need 0 bytes, so it is the zero side that must
  // cause the refusal.
  auto empty = compress_rgba8_raw_to_gpu_with_mips({}, 0, 7, true);
  EXPECT_FALSE(empty);
  // The single-level encoder takes exactly width × height pixels.
  EXPECT_THROW(compress_rgba8_to_gpu(pattern(4, 4), 4, 3, true), tarven_utils::Fault);
}

TEST(Bc3Compression, ADecodedImageCompressesFromSixteenPixelsASideAndIsHandedBackBelow) {
  DynamicImage grey{16, 16, PixelType::L8, std::vector<std::byte>(16 * 16, std::byte{90})};
  auto compressed = compress_dynamic_to_gpu_with_mips(grey, true);
  ASSERT_TRUE(compressed);
  // Levels of 16, 8, 4, 2 and 1 pixels.
  EXPECT_EQ(compressed->mip_count, 5u);
  EXPECT_EQ(compressed->size, (Extent3d{16, 16, 1}));
  // Grey spreads to R, G and B with an opaque alpha before encoding.
  std::vector<std::byte> rgba(16 * 16 * 4, std::byte{90});
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = std::byte{255};
  // The first 256 bytes are level 0: 4 × 4 blocks of 16 bytes.
  EXPECT_TRUE(std::equal(compressed->data.begin(), compressed->data.begin() + 256,
                         squish_bc3(rgba, 16, 16).begin()));

  // One side below 16 is enough for a refusal, however long the other is, so both orientations are
  // tried.
  for (const auto& [w, h] : {std::pair{15u, 512u}, std::pair{512u, 15u}}) {
    DynamicImage narrow{w, h, PixelType::Rgb16, std::vector<std::byte>(std::size_t{w} * h * 6, std::byte{7})};
    auto handed_back = compress_dynamic_to_gpu_with_mips(narrow, true);
    ASSERT_FALSE(handed_back);
    // The image must return in its own pixel type, with no trace of a conversion to RGBA8.
    EXPECT_EQ(handed_back.error().pixel_type, PixelType::Rgb16);
    EXPECT_EQ(handed_back.error().width, w);
    EXPECT_EQ(handed_back.error().data, narrow.data);
  }
}

TEST(GeneratedTextureImages, SmallOnesStayRgba8AndLargerOnesBecomeBc3InTheRenderWorld) {
  struct Case {
    std::uint32_t width, height;
    bool gen_mipmaps;
    TextureFormat format;
    Extent3d size;
    std::uint32_t mips;
  };
  // The size column is what the image reports afterwards: 18 × 20 is padded to 20 × 20 for BC3,
  // while 15 × 64 stays unpadded as RGBA8. Its seven levels come from the longer side, 64 down to
  // 1.
  const Case cases[] = {
      {15, 64, true, TextureFormat::Rgba8UnormSrgb, {15, 64, 1}, 7},
      {15, 64, false, TextureFormat::Rgba8UnormSrgb, {15, 64, 1}, 1},
      {16, 16, true, TextureFormat::Bc3RgbaUnormSrgb, {16, 16, 1}, 5},
      {18, 20, false, TextureFormat::Bc3RgbaUnormSrgb, {20, 20, 1}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << (c.gen_mipmaps ? " with mips" : ""));
    const app_framework::image::Image image =
        create_d2_image_maybe_compressed(pattern(c.width, c.height), c.width, c.height, c.gen_mipmaps);
    EXPECT_EQ(image.format, c.format);
    EXPECT_EQ(image.width, c.size.width);
    EXPECT_EQ(image.height, c.size.height);
    EXPECT_EQ(image.layers, 1u);
    EXPECT_EQ(image.mip_level_count, c.mips);
    // Ties the buffer to the declared format, size and mip count, so a level missing from the data
    // would show up here.
    EXPECT_EQ(image.data.size(), image.byte_size());
    EXPECT_EQ(image.asset_usage, RenderAssetUsages::RenderWorld);
    EXPECT_EQ(image.sampler, texture_sampler(1));
    EXPECT_EQ(image.view_dimension, app_framework::render::TextureViewDimension::D2);
  }
}

TEST(TextureSamplers, RepeatAcrossAndClampInDepthWithLinearFilters) {
  const app_framework::render::SamplerDescriptor sampler = texture_sampler(8);
  using app_framework::render::AddressMode;
  using app_framework::render::FilterMode;
  EXPECT_EQ(sampler.label, "");
  EXPECT_EQ(sampler.address_mode_u, AddressMode::Repeat);
  EXPECT_EQ(sampler.address_mode_v, AddressMode::Repeat);
  EXPECT_EQ(sampler.address_mode_w, AddressMode::ClampToEdge);
  EXPECT_EQ(sampler.mag_filter, FilterMode::Linear);
  EXPECT_EQ(sampler.min_filter, FilterMode::Linear);
  EXPECT_EQ(sampler.mipmap_filter, FilterMode::Linear);
  EXPECT_EQ(sampler.lod_min_clamp, 0.0f);
  // Sides are 32-bit, so a full chain has at most 32 levels and this limit cuts none of them off.
  EXPECT_EQ(sampler.lod_max_clamp, 32.0f);
  EXPECT_FALSE(sampler.compare);
  // The argument of texture_sampler arrives here.
  EXPECT_EQ(sampler.anisotropy_clamp, 8);
}

}  // namespace
