/*
 * Checks two ways of building mip chains against hand-computed values. gen_procedural_mipmap
 * extends an RGBA8 image in place by averaging down to 1×1, while build_uncompressed_maybe_mips
 * turns a decoded DynamicImage into a new Image whose Gaussian chain stops earlier. Levels lie one
 * after another in data, largest first, so a level starts at the pixel count of the levels before
 * it times the pixel size.
 */
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "render_toolkit/io/mipmap.hpp"
#include "tarven_utils/fault.hpp"

namespace {

using namespace render_toolkit::io::texture;
using app_framework::image::Image;
using app_framework::image::RenderAssetUsages;
using app_framework::render::TextureFormat;

// The byte count is not compared with w·h·4, which lets the refusal cases pass in data that does
// not fit the size. mip_level_count keeps its default, read back there as 1.
Image rgba8(std::uint32_t w, std::uint32_t h, std::vector<std::uint8_t> values) {
  Image image;
  image.width = w;
  image.height = h;
  image.format = TextureFormat::Rgba8UnormSrgb;
  for (std::uint8_t v : values) image.data.push_back(std::byte{v});
  return image;
}

// Nothing checks the range before the copy, so from + count must stay within data; the callers
// assert the data size first.
std::vector<std::uint8_t> bytes_of(const Image& image, std::size_t from, std::size_t count) {
  std::vector<std::uint8_t> out(count);
  std::memcpy(out.data(), image.data.data() + from, count);
  return out;
}

TEST(ProceduralMipmap, TwoPixelsAverageWithEachChannelTruncated) {
  Image image = rgba8(2, 1, {10, 20, 30, 255, 11, 20, 30, 254});
  gen_procedural_mipmap(image);
  EXPECT_EQ(image.mip_level_count, 2u);
  // Two pixels of level 0 take 8 bytes and the 1×1 level adds 4, so the averaged pixel starts at
  // byte 8.
  ASSERT_EQ(image.data.size(), 12u);
  // (42, 80, 120, 1018) / 4, truncated.
  EXPECT_EQ(bytes_of(image, 8, 4), (std::vector<std::uint8_t>{10, 20, 30, 254}));
}

TEST(ProceduralMipmap, AnOddSizedImageHalvesDownToOnePixelRepeatingItsLastRowAndColumn) {
  // 5 × 2, pixel (x, y) = (x·40 + y, y·100, 7·x, 255 − x).
  std::vector<std::uint8_t> values;
  for (std::uint8_t y = 0; y < 2; ++y)
    for (std::uint8_t x = 0; x < 5; ++x)
      values.insert(values.end(), {static_cast<std::uint8_t>(x * 40 + y), static_cast<std::uint8_t>(y * 100),
                                   static_cast<std::uint8_t>(7 * x), static_cast<std::uint8_t>(255 - x)});
  Image image = rgba8(5, 2, values);
  gen_procedural_mipmap(image);
  EXPECT_EQ(image.mip_level_count, 3u);  // 5×2, 2×1, 1×1
  ASSERT_EQ(image.data.size(), (10u + 2 + 1) * 4);
  EXPECT_EQ(image.data.size(), image.byte_size());
  // Level 1 pixel (1, 0) from (2, 0), (3, 0), (2, 1), (3, 1); pixel (0, 0) from columns 0, 1.
  EXPECT_EQ(bytes_of(image, 40, 4), (std::vector<std::uint8_t>{20, 50, 3, 254}));
  // Red is (80 + 120 + 81 + 121) / 4 = 100.5, cut to 100. Column 4 enters no level 1 pixel,
  // because 5 halves to 2 and two columns are read per pixel.
  EXPECT_EQ(bytes_of(image, 44, 4), (std::vector<std::uint8_t>{100, 50, 17, 252}));
  // Level 2 from the two pixels of level 1.
  EXPECT_EQ(bytes_of(image, 48, 4), (std::vector<std::uint8_t>{60, 50, 10, 253}));
}

TEST(ProceduralMipmap, LevelsCoverTheLongerSideAndNothingHappensWithoutPixels) {
  struct Case {
    std::uint32_t w, h, levels;
  };
  // The count is floor(log2(longer side)) + 1: 9 runs 9, 4, 2, 1 for four levels, and 3 runs 3, 1
  // for two.
  for (const Case c : {Case{1, 1, 1}, Case{1, 9, 4}, Case{64, 15, 7}, Case{3, 3, 2}}) {
    Image image = rgba8(c.w, c.h, std::vector<std::uint8_t>(std::size_t{c.w} * c.h * 4, 9));
    gen_procedural_mipmap(image);
    EXPECT_EQ(image.mip_level_count, c.levels) << c.w << "x" << c.h;
    EXPECT_EQ(image.data.size(), image.byte_size()) << c.w << "x" << c.h;
  }
  // An image with a size but no pixels is left as it was instead of being refused.
  Image target;
  target.width = target.height = 64;
  gen_procedural_mipmap(target);
  EXPECT_EQ(target.mip_level_count, 1u);
  EXPECT_TRUE(target.data.empty());
  // A float image, or pixels short of the size, are not an RGBA8 level to extend.
  Image floats = rgba8(1, 1, std::vector<std::uint8_t>(16));
  // Sixteen bytes are exactly one Rgba32Float pixel, so the size fits and the format alone causes
  // the refusal.
  floats.format = TextureFormat::Rgba32Float;
  EXPECT_THROW(gen_procedural_mipmap(floats), tarven_utils::Fault);
  // 2×2 needs 16 bytes and gets 12. The level count must still be 1 after the throw.
  Image short_of_pixels = rgba8(2, 2, std::vector<std::uint8_t>(12));
  EXPECT_THROW(gen_procedural_mipmap(short_of_pixels), tarven_utils::Fault);
  EXPECT_EQ(short_of_pixels.mip_level_count, 1u);
}

// 37 is odd, so i·37 modulo 256 runs through 256 different bytes before it repeats. byte_size() is
// taken while data is still empty, so it has to follow from the size and pixel type.
DynamicImage filled(std::uint32_t w, std::uint32_t h, PixelType type) {
  DynamicImage image{w, h, type, {}};
  image.data.resize(image.byte_size());
  for (std::size_t i = 0; i < image.data.size(); ++i) image.data[i] = std::byte{static_cast<std::uint8_t>(i * 37)};
  return image;
}

TEST(UncompressedMips, GaussianChainsStopAtAShorterSideOfTwoOrThree) {
  struct Case {
    std::uint32_t w, h, levels, last_w, last_h;
  };
  // The count is floor(log2(shorter side)), at least 1: 600 gives 9, and the last level is 1000 >>
  // 8 = 3 by 600 >> 8 = 2. The shorter side rules, so 2×1024 gets no second level.
  const Case cases[] = {{256, 256, 8, 2, 2}, {1000, 600, 9, 3, 2}, {3, 3, 1, 3, 3}, {2, 1024, 1, 2, 1024},
                        {1, 1, 1, 1, 1},     {4, 5, 2, 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    const Image image = build_uncompressed_maybe_mips(filled(c.w, c.h, PixelType::Rgba8), true,
                                                      RenderAssetUsages::MainWorld, true);
    EXPECT_EQ(image.mip_level_count, c.levels);
    EXPECT_EQ(std::max(1u, image.width >> (c.levels - 1)), c.last_w);
    EXPECT_EQ(std::max(1u, image.height >> (c.levels - 1)), c.last_h);
    EXPECT_EQ(image.data.size(), image.byte_size());
    EXPECT_EQ(image.asset_usage, RenderAssetUsages::MainWorld);
    EXPECT_EQ(image.layers, 1u);
  }
}

TEST(UncompressedMips, PixelTypesPickTheirFormatsAndGreyOrUnmippedImagesTakeTheStandardConversion) {
  struct Case {
    PixelType type;
    bool is_srgb, gen_mipmaps;
    TextureFormat format;
    std::uint32_t levels;
  };
  // An 8×8 source has sides 8, 4, 2 when mipped. Rgba16 keeps its 16 bits on the mipped path but
  // becomes an 8-bit format with mips off. The grey types stay at one level even when mips are
  // asked for.
  const Case cases[] = {
      {PixelType::Rgba8, true, true, TextureFormat::Rgba8UnormSrgb, 3},
      {PixelType::Rgb8, false, true, TextureFormat::Rgba8Unorm, 3},
      {PixelType::Rgb16, true, true, TextureFormat::Rgba16Unorm, 3},
      {PixelType::Rgba16, false, true, TextureFormat::Rgba16Unorm, 3},
      {PixelType::Rgb32F, true, true, TextureFormat::Rgba32Float, 3},
      {PixelType::L8, true, true, TextureFormat::Rgba8UnormSrgb, 1},
      {PixelType::La16, false, true, TextureFormat::Rgba8Unorm, 1},
      {PixelType::Rgba16, true, false, TextureFormat::Rgba8UnormSrgb, 1},
      {PixelType::Rgb32F, false, false, TextureFormat::Rgba32Float, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pixel type " << static_cast<int>(c.type) << (c.is_srgb ? " sRGB" : "")
                                    << (c.gen_mipmaps ? " with mips" : ""));
    const DynamicImage decoded = filled(8, 8, c.type);
    const Image image = build_uncompressed_maybe_mips(decoded, c.is_srgb, RenderAssetUsages::Both, c.gen_mipmaps);
    EXPECT_EQ(image.format, c.format);
    EXPECT_EQ(image.mip_level_count, c.levels);
    EXPECT_EQ(image.data.size(), image.byte_size());
    if (c.levels == 1) {
      const Image standard = standard_image(decoded, c.is_srgb, RenderAssetUsages::Both);
      EXPECT_EQ(image.data, standard.data);
    }
  }
}

TEST(UncompressedMips, AFlatImageStaysFlatAndAStepIsSmoothedSymmetrically) {
  // 16-bit: a flat colour keeps its value on every level.
  DynamicImage flat{8, 8, PixelType::Rgba16, std::vector<std::byte>(8 * 8 * 8)};
  for (std::size_t i = 0; i < 8 * 8 * 4; ++i) {
    const std::uint16_t v = static_cast<std::uint16_t>(1000 + 20000 * (i % 4));
    std::memcpy(flat.data.data() + i * 2, &v, 2);
  }
  const Image flat_chain = build_uncompressed_maybe_mips(flat, true, RenderAssetUsages::Both, true);
  ASSERT_EQ(flat_chain.mip_level_count, 3u);
  // The levels hold 64 + 16 + 4 = 84 pixels of four channels, so i % 4 names the channel across
  // level borders too.
  for (std::size_t i = 0; i < (8 * 8 + 4 * 4 + 2 * 2) * 4; ++i) {
    std::uint16_t v;
    std::memcpy(&v, flat_chain.data.data() + i * 2, 2);
    ASSERT_EQ(v, 1000 + 20000 * (i % 4)) << "channel " << i;
  }
  // 8-bit: black left half, white right half; the halved level is symmetric about the
  // middle, darker on the left, and still black and white at the far edges' neighbours.
  std::vector<std::byte> step(16 * 4 * 4);
  for (std::uint32_t y = 0; y < 4; ++y)
    for (std::uint32_t x = 0; x < 16; ++x)
      for (int c = 0; c < 4; ++c) step[(y * 16 + x) * 4 + c] = std::byte{static_cast<std::uint8_t>(x < 8 ? 0 : 255)};
  const Image chain = build_uncompressed_maybe_mips({16, 4, PixelType::Rgba8, step}, false, RenderAssetUsages::Both, true);
  ASSERT_EQ(chain.mip_level_count, 2u);
  const std::size_t level1 = 16 * 4 * 4;
  auto at = [&](std::uint32_t x, std::uint32_t y) {
    return std::to_integer<int>(chain.data[level1 + (y * 8 + x) * 4]);
  };
  EXPECT_EQ(at(0, 0), 0);
  EXPECT_EQ(at(7, 1), 255);
  for (std::uint32_t x = 0; x < 4; ++x) {
    EXPECT_NEAR(at(x, 0) + at(7 - x, 0), 255, 1) << x;
    EXPECT_LE(at(x, 0), at(x + 1, 0)) << x;
  }
  // Column 3 covers source columns 6 and 7, both black, so a plain two-column average would give
  // 0. A value above 0 shows that the filter reaches across the step.
  EXPECT_GT(at(3, 0), 0);
  EXPECT_LT(at(3, 0), 128);
}

}  // namespace
