// Height fields from in-memory samples, binary files and PNG height maps.

#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include "tarvensim/loader/asset_loader.hpp"
#include "tarvensim/loader/hfield.hpp"
#include "tarven_utils/text.hpp"
#include "temp_dir.hpp"

namespace {

namespace vsd = velkora_scene_descriptor;
using common_compiler::error::LoadError;
using tarvensim::loader::ByteMap;
using tarvensim::loader::hfield::HFieldMap;
using tarvensim::loader::hfield::HFieldSetLoader;
using vsd::hfield::HFieldSource;

// Checks how height-field descriptions turn into height maps, and which error text comes back when
// they cannot. Small builders make a source from samples or from a path, and encode binary or PNG
// bytes in memory, so most tests need no disk. The load_one helper passes a source named "field"
// and a byte map through HFieldSetLoader, while the later tests write real files and go through
// load_hfields or Loader::load_asset. Most tests walk a table of cases in which an empty message
// means the load must succeed.
HFieldSource buffer_source(std::vector<float> samples, std::uint64_t nrow, std::uint64_t ncol,
                           float height_scale = 1.0f, std::array<float, 2> size = {1.0f, 1.0f}) {
  HFieldSource source;
  source.nrow = nrow;
  source.ncol = ncol;
  source.size = size;
  source.height_scale = height_scale;
  source.source_type = vsd::hfield::HFieldBuffer{std::move(samples), "samples"};
  return source;
}

// Leaves nrow, ncol and size at their defaults, because a file brings its own grid dimensions. A
// content type of nullopt leaves the choice of decoder to the file extension.
HFieldSource file_source(std::filesystem::path path, std::optional<std::string> content_type = std::nullopt,
                         float height_scale = 1.0f) {
  HFieldSource source;
  source.height_scale = height_scale;
  source.source_type = vsd::hfield::HFieldPath{std::move(path), std::move(content_type)};
  return source;
}

// The byte map is a by-value parameter, so what the loader takes out of it is invisible to the
// caller. With the default base, "t.hfield" is looked up under the key "/d/t.hfield", and a test's
// map must use that joined path.
std::expected<HFieldMap, LoadError> load_one(HFieldSource source, ByteMap bytes = {}, std::filesystem::path base = "/d") {
  return HFieldSetLoader{std::move(base), {{"field", std::move(source)}}}.load_from_bufs(bytes);
}

/// A binary height-field file: header nrow, ncol, then the samples, little-endian.
std::string binary_file(std::uint32_t nrow, std::uint32_t ncol, const std::vector<float>& samples) {
  // Shifting the value out byte by byte fixes the order whatever the host's endianness: nrow = 2
  // becomes 02 00 00 00. The dimensions are written as given and never compared with the sample
  // count, which lets tests build files whose header and length disagree.
  std::string bytes;
  auto put = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  put(nrow);
  put(ncol);
  for (float s : samples) {
    std::uint32_t raw = 0;
    // Copies the float's bit pattern, so a NaN sample reaches the file as a NaN. A numeric cast
    // would convert the value instead.
    std::memcpy(&raw, &s, sizeof raw);
    put(raw);
  }
  return bytes;
}

/// An 8-bit RGB PNG of `rows` (top row first) of grey values.
std::string png_file(const std::vector<std::vector<unsigned char>>& rows) {
  // The width comes from the first row, so rows must be non-empty and of equal length; the stride
  // of width * 3 below relies on it.
  const int height = static_cast<int>(rows.size());
  const int width = static_cast<int>(rows.front().size());
  std::vector<unsigned char> rgb;
  for (const auto& row : rows) {
    // The value goes into the red channel, with green and blue left at zero.
    for (unsigned char v : row) rgb.insert(rgb.end(), {v, 0, 0});
  }
  std::string bytes;
  // The lambda captures nothing because stb takes a plain function pointer; the output string
  // travels through the context argument instead.
  const auto append = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
  };
  stbi_write_png_to_func(append, &bytes, width, height, 3, rgb.data(), width * 3);
  return bytes;
}

