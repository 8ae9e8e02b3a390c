// The writer against the KTX 2.0 layout, field by field, for the sampler's output shape: a
// 512-edge cube of R16G16B16A16_SFLOAT (vkFormat 97) with 9 levels.

#include <bit>
#include <cstring>

#include <gtest/gtest.h>

#include "ktx/format.hpp"
#include "ktx/writer.hpp"

namespace {

std::uint32_t u32(const std::vector<std::byte>& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | std::to_integer<std::uint32_t>(bytes[at + i]);
  return value;
}

std::uint64_t u64(const std::vector<std::byte>& bytes, std::size_t at) {
  return u32(bytes, at) | (std::uint64_t(u32(bytes, at + 4)) << 32);
}

ktx::Texture sampler_cube() {
  auto texture = ktx::Texture::create(97, 512, 512, 9, 6);
  EXPECT_TRUE(texture.has_value());
  // Every texel's bytes name its level, so misplaced level data shows.
  for (std::uint32_t level = 0; level < 9; ++level)
    for (std::byte& b : texture->levels[level]) b = std::byte(level + 1);
  return std::move(*texture);
}

TEST(KtxWriter, WritesTheHeaderIndexAndLevelIndexOfACube) {
  const std::vector<std::byte> file = *ktx::encode(sampler_cube());
  const unsigned char identifier[12] = {0xAB, 0x4B, 0x54, 0x58, 0x20, 0x32, 0x30, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};
  EXPECT_EQ(std::memcmp(file.data(), identifier, 12), 0);
  // vkFormat, typeSize, pixelWidth, pixelHeight, pixelDepth, layerCount, faceCount,
  // levelCount, supercompressionScheme
  const std::uint32_t header[] = {97, 2, 512, 512, 0, 0, 6, 9, 0};
  for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(u32(file, 12 + 4 * i), header[i]) << "header field " << i;

  const std::size_t level_index = 80;
  const std::size_t dfd_offset = level_index + 24 * 9;
  EXPECT_EQ(u32(file, 48), dfd_offset);
  EXPECT_EQ(u32(file, 52), 4u + 24 + 16 * 4);
  const std::uint32_t kvd_offset = u32(file, 56);
  EXPECT_EQ(kvd_offset, dfd_offset + 92);
  EXPECT_EQ(u32(file, 60) % 4, 0u);
  EXPECT_EQ(u64(file, 64), 0u);  // no supercompression global data
  EXPECT_EQ(u64(file, 72), 0u);

  std::uint64_t previous_offset = file.size();
  for (std::uint32_t level = 0; level < 9; ++level) {
    const std::size_t entry = level_index + 24 * level;
    const std::uint64_t offset = u64(file, entry);
    const std::uint64_t length = u64(file, entry + 8);
    const std::uint64_t edge = 512u >> level;
    EXPECT_EQ(length, 6 * edge * edge * 8) << "level " << level;
    EXPECT_EQ(u64(file, entry + 16), length) << "level " << level;
    EXPECT_EQ(offset % 8, 0u) << "level " << level << " is aligned to lcm(8, 4)";
    // Smallest level first: each larger level lies after the one below it.
    EXPECT_LT(offset + length, previous_offset + 1) << "level " << level;
    previous_offset = offset;
    EXPECT_EQ(file[offset], std::byte(level + 1));
    EXPECT_EQ(file[offset + length - 1], std::byte(level + 1));
  }
  EXPECT_EQ(u64(file, level_index + 24 * 8 + 8), 192u);  // 6 faces × 2 × 2 texels × 8 bytes
  EXPECT_EQ(u64(file, level_index) + u64(file, level_index + 8), file.size());  // level 0 ends the file
}

TEST(KtxWriter, DescribesAFloatFormatWithOneSignedFloatSamplePerChannel) {
  const std::vector<std::byte> file = *ktx::encode(sampler_cube());
  const std::size_t dfd = u32(file, 48);
  EXPECT_EQ(u32(file, dfd), 92u);                       // dfdTotalSize
  EXPECT_EQ(u32(file, dfd + 4), 0u);                    // vendor Khronos, basic descriptor
  EXPECT_EQ(u32(file, dfd + 8), 2u | (88u << 16));      // version 2, block size 24 + 4 × 16
  EXPECT_EQ(u32(file, dfd + 12), 1u | (1u << 8) | (1u << 16));  // RGBSDA, BT.709, linear, straight
  EXPECT_EQ(u32(file, dfd + 16), 0u);                   // 1×1×1×1 texel block
  EXPECT_EQ(u32(file, dfd + 20), 8u);                   // bytesPlane0
  EXPECT_EQ(u32(file, dfd + 24), 0u);
  const std::uint32_t channels[] = {0, 1, 2, 15};
  for (std::uint32_t i = 0; i < 4; ++i) {
    const std::size_t sample = dfd + 28 + 16 * i;
    EXPECT_EQ(u32(file, sample), (16 * i) | (15u << 16) | ((channels[i] | 0xC0u) << 24)) << "sample " << i;
    EXPECT_EQ(u32(file, sample + 4), 0u);
    EXPECT_EQ(u32(file, sample + 8), std::bit_cast<std::uint32_t>(-1.0f));
    EXPECT_EQ(u32(file, sample + 12), std::bit_cast<std::uint32_t>(1.0f));
  }
}

TEST(KtxWriter, DescribesAnSrgbByteFormatWithBoundsZeroTo255AndALinearAlpha) {
  auto texture = ktx::Texture::create(43, 3, 2, 1, 1);
  ASSERT_TRUE(texture);
  const std::vector<std::byte> file = *ktx::encode(*texture);
  EXPECT_EQ(u32(file, 16), 1u);  // typeSize
  const std::size_t dfd = u32(file, 48);
  EXPECT_EQ(u32(file, dfd + 12), 1u | (1u << 8) | (2u << 16));  // sRGB transfer
  EXPECT_EQ(u32(file, dfd + 20), 4u);
  const std::uint32_t types[] = {0, 1, 2, 15 | 0x10};
  for (std::uint32_t i = 0; i < 4; ++i) {
    const std::size_t sample = dfd + 28 + 16 * i;
    EXPECT_EQ(u32(file, sample), (8 * i) | (7u << 16) | (types[i] << 24)) << "sample " << i;
    EXPECT_EQ(u32(file, sample + 8), 0u);
    EXPECT_EQ(u32(file, sample + 12), 255u);
  }
  // One level of 3 × 2 × 4 bytes, after the key/value data on a 4-byte boundary.
  EXPECT_EQ(u64(file, 80 + 8), 24u);
  EXPECT_EQ(u64(file, 80) % 4, 0u);
}

TEST(KtxWriter, WritesTheWriterKey) {
  auto texture = ktx::Texture::create(109, 1, 1, 1, 1);
  const std::vector<std::byte> file = *ktx::encode(*texture);
  const std::size_t kvd = u32(file, 56);
  const std::string key = "KTXwriter";
  EXPECT_EQ(std::memcmp(file.data() + kvd + 4, key.c_str(), key.size() + 1), 0);
  EXPECT_GT(u32(file, kvd), key.size() + 1);
}

TEST(KtxWriter, RefusesTexturesThatAreNotWhole) {
  struct Case {
    const char* name;
    std::uint32_t format, width, height, levels, faces;
  };
  const Case cases[] = {
      {"unknown format", 131, 4, 4, 1, 1}, {"zero width", 37, 0, 4, 1, 1}, {"no levels", 37, 4, 4, 0, 1},
      {"levels past the chain", 37, 4, 4, 4, 1}, {"non-square cube", 37, 4, 2, 1, 6}, {"five faces", 37, 4, 4, 1, 5},
      {"over 1 GiB", 109, 16384, 8192, 1, 1},
  };
  for (const Case& c : cases) {
    auto texture = ktx::Texture::create(c.format, c.width, c.height, c.levels, c.faces);
    ASSERT_FALSE(texture) << c.name;
    EXPECT_EQ(texture.error().kind, ktx::Error::Kind::InvalidTexture) << c.name;
  }
  auto texture = ktx::Texture::create(37, 4, 4, 3, 1);
  texture->levels[2].pop_back();
  auto encoded = ktx::encode(*texture);
  ASSERT_FALSE(encoded);
  EXPECT_EQ(encoded.error().message(), "KTX2: level 2 holds 3 bytes, not 4");
}

TEST(KtxWriter, WriteFileFailsIntoAMissingDirectory) {
  auto texture = ktx::Texture::create(37, 1, 1, 1, 1);
  auto written = ktx::write_file(*texture, "/nonexistent-tarven-dir/out.ktx2");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().kind, ktx::Error::Kind::Io);
}

TEST(KtxFormat, DescribesTheSamplerFormats) {
  struct Case {
    std::uint32_t format, texel, type;
    std::size_t channels;
    bool is_float;
  };
  for (const Case& c : {Case{37, 4, 1, 4, false}, Case{97, 8, 2, 4, true}, Case{109, 16, 4, 4, true},
                        Case{9, 1, 1, 1, false}, Case{106, 12, 4, 3, true}}) {
    const auto found = ktx::describe_format(c.format);
    ASSERT_TRUE(found) << c.format;
    EXPECT_EQ(found->texel_size, c.texel) << c.format;
    EXPECT_EQ(found->type_size, c.type) << c.format;
    EXPECT_EQ(found->channels.size(), c.channels) << c.format;
    EXPECT_EQ(found->is_float, c.is_float) << c.format;
  }
  EXPECT_FALSE(ktx::describe_format(0));
  EXPECT_FALSE(ktx::describe_format(98));  // R32_UINT
}

}  // namespace
