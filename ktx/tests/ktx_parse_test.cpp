// Cross-checks with an independent KTX2 implementation, ktx-parse under node: it reads the
// files of our writer, and our reader reads the files it makes.

#include <bit>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <zstd.h>

#include "ktx/reader.hpp"
#include "ktx/writer.hpp"
#include "support/ktx_parse_bridge.hpp"

namespace {

using nlohmann::json;

class KtxParse : public ::testing::Test {
protected:
  void SetUp() override {
    if (auto missing = ktx_test::node_missing()) GTEST_SKIP() << *missing;
  }

  json describe(const std::filesystem::path& file) {
    const ktx_test::BridgeRun run = ktx_test::run_bridge({"describe", file.string()});
    EXPECT_EQ(run.exit_code, 0) << run.out;
    return json::parse(run.out);
  }
};

void write_bytes(const std::filesystem::path& path, std::span<const std::byte> bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

ktx::Texture patterned(std::uint32_t format, std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                       std::uint32_t faces) {
  ktx::Texture texture = *ktx::Texture::create(format, width, height, levels, faces);
  std::uint32_t n = 0;
  for (auto& level : texture.levels)
    for (std::byte& b : level) b = std::byte((n++ * 29u + 7u) & 0xFF);
  return texture;
}

/// The sample records of a 4-channel format as ktx-parse takes them (bitLength stored
/// minus one, as in the file).
json samples(std::uint32_t bits, bool is_float, bool srgb) {
  json out = json::array();
  const std::uint32_t channels[] = {0, 1, 2, 15};
  for (std::uint32_t i = 0; i < 4; ++i) {
    std::uint32_t type = channels[i];
    if (is_float) type |= 0xC0;
    if (srgb && channels[i] == 15) type |= 0x10;
    out.push_back({{"bitOffset", i * bits},
                   {"bitLength", bits - 1},
                   {"channelType", type},
                   {"sampleLower", is_float ? std::bit_cast<std::uint32_t>(-1.0f) : 0u},
                   {"sampleUpper", is_float ? std::bit_cast<std::uint32_t>(1.0f) : 255u}});
  }
  return out;
}

/// Has ktx-parse write `texture` (each level compressed with libzstd when `zstd`) and
/// returns the file.
std::filesystem::path made_by_ktx_parse(const ktx::Texture& texture, bool srgb, bool zstd,
                                        const std::filesystem::path& dir) {
  json description = {{"vkFormat", texture.vk_format},
               {"typeSize", texture.type_size},
               {"pixelWidth", texture.pixel_width},
               {"pixelHeight", texture.pixel_height},
               {"pixelDepth", 0},
               {"layerCount", 0},
               {"faceCount", texture.face_count},
               {"levelCount", texture.level_count},
               {"supercompressionScheme", zstd ? 2 : 0},
               {"transferFunction", srgb ? 2 : 1},
               {"bytesPlane0", zstd ? 0u : texture.type_size * 4},
               {"samples", samples(texture.type_size * 8, texture.type_size > 1, srgb)},
               {"levels", json::array()}};
  for (std::uint32_t level = 0; level < texture.level_count; ++level) {
    const std::vector<std::byte>& data = texture.levels[level];
    std::vector<std::byte> stored = data;
    if (zstd) {
      stored.resize(ZSTD_compressBound(data.size()));
      stored.resize(ZSTD_compress(stored.data(), stored.size(), data.data(), data.size(), 5));
    }
    const std::filesystem::path file = dir / ("level" + std::to_string(level) + ".bin");
    write_bytes(file, stored);
    description["levels"].push_back({{"file", file.string()}, {"uncompressedByteLength", data.size()}});
  }
  std::ofstream(dir / "texture.json") << description.dump();
  const std::filesystem::path out = dir / "made.ktx2";
  const ktx_test::BridgeRun run = ktx_test::run_bridge({"make", (dir / "texture.json").string(), out.string()});
  EXPECT_EQ(run.exit_code, 0) << run.out;
  return out;
}

TEST_F(KtxParse, ReadsTheSamplerCubeOfOurWriter) {
  const std::filesystem::path dir = ktx_test::scratch_dir("parse-cube");
  const ktx::Texture texture = patterned(97, 512, 512, 9, 6);
  ASSERT_TRUE(ktx::write_file(texture, dir / "cube.ktx2"));
  const json got = describe(dir / "cube.ktx2");
  EXPECT_EQ(got["vkFormat"], 97);
  EXPECT_EQ(got["typeSize"], 2);
  EXPECT_EQ(got["pixelWidth"], 512);
  EXPECT_EQ(got["pixelHeight"], 512);
  EXPECT_EQ(got["pixelDepth"], 0);
  EXPECT_EQ(got["layerCount"], 0);
  EXPECT_EQ(got["faceCount"], 6);
  EXPECT_EQ(got["levelCount"], 9);
  EXPECT_EQ(got["supercompressionScheme"], 0);
  ASSERT_EQ(got["levels"].size(), 9u);
  EXPECT_EQ(got["levels"][8]["byteLength"], 6 * 2 * 2 * 8);
  EXPECT_EQ(got["levels"][0]["byteLength"], 6 * 512 * 512 * 8);
  const json& dfd = got["dfd"];
  EXPECT_EQ(dfd["vendorId"], 0);
  EXPECT_EQ(dfd["descriptorType"], 0);
  EXPECT_EQ(dfd["versionNumber"], 2);
  EXPECT_EQ(dfd["colorModel"], 1);
  EXPECT_EQ(dfd["colorPrimaries"], 1);
  EXPECT_EQ(dfd["transferFunction"], 1);
  EXPECT_EQ(dfd["flags"], 0);
  EXPECT_EQ(dfd["texelBlockDimension"], json::array({0, 0, 0, 0}));
  EXPECT_EQ(dfd["bytesPlane"], json::array({8, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(dfd["samples"], samples(16, true, false));
}

TEST_F(KtxParse, ReadsAnSrgbImageOfOurWriter) {
  const std::filesystem::path dir = ktx_test::scratch_dir("parse-srgb");
  ASSERT_TRUE(ktx::write_file(patterned(43, 5, 3, 2, 1), dir / "image.ktx2"));
  const json got = describe(dir / "image.ktx2");
  EXPECT_EQ(got["vkFormat"], 43);
  EXPECT_EQ(got["faceCount"], 1);
  EXPECT_EQ(got["levels"][1]["byteLength"], 2 * 1 * 4);
  EXPECT_EQ(got["dfd"]["transferFunction"], 2);
  EXPECT_EQ(got["dfd"]["samples"], samples(8, false, true));
}

TEST_F(KtxParse, FilesMadeByKtxParseReadBackToTheSameTexels) {
  struct Case {
    const char* name;
    ktx::Texture texture;
    bool srgb, zstd;
  };
  const Case cases[] = {
      {"srgb-2d", patterned(43, 6, 4, 3, 1), true, false},
      {"float-cube", patterned(109, 4, 4, 3, 6), false, false},
      {"zstd-half-cube", patterned(97, 8, 8, 4, 6), false, true},
  };
  for (const Case& c : cases) {
    const std::filesystem::path file = made_by_ktx_parse(c.texture, c.srgb, c.zstd, ktx_test::scratch_dir(c.name));
    auto read = ktx::read_file(file);
    ASSERT_TRUE(read) << c.name << ": " << read.error().message();
    EXPECT_EQ(read->supercompression_scheme, c.zstd ? 2u : 0u) << c.name;
    EXPECT_EQ(read->vk_format, c.texture.vk_format) << c.name;
    EXPECT_EQ(read->pixel_width, c.texture.pixel_width) << c.name;
    EXPECT_EQ(read->pixel_height, c.texture.pixel_height) << c.name;
    EXPECT_EQ(read->face_count, c.texture.face_count) << c.name;
    EXPECT_EQ(read->level_count, c.texture.level_count) << c.name;
    EXPECT_EQ(read->levels, c.texture.levels) << c.name;
  }
}

}  // namespace
