// The reader: files of our writer read back whole, Zstandard-supercompressed levels
// inflated, and broken or foreign files refused with the reason.

#include <cstring>

#include <gtest/gtest.h>
#include <zstd.h>

#include "ktx/reader.hpp"
#include "ktx/writer.hpp"

namespace {

void put32(std::vector<std::byte>& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = std::byte((value >> (8 * i)) & 0xFF);
}

void put64(std::vector<std::byte>& bytes, std::size_t at, std::uint64_t value) {
  put32(bytes, at, std::uint32_t(value));
  put32(bytes, at + 4, std::uint32_t(value >> 32));
}

std::uint64_t get64(const std::vector<std::byte>& bytes, std::size_t at) {
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | std::to_integer<std::uint64_t>(bytes[at + i]);
  return value;
}

ktx::Texture patterned(std::uint32_t format, std::uint32_t edge, std::uint32_t levels, std::uint32_t faces) {
  ktx::Texture texture = *ktx::Texture::create(format, edge, edge, levels, faces);
  std::uint32_t n = 0;
  for (auto& level : texture.levels)
    for (std::byte& b : level) b = std::byte((n++ * 37u) & 0xFF);
  return texture;
}

/// The file our writer makes of `texture`, with each level Zstandard-compressed and laid
/// out without padding (supercompressed levels need no alignment).
std::vector<std::byte> zstd_file(const ktx::Texture& texture) {
  std::vector<std::byte> plain = *ktx::encode(texture);
  const std::uint32_t levels = texture.level_count;
  std::size_t end = get64(plain, 80 + 24 * (levels - 1));  // the smallest level's offset: data starts there
  std::vector<std::byte> out(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(end));
  put32(out, 12 + 4 * 8, 2);
  for (std::uint32_t level = levels; level-- > 0;) {
    std::vector<std::byte> packed(ZSTD_compressBound(texture.levels[level].size()));
    const std::size_t size =
        ZSTD_compress(packed.data(), packed.size(), texture.levels[level].data(), texture.levels[level].size(), 3);
    put64(out, 80 + 24 * level, out.size());
    put64(out, 80 + 24 * level + 8, size);
    out.insert(out.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(size));
  }
  return out;
}

void expect_same(const ktx::Texture& read, const ktx::Texture& written) {
  EXPECT_EQ(read.vk_format, written.vk_format);
  EXPECT_EQ(read.type_size, written.type_size);
  EXPECT_EQ(read.pixel_width, written.pixel_width);
  EXPECT_EQ(read.pixel_height, written.pixel_height);
  EXPECT_EQ(read.face_count, written.face_count);
  EXPECT_EQ(read.level_count, written.level_count);
  EXPECT_EQ(read.levels, written.levels);
}

TEST(KtxReader, ReadsBackWhatTheWriterWrote) {
  for (const ktx::Texture& texture : {patterned(97, 16, 5, 6), patterned(37, 8, 1, 1), patterned(23, 5, 3, 1)}) {
    auto read = ktx::decode(*ktx::encode(texture));
    ASSERT_TRUE(read) << read.error().message();
    EXPECT_EQ(read->supercompression_scheme, 0u);
    expect_same(*read, texture);
  }
}

TEST(KtxReader, InflatesZstandardLevels) {
  const ktx::Texture texture = patterned(109, 8, 4, 6);
  auto read = ktx::decode(zstd_file(texture));
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_EQ(read->supercompression_scheme, 2u);
  expect_same(*read, texture);
}

TEST(KtxReader, FacesAreAddressedByLevelLayerAndFace) {
  ktx::Texture texture = patterned(37, 4, 2, 6);
  const auto face = texture.image(1, 0, 3);
  ASSERT_EQ(face.size(), 2u * 2 * 4);
  EXPECT_EQ(face.data(), texture.levels[1].data() + 3 * 16);
  EXPECT_TRUE(texture.image(2, 0, 0).empty());
  EXPECT_TRUE(texture.image(0, 1, 0).empty());
  EXPECT_TRUE(texture.image(0, 0, 6).empty());
}

TEST(KtxReader, RefusesBrokenAndForeignFiles) {
  const std::vector<std::byte> good = *ktx::encode(patterned(37, 4, 2, 6));
  struct Case {
    const char* name;
    std::function<void(std::vector<std::byte>&)> edit;
    ktx::Error::Kind kind;
    std::string message;
  };
  const Case cases[] = {
      {"empty", [](auto& b) { b.clear(); }, ktx::Error::Kind::NotKtx2,
       "KTX2: the data does not start with the KTX 2.0 identifier"},
      {"KTX 1 identifier", [](auto& b) { b[5] = std::byte('1'); }, ktx::Error::Kind::NotKtx2,
       "KTX2: the data does not start with the KTX 2.0 identifier"},
      {"BasisLZ", [](auto& b) { put32(b, 44, 1); }, ktx::Error::Kind::UnsupportedSupercompression,
       "KTX2: supercompression scheme BasisLZ (1) is not supported"},
      {"ZLIB", [](auto& b) { put32(b, 44, 3); }, ktx::Error::Kind::UnsupportedSupercompression,
       "KTX2: supercompression scheme ZLIB (3) is not supported"},
      {"unknown scheme", [](auto& b) { put32(b, 44, 9); }, ktx::Error::Kind::UnsupportedSupercompression,
       "KTX2: supercompression scheme 9 is unknown and not supported"},
      {"block-compressed format", [](auto& b) { put32(b, 12, 131); }, ktx::Error::Kind::UnsupportedFormat,
       "KTX2: vkFormat 131 is not supported"},
      {"wrong typeSize", [](auto& b) { put32(b, 16, 4); }, ktx::Error::Kind::Malformed,
       "KTX2: typeSize 4 does not match vkFormat 37"},
      {"three faces", [](auto& b) { put32(b, 36, 3); }, ktx::Error::Kind::Malformed, "KTX2: faceCount is 3, not 1 or 6"},
      {"non-square cube", [](auto& b) { put32(b, 24, 2); }, ktx::Error::Kind::Malformed,
       "KTX2: a cube map of 4 x 2 x 0 texels"},
      {"too many levels", [](auto& b) { put32(b, 40, 4); }, ktx::Error::Kind::Malformed,
       "KTX2: levelCount 4 exceeds the full chain of 3"},
      {"huge size", [](auto& b) { put32(b, 20, 1u << 20), put32(b, 24, 1u << 20); }, ktx::Error::Kind::Malformed,
       "KTX2: the image data would exceed 1 GiB"},
      {"level past the end", [](auto& b) { put64(b, 80, b.size() - 8); }, ktx::Error::Kind::Malformed,
       "KTX2: level 0 runs past the end of the file"},
      {"offset overflow", [](auto& b) { put64(b, 80, ~std::uint64_t(0)); }, ktx::Error::Kind::Malformed,
       "KTX2: level 0 runs past the end of the file"},
      {"short level", [](auto& b) { put64(b, 80 + 24 + 8, 15), put64(b, 80 + 24 + 16, 15); },
       ktx::Error::Kind::Malformed, "KTX2: level 1 holds 15 bytes, not 96"},
      {"descriptor past the end", [](auto& b) { put32(b, 52, 100000); }, ktx::Error::Kind::Malformed,
       "KTX2: the descriptor, key/value or global data run past the end of the file"},
      {"truncated", [](auto& b) { b.resize(b.size() - 1); }, ktx::Error::Kind::Malformed,
       "KTX2: level 0 runs past the end of the file"},
  };
  for (const Case& c : cases) {
    std::vector<std::byte> bytes = good;
    c.edit(bytes);
    auto read = ktx::decode(bytes);
    ASSERT_FALSE(read) << c.name;
    EXPECT_EQ(read.error().kind, c.kind) << c.name;
    EXPECT_EQ(read.error().message(), c.message) << c.name;
  }
}

TEST(KtxReader, RefusesZstandardLevelsThatDoNotInflateToTheirSize) {
  std::vector<std::byte> bytes = zstd_file(patterned(37, 4, 1, 1));
  const std::size_t offset = get64(bytes, 80);
  bytes[offset + 4] ^= std::byte{0xFF};  // inside the frame header
  auto read = ktx::decode(bytes);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().kind, ktx::Error::Kind::Decompression);
  EXPECT_TRUE(read.error().message().starts_with("KTX2: level 0")) << read.error().message();
}

