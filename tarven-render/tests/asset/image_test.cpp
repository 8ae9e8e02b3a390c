/*
 * Tests how Image::from_pixels checks its input and what it keeps. Refusals are compared by their
 * exact text, both as messages and in debug form. An accepted image must carry its pixels and
 * flags unchanged.
 */
#include "tarven_render/asset/image/image.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarven_render::asset::image {
namespace {

TEST(ImageFromPixels, RefusesBadInputWithTheFirstFailedCheck) {
  struct Case {
    const char* name;
    std::size_t bytes;
    std::uint32_t width, height;
    std::uint8_t channels;
    std::string message;
  };
  // A zero side needs its own check, since 0 × 5 × 4 = 0 bytes would match the empty buffer. Two
  // channels are reported only when the length fits, 2 × 2 × 2 = 8; with 9 bytes the size error
  // comes first.
  const Case cases[] = {
      {"a zero side", 0, 0, 5, 4, "Image dimensions must be non-zero, got 0x5"},
      {"two channels of the right length", 8, 2, 2, 2, "Image must have 3 (RGB) or 4 (RGBA) channels, got 2"},
      {"the size is checked before the channels", 9, 2, 2, 2,
       "Pixel data size mismatch for 2x2 image with 2 channels: expected 8 bytes, got 9 bytes"},
      {"2 × 2 RGB needs 12 bytes", 16, 2, 2, 3,
       "Pixel data size mismatch for 2x2 image with 3 channels: expected 12 bytes, got 16 bytes"},
      // 2³¹ · 2³¹ · 4 = 2⁶⁴ would wrap to 0 and accept an empty buffer; the size saturates instead.
      {"a size past the address space", 0, 1u << 31, 1u << 31, 4,
       "Pixel data size mismatch for 2147483648x2147483648 image with 4 channels: expected "
       "18446744073709551615 bytes, got 0 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Zero-filled; only the number of bytes matters here.
    const std::vector<std::uint8_t> pixels(c.bytes);
    const auto image = Image::from_pixels(pixels, c.width, c.height, c.channels, true, false);
    ASSERT_FALSE(image);
    EXPECT_EQ(image.error().message(), c.message);
  }
}

TEST(ImageFromPixels, DebugFormsListTheFieldsInRecordOrder) {
  const std::vector<std::uint8_t> pixels(16);
  EXPECT_EQ(Image::from_pixels(pixels, 2, 2, 3, true, false).error().debug(),
            "InvalidDataSize { expected: 12, actual: 16, width: 2, height: 2, channels: 3 }");
  // 16 bytes do not match 0 × 5 × 3 = 0 either, so this also shows that dimensions are checked
  // before the size.
  EXPECT_EQ(Image::from_pixels(pixels, 0, 5, 3, true, false).error().debug(),
            "InvalidDimensions { width: 0, height: 5 }");
}

TEST(ImageFromPixels, KeepsThePixelsAndFlags) {
  const std::vector<std::uint8_t> pixels{1, 2, 3, 4, 5, 6};
  // The two flags differ, so mixing them up would fail the checks below.
  const auto image = Image::from_pixels(pixels, 2, 1, 3, false, true);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixels, (Pixels{2, 1, 3, pixels}));
  EXPECT_FALSE(image->texture_descriptor);
  EXPECT_FALSE(image->is_srgb);
  EXPECT_TRUE(image->keep_in_cpu);
}

}  // namespace
}  // namespace tarven_render::asset::image
