/*
 * Loads small images written by the test helpers and checks the pixels, the sizes and the exact
 * console text. Loading runs inside a stdout capture, so the result is carried out by reference or
 * checked within the lambda. PNG writing is tested by reading the file back with stb itself.
 */
#include <cmath>

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include "support/scratch.hpp"
#include "tarven_ibl_baker/stb_image.hpp"

namespace {

using ibl_test::captured_stdout;
using IBLLib::Result;
using IBLLib::STBImage;

TEST(STBImage, APngInputWarnsAndLoadsAsLinearFloats) {
  const std::filesystem::path path = ibl_test::scratch_dir() / "input.png";
  // With a width of 4, green takes the values 0, 60, 120 and 180, which all fit a byte.
  ibl_test::write_png(path, 4, 2, [](int x, int) { return std::array<std::uint8_t, 3>{128, std::uint8_t(x * 60), 255}; });
  STBImage image;
  // Starts at a value other than the expected one, so the check cannot pass by default.
  Result result = Result::VulkanError;
  const std::string out = captured_stdout([&] { result = image.loadHdr(path.c_str()); });
  ASSERT_EQ(result, Result::Success);
  EXPECT_EQ(out, "Warning: input file is not HDR \nInput will be converted to HDR \nSuccessfully loaded " +
                     path.string() + " 4 x 2 x 3 \n");
  EXPECT_EQ(image.getWidth(), 4);
  EXPECT_EQ(image.getHeight(), 2);
  EXPECT_EQ(image.getFileChannels(), 3);
  // The file has 3 channels but texels are held as 4 floats of 4 bytes: 4 x 16 x 2 = 128 bytes.
  EXPECT_EQ(image.getByteSize(), 4u * 16 * 2);
  const auto* texels = static_cast<const float*>(image.getData());
  // stb's conversion to linear: (v / 255)^2.2, alpha 1.
  EXPECT_NEAR(texels[0], std::pow(128.0f / 255.0f, 2.2f), 1e-6f);
  // Index 4 + 1 is the green of the second texel, where x = 1 gives 60.
  EXPECT_NEAR(texels[4 + 1], std::pow(60.0f / 255.0f, 2.2f), 1e-6f);
  EXPECT_FLOAT_EQ(texels[2], 1.0f);
  EXPECT_FLOAT_EQ(texels[3], 1.0f);
  EXPECT_EQ(image.loadHdr(path.c_str()), Result::InvalidArgument) << "a second load";
}

TEST(STBImage, AnHdrInputLoadsWithoutWarnings) {
  const std::filesystem::path path = ibl_test::scratch_dir() / "input.hdr";
  // These values are exact in the format's shared-exponent encoding (64, 128 and 192 over 256), so
  // the comparisons below need no tolerance.
  ibl_test::write_hdr(path, 2, 1, [](int, int) { return ibl_test::Rgb{0.25f, 0.5f, 0.75f}; });
  STBImage image;
  const std::string out = captured_stdout([&] { EXPECT_EQ(image.loadHdr(path.c_str()), Result::Success); });
  EXPECT_EQ(out, "Successfully loaded " + path.string() + " 2 x 1 x 3 \n");
  const auto* texels = static_cast<const float*>(image.getData());
  EXPECT_EQ(texels[0], 0.25f);
  EXPECT_EQ(texels[2], 0.75f);
}

TEST(STBImage, AMissingInputPrintsTheStbReason) {
  const std::filesystem::path path = ibl_test::scratch_dir() / "missing.hdr";
  STBImage image;
  Result result = Result::Success;
  const std::string out = captured_stdout([&] { result = image.loadHdr(path.c_str()); });
  EXPECT_EQ(result, Result::StbError);
  // The HDR probe cannot open the file either, so the warning comes first despite the .hdr name.
  EXPECT_EQ(out, "Warning: input file is not HDR \nInput will be converted to HDR \nFailed to load image " +
                     path.string() + "\nSTB: can't fopen\n");
}

TEST(STBImage, SavePngWritesAnRgbFileAndFailsIntoAMissingDirectory) {
  const std::filesystem::path dir = ibl_test::scratch_dir();
  const std::uint8_t pixels[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30};
  ASSERT_EQ(STBImage::savePng((dir / "out.png").c_str(), 2, 2, 3, pixels), Result::Success);
  int width = 0, height = 0, channels = 0;
  // Zero requested channels keeps the file's own 3, so the 12 bytes can be compared directly.
  stbi_uc* read = stbi_load((dir / "out.png").c_str(), &width, &height, &channels, 0);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(width, 2);
  EXPECT_EQ(height, 2);
  EXPECT_EQ(channels, 3);
  EXPECT_TRUE(std::equal(pixels, pixels + 12, read));
  stbi_image_free(read);
  EXPECT_EQ(STBImage::savePng((dir / "missing" / "out.png").c_str(), 2, 2, 3, pixels), Result::StbError);
}

}  // namespace