TEST(KtxReader, AFrameClaimingMoreThanItsLevelIsRefusedAsItInflates) {
  // A level of 16 bytes whose stored frame holds 64: the header's sizes agree, the data not.
  ktx::Texture texture = patterned(37, 2, 1, 1);
  std::vector<std::byte> bytes = zstd_file(texture);
  const std::size_t offset = get64(bytes, 80);
  std::vector<std::byte> big(64, std::byte{7});
  std::vector<std::byte> packed(ZSTD_compressBound(big.size()));
  packed.resize(ZSTD_compress(packed.data(), packed.size(), big.data(), big.size(), 3));
  bytes.resize(offset);
  bytes.insert(bytes.end(), packed.begin(), packed.end());
  put64(bytes, 80 + 8, packed.size());
  auto read = ktx::decode(bytes);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().message(), "KTX2: level 0 inflates past 16 bytes");

  bytes.resize(bytes.size() - 3);  // the frame cut short
  put64(bytes, 80 + 8, packed.size() - 3);
  read = ktx::decode(bytes);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().kind, ktx::Error::Kind::Decompression);
}

TEST(KtxReader, ReadFileNamesAMissingFile) {
  auto read = ktx::read_file("/nonexistent-tarven-dir/in.ktx2");
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().message(), "KTX2: cannot open /nonexistent-tarven-dir/in.ktx2");
}

}  // namespace