// Heights are (sample − minimum) divided by a span and multiplied by height_scale, so the lowest
// sample lands on 0. The box top follows the highest resulting height, not height_scale: four
// equal samples at scale 3 give a top of 0.
TEST(HField, SamplesAreNormalisedToTheHeightScale) {
  struct Case {
    const char* label;
    std::vector<float> samples;
    float height_scale;
    std::vector<float> expected;
    float top;
  };
  // With a maximum of exactly zero the span is counted as if the maximum were 1: for {-4, -2, 0,
  // -4} it is 1 − (−4) = 5, so −2 gives 2 / 5 = 0.4 and 0 gives 4 / 5 = 0.8. Equal samples have a
  // span of 0 and must give zeros, not the NaN of 0 / 0.
  const Case cases[] = {
      {"increasing", {0, 1, 2, 3}, 2.0f, {0.0f, 2.0f / 3.0f, 4.0f / 3.0f, 2.0f}, 2.0f},
      {"all zero", {0, 0, 0, 0}, 2.0f, {0, 0, 0, 0}, 0.0f},
      {"maximum exactly zero", {-4, -2, 0, -4}, 1.0f, {0.0f, 0.4f, 0.8f, 0.0f}, 0.8f},
      {"all equal and not zero", {5, 5, 5, 5}, 3.0f, {0, 0, 0, 0}, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto fields = load_one(buffer_source(c.samples, 2, 2, c.height_scale));
    // ASSERT ends the test here on failure, since reading through an expected that holds no value
    // is undefined. The streamed error() is evaluated only when the check fails.
    ASSERT_TRUE(fields.has_value()) << fields.error().message();
    const auto& field = fields->at("field");
    ASSERT_EQ(field.heights.size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_FLOAT_EQ(field.heights[i], c.expected[i]) << i;
    EXPECT_FLOAT_EQ(field.bound.max.z(), c.top);
    // The bottom of the box is the same constant in all the cases, whatever the samples or the
    // scale.
    EXPECT_EQ(field.bound.min.z(), -1000.0f);
    EXPECT_EQ(field.name, "field");
  }
}

// The size holds half extents, so {5, 3} spans −5 to 5 in x and −3 to 3 in y. Columns run along x
// and rows along y, and n samples on an axis make n − 1 cells. The unequal counts would expose
// swapped dimensions.
TEST(HField, SpacingAndBoxFollowTheSizeAndGrid) {
  std::vector<float> samples(11 * 21, 0.0f);
  auto fields = load_one(buffer_source(samples, 11, 21, 1.0f, {5.0f, 3.0f}));
  ASSERT_TRUE(fields.has_value()) << fields.error().message();
  const auto& field = fields->at("field");
  EXPECT_EQ(field.nrow, 11u);
  EXPECT_EQ(field.ncol, 21u);
  // dx = 2·5 / 20 = 0.5, dy = 2·3 / 10 = 0.6.
  EXPECT_FLOAT_EQ(field.bound.min.x(), -5.0f);
  EXPECT_FLOAT_EQ(field.bound.max.x(), 5.0f);
  EXPECT_FLOAT_EQ(field.bound.min.y(), -3.0f);
  EXPECT_FLOAT_EQ(field.bound.max.y(), 3.0f);
}

TEST(HField, BinaryFilesAreReadAndTheirSizeChecked) {
  const std::string quoted = tarven_utils::text::debug(std::string("/d/t.hfield"));
  // Eight header bytes plus 6 samples of 4 bytes make 32, the length that the next check pins down
  // and the truncated and extended cases start from.
  const std::string good = binary_file(2, 3, {0, 1, 2, 3, 4, 5});
  ASSERT_EQ(good.size(), 32u);
  struct Case {
    const char* label;
    std::string bytes;
    std::string message;  // empty: loads
  };
  // The top-bit case guards the size computation against 32-bit wrap-around: 0x80000002 · 3 · 4
  // leaves 24 in the low 32 bits, and with the 8-byte header that would match this file's 32
  // bytes. The one-row and NaN files have the right length, so they pass the size check and fail
  // on the grid or sample rules, whose messages name the field instead of the path.
  const Case cases[] = {
      {"2 x 3 in 32 bytes", good, ""},
      {"28 bytes", good.substr(0, 28), "unexpected file size in file: " + quoted},
      {"36 bytes", good + std::string(4, '\0'), "unexpected file size in file: " + quoted},
      {"shorter than the header", good.substr(0, 7), "unexpected file size in file: " + quoted},
      {"zero rows", binary_file(0, 3, {}), "non-positive hfield dimensions in file : " + quoted},
      {"top bit set in a dimension", binary_file(0x80000002u, 3, {0, 1, 2, 3, 4, 5}),
       "unexpected file size in file: " + quoted},
      {"one row", binary_file(1, 3, {0, 1, 2}), "height field 'field' needs at least 2 rows and 2 columns, got 1 x 3"},
      {"non-finite sample", binary_file(2, 2, {0, 1, std::numeric_limits<float>::quiet_NaN(), 3}),
       "height field 'field' has a non-finite sample NaN at index 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto fields = load_one(file_source("t.hfield"), {{"/d/t.hfield", c.bytes}});
    if (c.message.empty()) {
      ASSERT_TRUE(fields.has_value()) << fields.error().message();
      const auto& field = fields->at("field");
      EXPECT_EQ(field.nrow, 2u);
      EXPECT_EQ(field.ncol, 3u);
      EXPECT_FLOAT_EQ(field.heights[4], 0.8f);  // (4 − 0) / 5
    } else {
      ASSERT_FALSE(fields.has_value());
      EXPECT_EQ(fields.error().message(), c.message);
    }
  }
}

TEST(HField, ContentTypeOrExtensionChoosesTheDecoder) {
  // The PNG lists its bright row first and the binary file lists its row of ones last. Image rows
  // are flipped on loading and binary rows are not, so both give the same heights.
  const std::string png = png_file({{255, 255}, {0, 0}});
  const std::string binary = binary_file(2, 2, {0, 0, 1, 1});
  struct Case {
    const char* label;
    const char* file;
    std::optional<std::string> content_type;
    std::string bytes;
    std::string message;
  };
  // A content type, when present, outranks the extension in both directions: PNG bytes load from
  // terrain.bin, and binary samples load from terrain.png. Extensions match without regard to
  // case. The bytes themselves are not used to guess a format, so a valid PNG with an unknown
  // extension is refused.
  const Case cases[] = {
      {"PNG by content type", "terrain.bin", "image/png", png, ""},
      {"no content type, unknown extension", "terrain.bin", std::nullopt, png, "Unsupported file suffix"},
      {"no extension", "terrain", std::nullopt, png, "Unsupported file suffix"},
      {"png extension", "terrain.png", std::nullopt, png, ""},
      {"PNG extension", "terrain.PNG", std::nullopt, png, ""},
      {"HFIELD extension", "terrain.HFIELD", std::nullopt, binary, ""},
      {"binary by content type", "terrain.png", "image/vnd.mujoco.hfield", binary, ""},
      {"bytes that are not a PNG", "terrain.png", std::nullopt, binary,
       "creating dynamic image failed: \"/d/terrain.png\": the file is not a PNG image"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto fields = load_one(file_source(c.file, c.content_type), {{std::filesystem::path("/d") / c.file, c.bytes}});
    if (c.message.empty()) {
      ASSERT_TRUE(fields.has_value()) << fields.error().message();
      // Both fixtures put the +Y row (row 1) at the top.
      EXPECT_EQ(fields->at("field").heights, (std::vector<float>{0, 0, 1, 1}));
    } else {
      ASSERT_FALSE(fields.has_value());
      EXPECT_EQ(fields.error().message(), c.message);
    }
  }
}

// Image row 0 must become the last grid row, here r == 3, since grid rows run towards +Y. The 4 x
// 3 shape also catches swapped width and height, and the brightest pixel reaches the full scale of
// 2.5.
TEST(HField, PngTopRowIsThePositiveYEdge) {
  const std::string png = png_file({{255, 255, 255}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
  auto fields = load_one(file_source("map.png", std::nullopt, 2.5f), {{"/d/map.png", png}});
  ASSERT_TRUE(fields.has_value()) << fields.error().message();
  const auto& field = fields->at("field");
  ASSERT_EQ(field.nrow, 4u);
  ASSERT_EQ(field.ncol, 3u);
  for (std::uint64_t r = 0; r < 4; ++r) {
    for (std::uint64_t c = 0; c < 3; ++c) EXPECT_EQ(field.heights[r * 3 + c], r == 3 ? 2.5f : 0.0f) << r << "," << c;
  }
}

TEST(HField, MalformedGridsAreRefusedWithTheFieldName) {
  struct Case {
    const char* label;
    HFieldSource source;
    std::string message;
  };
  // An empty sample list has its own message rather than a count of 0. The one-column case
  // supplies exactly 2 · 1 samples, so its count is right and the minimum grid size is what
  // refuses it.
  const Case cases[] = {
      {"no samples", buffer_source({}, 2, 2), "height field 'field' has no samples"},
      {"fewer samples than cells", buffer_source({0, 1, 2}, 2, 2), "height field 'field' has 3 samples for a grid of 2 x 2"},
      {"more samples than cells", buffer_source({0, 1, 2, 3, 4}, 2, 2),
       "height field 'field' has 5 samples for a grid of 2 x 2"},
      {"one column", buffer_source({0, 1}, 2, 1), "height field 'field' needs at least 2 rows and 2 columns, got 2 x 1"},
      {"infinite sample", buffer_source({0, 1, 2, std::numeric_limits<float>::infinity()}, 2, 2),
       "height field 'field' has a non-finite sample inf at index 3"},
      {"file without bytes", file_source("gone.hfield"), "failed to load buf: /d/gone.hfield"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // No byte map is passed, so the file case fails on the missing entry; the in-memory path does
    // not fall back to the disk.
    auto fields = load_one(c.source);
    ASSERT_FALSE(fields.has_value());
    EXPECT_EQ(fields.error().message(), c.message);
  }
}

TEST(HField, BufferLoadingTakesOnlyTheBytesItUses) {
  ByteMap bytes{{"/d/a.hfield", binary_file(2, 2, {0, 1, 2, 3})}, {"/d/unused.hfield", std::string("x")}};
  // Calls the loader directly because load_one would hide the change to the map. The path
  // "sub/../a.hfield" is normalised to "/d/a.hfield" before the lookup, and that entry is then
  // removed. The other entry stays and is not decoded, although "x" is no valid field.
  auto fields = HFieldSetLoader{"/d", {{"a", file_source("sub/../a.hfield")}}}.load_from_bufs(bytes);
  ASSERT_TRUE(fields.has_value()) << fields.error().message();
  EXPECT_EQ(bytes.size(), 1u);
  EXPECT_TRUE(bytes.contains("/d/unused.hfield"));
}

TEST(HField, FilesAreReadFromTheSourceDirectory) {
  TempDir dir;
  dir.write("maps/a.hfield", binary_file(2, 2, {0, 1, 2, 3}));
  const std::filesystem::path absolute = dir.write("b.png", png_file({{0, 255}, {0, 255}}));
  vsd::assets::AssetSpecs assets;
  assets.hfields.emplace("a", file_source("maps/../maps/a.hfield"));
  assets.hfields.emplace("b", file_source(absolute));  // an absolute path ignores the directory
  // The assets are passed as an lvalue because the second load below needs them again. Field "b"
  // has an absolute path, so "a" is what makes this load fail.
  auto set = tarvensim::loader::Loader{dir.path / "scene"}.load_asset(assets);
  ASSERT_FALSE(set.has_value());  // relative to <dir>/scene, which has no maps/

  auto found = tarvensim::loader::Loader{dir.path}.load_asset(assets);
  ASSERT_TRUE(found.has_value()) << found.error().message();
  ASSERT_EQ(found->hfields.len(), 2u);
  // Looks the fields up by name, so the check does not depend on their order in the set.
  EXPECT_EQ(found->hfields.at(*found->hfields.index_of("a")).heights, (std::vector<float>{0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f}));
  EXPECT_EQ(found->hfields.at(*found->hfields.index_of("b")).heights, (std::vector<float>{0, 1, 0, 1}));
}

TEST(HField, OnlyRegularFilesAreRead) {
  TempDir dir;
  std::filesystem::create_directories(dir.path / "dir.hfield");
  // Opening a FIFO for reading blocks until a writer appears, and none does here. The file type
  // therefore has to be checked before a blocking open, or this test would hang.
  ASSERT_EQ(::mkfifo((dir.path / "fifo.hfield").c_str(), 0600), 0);
  const std::filesystem::path target = dir.write("real.hfield", binary_file(2, 2, {0, 1, 2, 3}));
  std::filesystem::create_symlink(target, dir.path / "link.hfield");
  struct Case {
    const char* file;
    std::string message;
  };
  const Case cases[] = {
      {"dir.hfield", "Invalid path `" + (dir.path / "dir.hfield").string() + "`: asset file is not a regular file"},
      {"fifo.hfield", "Invalid path `" + (dir.path / "fifo.hfield").string() + "`: asset file is not a regular file"},
      {"missing.hfield", "read_to_buf failed: " + (dir.path / "missing.hfield").string() + ": No such file or directory"},
      {"link.hfield", ""},  // a link to a regular file is followed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // load_hfields reads from the disk itself, unlike load_from_bufs.
    auto fields = HFieldSetLoader{dir.path, {{"f", file_source(c.file)}}}.load_hfields();
    if (c.message.empty()) {
      EXPECT_TRUE(fields.has_value()) << fields.error().message();
    } else {
      ASSERT_FALSE(fields.has_value());
      EXPECT_EQ(fields.error().message(), c.message);
    }
  }
}

}  // namespace

namespace {

TEST(HField, EmptySourceDirectoryMeansTheWorkingDirectory) {
  TempDir dir;
  dir.write("fields/flat.hfield", binary_file(2, 2, {1, 1, 1, 1}));
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path);
  vsd::assets::AssetSpecs assets;
  assets.hfields.emplace("flat", file_source("fields/flat.hfield"));
  auto set = tarvensim::loader::Loader{}.load_asset(std::move(assets));
  // Restored before the first ASSERT: a failed ASSERT returns at once and would leave later tests
  // in the process running in the temporary directory.
  std::filesystem::current_path(previous);
  ASSERT_TRUE(set.has_value()) << set.error().message();
  // Four equal samples of 1 normalise to 0, so the stored values do not come back.
  EXPECT_EQ(set->hfields.at(0).heights, (std::vector<float>{0, 0, 0, 0}));
}

}  // namespace
