/*
 * Writes cube maps through KtxImage and reads them back with the separate ktx reader, so an error
 * in the writer is not hidden by a matching one in its own reading code. The order is create,
 * check valid(), write each face of each level, then save. The second test drives each of these
 * steps into failure and checks the printed line.
 */
#include <gtest/gtest.h>

#include "ktx/reader.hpp"
#include "support/scratch.hpp"
#include "tarven_ibl_baker/ktx_image.hpp"

namespace {

using ibl_test::captured_stdout;
using IBLLib::KtxImage;
using IBLLib::Result;

TEST(KtxImage, WritesA512CubeOfNineLevelsFaceByFace) {
  const std::filesystem::path path = ibl_test::scratch_dir() / "cube.ktx2";
  KtxImage image(512, 512, VK_FORMAT_R16G16B16A16_SFLOAT, 9, true);
  ASSERT_TRUE(image.valid());
  for (std::uint32_t level = 0; level < 9; ++level)
    for (std::uint32_t face = 0; face < 6; ++face) {
      const std::uint32_t edge = 512 >> level;
      // Each image is filled with its own byte, level * 6 + face, from 0 to 53, so a face stored
      // in the wrong place reads back as another number.
      const std::vector<std::uint8_t> texels(std::size_t(edge) * edge * 8, std::uint8_t(level * 6 + face));
      ASSERT_EQ(image.writeFace(texels.data(), face, level), Result::Success);
    }
  ASSERT_EQ(image.save(path.c_str()), Result::Success);
  const auto read = ktx::read_file(path);
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_EQ(read->face_count, 6u);
  EXPECT_EQ(read->level_count, 9u);
  // A depth and layer count of 0 mark the texture as neither 3D nor an array.
  EXPECT_EQ(read->pixel_depth, 0u);
  EXPECT_EQ(read->layer_count, 0u);
  // Nine levels stop one short of the full chain of 10, so the last edge is 512 >> 8 = 2.
  EXPECT_EQ(read->image(8, 0, 0).size(), 2u * 2 * 8);
  EXPECT_EQ(read->image(8, 0, 5)[0], std::byte(8 * 6 + 5));
  EXPECT_EQ(read->image(3, 0, 2)[100], std::byte(3 * 6 + 2));
}

TEST(KtxImage, FailuresPrintTheirLinesAndReturnKtxError) {
  const std::filesystem::path dir = ibl_test::scratch_dir();
  // A block-compressed format is refused. The constructor cannot return a code, so it prints its
  // line and valid() is false.
  std::string out = captured_stdout([] { EXPECT_FALSE(KtxImage(4, 4, VK_FORMAT_BC1_RGB_UNORM_BLOCK, 1, true).valid()); });
  EXPECT_EQ(out, "Could not create ktx texture\n");
  KtxImage image(4, 4, VK_FORMAT_R8G8B8A8_UNORM, 1, true);
  // Exactly one 4 x 4 face at 4 bytes per texel, so only the indices below are wrong.
  const std::uint8_t texels[64] = {};
  // Faces are 0 to 5, so 6 is the first one past the end.
  out = captured_stdout([&] { EXPECT_EQ(image.writeFace(texels, 6, 0), Result::KtxError); });
  EXPECT_EQ(out, "Could not write image data to ktx texture\n");
  // The image has one level, so level 1 is out of range.
  out = captured_stdout([&] { EXPECT_EQ(image.writeFace(texels, 0, 1), Result::KtxError); });
  EXPECT_EQ(out, "Could not write image data to ktx texture\n");
  // The parent directory does not exist, so the file cannot be opened for writing.
  out = captured_stdout([&] { EXPECT_EQ(image.save((dir / "missing" / "x.ktx2").c_str()), Result::KtxError); });
  EXPECT_EQ(out, "Could not write ktx file\n");
}

}  // namespace
