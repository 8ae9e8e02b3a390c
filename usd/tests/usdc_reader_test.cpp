#include "usd/usdc_reader.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

#include "fixture_path.hpp"
#include "support/crate_writer.hpp"
#include "support/hand_crate.hpp"

namespace usd {
namespace {

using testing::fixture;
using testing::hand_written_crate;

template <class T>
std::string patched(std::string bytes, std::uint64_t at, T value) {
  std::memcpy(bytes.data() + at, &value, sizeof(T));
  return bytes;
}

TEST(UsdcReader, HandWrittenCrateReadsToTheExpectedLayer) {
  auto layer = parse_usdc(hand_written_crate().bytes, "hand.usdc");
  ASSERT_TRUE(layer) << layer.error().message();
  EXPECT_EQ(layer->dump(), testing::hand_written_crate_dump());
  EXPECT_EQ(layer->identifier, "hand.usdc");
}

TEST(UsdcReader, DamagedCratesGiveOneErrorNamingTheFile) {
  testing::HandCrate crate = hand_written_crate();
  const std::string& good = crate.bytes;
  std::string bad_magic = good;
  bad_magic[7] = 'X';
  std::string version = good;
  version[8] = 1;
  version[9] = 0;
  struct Case {
    std::string name;
    std::string bytes;
    std::string what;
  };
  std::vector<Case> cases{
      {"bad magic", bad_magic, "BOOTSTRAP at byte 0: the file does not start with \"PXR-USDC\""},
      {"version 1.0.0", version, "BOOTSTRAP at byte 8: version 1.0.0 is not supported (0.7.0 to 0.10.x are)"},
      {"corrupt LZ4", patched(good, crate.tokens_section + 25, std::uint8_t{0x0F}), "TOKENS at byte 486: token text has corrupt LZ4 data (decoding stops at its byte 4)"},
      {"bad index", patched(good, crate.strings_section + 8, std::uint32_t{99}), "STRINGS at byte 707: string 0 names token 99 of 34"},
      {"jump past the end", hand_written_crate(50).bytes, "PATHS at byte 1343: a path jump leads to entry 51 of 11"},
      {"string count 2^60", patched(good, crate.strings_section, std::uint64_t{1} << 60),
       "STRINGS at byte 699: string count 1152921504606846976 exceeds the section (16 bytes left for 4-byte items)"},
      {"array count 2^60", patched(good, crate.int_array, std::uint64_t{1} << 60),
       "VALUES at byte 112: array count 1152921504606846976 exceeds what 12 compressed bytes hold (field default of "
       "/P.ints)"},
      {"table of contents past the end", patched(good, 16, std::int64_t{1} << 40),
       "BOOTSTRAP at byte 16: table of contents offset 1099511627776 is outside the file of 1787 bytes"},
      {"short header", good.substr(0, 40), "BOOTSTRAP at byte 0: the file of 40 bytes is shorter than its 88-byte header"},
  };
  for (const Case& c : cases) {
    auto layer = parse_usdc(c.bytes, "bad.usdc");
    ASSERT_FALSE(layer) << c.name;
    EXPECT_EQ(layer.error().message(), "bad.usdc: invalid USD crate file: " + c.what) << c.name;
  }
}

// Version 0.9.0 added timecode values (type 56), single and in arrays.
TEST(UsdcReader, TimecodeValuesNeedVersion0_9) {
  Layer layer;
  layer.specs["/"] = Spec{SpecType::PseudoRoot, {}};
  layer.specs["/P"] = Spec{SpecType::Prim, {{"specifier", Value{"specifier", std::string("def")}}}};
  layer.specs["/P.t"] = Spec{SpecType::Attribute, {{"typeName", Value{"token", std::string("timecode")}},
                                                   {"default", Value{"timecode", 2.5}}}};
  layer.specs["/P.ts"] = Spec{SpecType::Attribute, {{"typeName", Value{"token", std::string("timecode[]")}},
                                                    {"default", Value{"timecode[]", std::vector<double>{1.0, 0.25}}}}};
  std::string bytes = testing::write_usdc(layer);
  EXPECT_EQ(bytes.substr(8, 3), std::string({0, 9, 0}));
  auto read = parse_usdc(bytes, "t.usdc");
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_EQ(read->dump(), layer.dump());
}

/// A layer of prims nested `levels` deep: /P, /P/P, ...
Layer nested_prims(std::size_t levels) {
  Layer layer;
  layer.specs["/"] = Spec{SpecType::PseudoRoot, {}};
  std::string path;
  for (std::size_t i = 0; i < levels; ++i) {
    path += "/P";
    layer.specs[path] = Spec{SpecType::Prim, {{"specifier", Value{"specifier", std::string("def")}}}};
  }
  return layer;
}

TEST(UsdcReader, DeeplyNestedPathsAreRead) {
  auto deep = parse_usdc(testing::write_usdc(nested_prims(2000)), "deep.usdc");
  ASSERT_TRUE(deep) << deep.error().message();
  EXPECT_EQ(deep->specs.size(), 2001u);
}

TEST(UsdcReader, ALayerFileIsReadByItsFirstBytesNotItsName) {
  auto text = read_layer_file(fixture("grammar/grammar.usda"));
  ASSERT_TRUE(text) << text.error().message();
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("usd_tests_layer_by_first_bytes_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  for (const char* form : {"grammar/grammar.usdc", "grammar/grammar.usda"}) {
    std::filesystem::path file = folder / "grammar.usd";
    std::ofstream(file, std::ios::binary) << testing::read_text(fixture(form));
    auto layer = read_layer_file(file);
    ASSERT_TRUE(layer) << layer.error().message();
    EXPECT_EQ(layer->dump(), text->dump()) << form;
  }
  std::filesystem::remove_all(folder);
}

/// Every prefix of a crate and every seeded byte flip give a layer or one crate error.
TEST(UsdcReader, CutAndFlippedCratesGiveALayerOrAnError) {
  for (const std::string& name : {std::string("grammar/grammar.usdc"), std::string("arcs/root.usdc")}) {
    std::string bytes = testing::read_text(fixture(name));
    ASSERT_TRUE(parse_usdc(bytes, "f.usdc"));
    for (std::size_t size = 0; size < bytes.size(); ++size) {
      auto layer = parse_usdc(std::string_view(bytes).substr(0, size), "f.usdc");
      ASSERT_FALSE(layer) << name << " cut at " << size;
      ASSERT_TRUE(layer.error().message().starts_with("f.usdc: invalid USD crate file: ")) << layer.error().message();
    }
  }
  std::string bytes = testing::read_text(fixture("grammar/grammar.usdc"));
  std::mt19937_64 random(45);
  std::size_t read = 0;
  for (int round = 0; round < 10000; ++round) {
    std::string damaged = bytes;
    std::size_t at = random() % damaged.size();
    damaged[at] = static_cast<char>(damaged[at] ^ static_cast<char>(1 + random() % 255));
    auto layer = parse_usdc(damaged, "f.usdc");
    if (layer) {
      ++read;
      continue;
    }
    ASSERT_TRUE(layer.error().message().starts_with("f.usdc: invalid USD crate file: ")) << layer.error().message();
  }
  // Most flips land in values or padding and still read.
  EXPECT_GT(read, 0u);
}

}  // namespace
}  // namespace usd
