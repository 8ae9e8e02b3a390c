/*
 * Feeds encoded images from memory to `dyn_image_from_buffer` and checks either the decoded pixels
 * or the exact reason for refusal. The inputs are tiny PNGs made on the spot, stored fixtures, and
 * PNG bytes that are cut short or patched. Most checks run from tables, so a new format or error
 * usually needs one more row.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "render_toolkit/io/image_decoding.hpp"
#include "support/test_images.hpp"

namespace {

using namespace render_toolkit::io::texture;
using app_framework::image::ImageFormat;
using render_toolkit_test::png8;
using render_toolkit_test::read_testdata;

std::vector<std::byte> decoding_fixture(const char* name) {
  return read_testdata(std::string("render-toolkit/") + name);
}

// Each picture is decoded four times: with no type given, by extension, by MIME type and by format
// value. The results must be the same however the format was named.
TEST(ImageDecoding, PixelsKeepTheFilesChannelsAndDepth) {
  struct Case {
    const char* what;
    std::vector<std::byte> bytes;
    PixelType type;
    std::uint32_t width;
    // Compared as a prefix of the decoded data. In these rows it covers the whole picture: two
    // grey 16-bit pixels are four bytes, and 0x34, 0x12 is the value 0x1234.
    std::vector<unsigned char> first_bytes;
  };
  // 16-bit channels come in the machine's (little-endian) byte order.
  const Case cases[] = {
      {"grey 8", png8(2, 1, 1, {10, 200}), PixelType::L8, 2, {10, 200}},
      {"grey-alpha 8", decoding_fixture("grey_alpha8.png"), PixelType::La8, 2, {10, 255, 200, 128}},
      {"RGB 8", png8(1, 1, 3, {1, 2, 3}), PixelType::Rgb8, 1, {1, 2, 3}},
      {"RGBA 8", png8(1, 1, 4, {1, 2, 3, 4}), PixelType::Rgba8, 1, {1, 2, 3, 4}},
      {"grey 16", decoding_fixture("grey16.png"), PixelType::L16, 2, {0x34, 0x12, 0xdc, 0xfe}},
      {"RGB 16", decoding_fixture("rgb16.png"), PixelType::Rgb16, 1, {0x02, 0x01, 0x04, 0x03, 0x06, 0x05}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.bytes.empty());
    for (const std::optional<ImageType>& type :
         {std::optional<ImageType>{}, std::optional<ImageType>{ImageType{std::string("png")}},
          std::optional<ImageType>{ImageType{std::string("image/png")}}, std::optional<ImageType>{ImageFormat::Png}}) {
      std::expected<DynamicImage, std::string> image = dyn_image_from_buffer(c.bytes, type);
      ASSERT_TRUE(image) << image.error();
      EXPECT_EQ(image->pixel_type, c.type);
      EXPECT_EQ(image->width, c.width);
      EXPECT_EQ(image->height, 1u);
      // Fatal, because the loop below indexes the data and relies on its length.
      ASSERT_EQ(image->data.size(), image->byte_size());
      for (std::size_t i = 0; i < c.first_bytes.size(); ++i)
        EXPECT_EQ(std::to_integer<int>(image->data[i]), c.first_bytes[i]) << i;
    }
  }
}

// The blue value 2.0 shows that values above 1 are not clamped. Both expected values are powers of
// two, so they can be compared exactly.
TEST(ImageDecoding, AnHdrFileGivesFloatRgb) {
  const std::vector<std::byte> bytes = read_testdata("app-framework/images/values.hdr");
  std::expected<DynamicImage, std::string> image = dyn_image_from_buffer(bytes, ImageType{std::string("hdr")});
  ASSERT_TRUE(image) << image.error();
  EXPECT_EQ(image->pixel_type, PixelType::Rgb32F);
  float first[3];
  std::memcpy(first, image->data.data(), sizeof(first));
  EXPECT_EQ(first[0], 0.5f);
  EXPECT_EQ(first[2], 2.0f);
}

TEST(ImageDecoding, UndecodableBytesAndKtx2AreRefusedWithTheirReasons) {
  const std::vector<std::byte> png = png8(1, 1, 3, {1, 2, 3});
  const std::string ktx2_signature = "\xabKTX 20\xbb\r\n\x1a\n";
  // A view into `ktx2_signature`, which has to outlive it.
  const auto ktx2 = std::as_bytes(std::span(ktx2_signature));
  const std::string junk = "not an image";
  // Twenty bytes take in the PNG signature, the header chunk's length and name, and the width; the
  // height is already cut off.
  std::vector<std::byte> truncated(png.begin(), png.begin() + 20);
  struct Case {
    // Spans own nothing, so the buffers above must stay alive while the cases run.
    std::span<const std::byte> bytes;
    std::optional<ImageType> type;
    const char* error;
  };
  // A given format wins over the content: PNG bytes passed as Ktx2 or Jpeg are refused, not
  // detected as PNG. With no type the signature decides, so the KTX2 bytes are recognised and
  // `junk` is not.
  const Case cases[] = {
      {png, ImageFormat::Ktx2, "The image format Ktx2 is not supported"},
      {ktx2, std::nullopt, "The image format Ktx2 is not supported"},
      {ktx2, ImageType{std::string("ktx2")}, "The image format Ktx2 is not supported"},
      {std::as_bytes(std::span(junk)), std::nullopt, "The image format could not be determined"},
      {png, ImageType{std::string("tga")}, "\"tga\" is no known image extension or MIME type"},
      {png, ImageFormat::Jpeg, "The data is not a valid Jpeg file"},
  };
  for (const Case& c : cases) {
    std::expected<DynamicImage, std::string> image = dyn_image_from_buffer(c.bytes, c.type);
    ASSERT_FALSE(image) << c.error;
    EXPECT_EQ(image.error(), c.error);
  }
  // A header claiming 17000 × 17000 pixels (stb_image does not check chunk CRCs).
  std::vector<std::byte> huge = png;
  // Width and height are big-endian 32-bit numbers at offsets 16 and 20. The source is 1 × 1, so
  // their upper two bytes are zero, and the lower two become 0x4268 = 17000.
  for (std::size_t at : {16u, 20u}) {
    huge[at + 2] = std::byte{0x42};
    huge[at + 3] = std::byte{0x68};
  }
  // 17000 * 17000 = 289000000 is above the limit of 268435456. The data behind the header is still
  // that of one pixel, so the message shows that the claimed size is judged rather than the
  // content.
  EXPECT_EQ(dyn_image_from_buffer(huge, std::nullopt).error(),
            "The Png image of 17000x17000 pixels is larger than 268435456 pixels");
  std::expected<DynamicImage, std::string> cut = dyn_image_from_buffer(truncated, std::nullopt);
  ASSERT_FALSE(cut);
  // Just the prefix is compared, as the reason after it may be worded by the decoder.
  EXPECT_TRUE(cut.error().starts_with("Png decoding failed: ")) << cut.error();
}

}  // namespace
