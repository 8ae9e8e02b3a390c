/*
 * Converts small in-memory images of every listed pixel type and compares the results with values
 * worked out by hand. Two routes are covered: to_rgba8, which squeezes any type into four bytes a
 * pixel, and standard_image, which picks a GPU texture format and keeps float data as floats. Both
 * must throw when the pixel data does not fill the stated size.
 */
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "render_toolkit/io/dynamic_image.hpp"
#include "tarven_utils/fault.hpp"

namespace {

using namespace render_toolkit::io::texture;
using app_framework::image::RenderAssetUsages;
using app_framework::render::TextureFormat;

// The buffer's length comes from the number of channels given and the size of T, so both have to
// agree with `type`; the byte_size check in the first test catches a mismatch.
template <typename T>
DynamicImage one_pixel(PixelType type, std::vector<T> channels) {
  DynamicImage image{1, 1, type, std::vector<std::byte>(channels.size() * sizeof(T))};
  std::memcpy(image.data.data(), channels.data(), image.data.size());
  return image;
}

std::vector<std::uint8_t> rgba8_of(const DynamicImage& image) {
  const std::vector<std::byte> bytes = image.to_rgba8();
  std::vector<std::uint8_t> out(bytes.size());
  std::memcpy(out.data(), bytes.data(), bytes.size());
  return out;
}

TEST(DynamicImages, EveryPixelTypeReadsAsRgba8) {
  struct Case {
    DynamicImage image;
    std::vector<std::uint8_t> rgba8;
  };
  // Sixteen-bit values divide by 257: 32896 gives 128 exactly, and 1000, 2000 and 3000 give 3.89,
  // 7.78 and 11.67, so 4, 8 and 12. Floats multiply by 255: 0.5 gives 127.5 and rounds to 128,
  // 0.25 gives 63.75 and rounds to 64. Types without alpha read as opaque.
  const Case cases[] = {
      {one_pixel<std::uint8_t>(PixelType::L8, {77}), {77, 77, 77, 255}},
      {one_pixel<std::uint8_t>(PixelType::La8, {77, 9}), {77, 77, 77, 9}},
      {one_pixel<std::uint8_t>(PixelType::Rgb8, {1, 2, 3}), {1, 2, 3, 255}},
      {one_pixel<std::uint8_t>(PixelType::Rgba8, {1, 2, 3, 4}), {1, 2, 3, 4}},
      // v·255/65535 rounded: 257 → 1, 128 → 0.498 → 0, 129 → 0.502 → 1.
      {one_pixel<std::uint16_t>(PixelType::L16, {257}), {1, 1, 1, 255}},
      {one_pixel<std::uint16_t>(PixelType::La16, {65535, 128}), {255, 255, 255, 0}},
      {one_pixel<std::uint16_t>(PixelType::Rgb16, {129, 32896, 65535}), {1, 128, 255, 255}},
      {one_pixel<std::uint16_t>(PixelType::Rgba16, {0, 1000, 2000, 3000}), {0, 4, 8, 12}},
      // Floats clamp to [0, 1] and round; NaN reads as 0.
      {one_pixel<float>(PixelType::Rgb32F, {0.5f, 2.0f, -1.0f}), {128, 255, 0, 255}},
      {one_pixel<float>(PixelType::Rgba32F, {0.1f, std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.25f}),
       {26, 0, 255, 64}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pixel type " << static_cast<int>(c.image.pixel_type));
    EXPECT_EQ(c.image.byte_size(), c.image.data.size());
    EXPECT_EQ(rgba8_of(c.image), c.rgba8);
  }
}

TEST(DynamicImages, TheStandardConversionGivesRgba8InItsColourSpaceOrRgba32F) {
  const DynamicImage grey = one_pixel<std::uint8_t>(PixelType::L8, {77});
  const auto srgb = standard_image(grey, true, RenderAssetUsages::RenderWorld);
  EXPECT_EQ(srgb.format, TextureFormat::Rgba8UnormSrgb);
  EXPECT_EQ(srgb.asset_usage, RenderAssetUsages::RenderWorld);
  // The single grey byte has been widened to four channels.
  EXPECT_EQ(srgb.data.size(), 4u);
  EXPECT_EQ(standard_image(grey, false, RenderAssetUsages::Both).format, TextureFormat::Rgba8Unorm);

  // The sRGB flag is set here too but has no effect on float data. Unlike in to_rgba8, 2.0 and
  // −1.0 pass through unclamped, and the missing alpha is filled with 1.
  const auto hdr = standard_image(one_pixel<float>(PixelType::Rgb32F, {0.5f, 2.0f, -1.0f}), true,
                                  RenderAssetUsages::Both);
  EXPECT_EQ(hdr.format, TextureFormat::Rgba32Float);
  ASSERT_EQ(hdr.data.size(), 16u);
  float rgba[4];
  std::memcpy(rgba, hdr.data.data(), 16);
  EXPECT_EQ(rgba[0], 0.5f);
  EXPECT_EQ(rgba[1], 2.0f);
  EXPECT_EQ(rgba[2], -1.0f);
  EXPECT_EQ(rgba[3], 1.0f);
}

TEST(DynamicImages, PixelsThatDoNotFillTheSizeAreRefused) {
  // One byte short: 2 × 2 pixels of 6 bytes need 24, and this holds 23.
  DynamicImage image{2, 2, PixelType::Rgb16, std::vector<std::byte>(2 * 2 * 6 - 1)};
  EXPECT_THROW(image.to_rgba8(), tarven_utils::Fault);
  EXPECT_THROW(standard_image(image, true, RenderAssetUsages::Both), tarven_utils::Fault);
  EXPECT_EQ(bytes_per_pixel(PixelType::Rgb16), 6u);
  EXPECT_EQ(channel_count(PixelType::La16), 2u);
  // Alpha does not count against greyness: La16 has two channels and is still grey.
  EXPECT_TRUE(is_grey(PixelType::La16));
  EXPECT_FALSE(is_grey(PixelType::Rgb8));
}

}  // namespace
