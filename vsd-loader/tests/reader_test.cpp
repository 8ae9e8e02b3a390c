// Reading composition files from JSON and MessagePack, and anchoring their paths.

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <msgpack.hpp>

#include "vsd_loader/reader.hpp"

namespace vsd_loader::reader {
namespace {

namespace vsd = velkora_scene_descriptor;
using vsdx::Include;
using vsdx::VsdX;

// The file name can settle the form: "a.vsdx.json" must be a composition and "a.vsd.json" is read
// as a bare scene. A plain "a.json" is decided by content, which is why "{}" reads there but lacks
// its includes under "a.vsdx.json".
TEST(DeserializeVsdx, NameAndContentPickTheRecord) {
  const struct {
    const char* path;
    const char* json;
    std::string error;  // empty: reads
    std::string scene_name;
    std::size_t includes;
  } cases[] = {
      {"a.json", R"({"includes": [], "vsd": {}})", "", "", 0},
      {"a.json", "{}", "", "", 0},
      {"a.vsdx.json", "{}", "missing field `includes` at line 1 column 2", "", 0},
      {"a.vsdx.json", R"({"name": "s"})", "missing field `includes` at line 1 column 13", "", 0},
      {"a.vsd.json", R"({"name": "s"})", "", "s", 0},
      {"a.json", R"({"name": "s"})", "", "s", 0},
      {"/w/vsd.json", R"({"name": "s"})", "", "s", 0},
      {"scene.vsdx.json", R"({"includes": [{"path": "arm.xml"}], "vsd": {"name": "c"}})", "", "c", 1},
      // A bare scene's reader skips unknown keys, so in a.vsd.json the includes are ignored.
      {"a.vsd.json", R"({"includes": [{"path": "arm.xml"}], "vsd": {}})", "", "", 0},
      // An object meant as a composition reports its own failure, not the bare scene's.
      {"a.json", R"({"vsd": {}})", "missing field `includes` at line 1 column 11", "", 0},
      {"a.json", R"({"includes": [{"path": 5}], "vsd": {}})",
       "invalid type: integer `5`, expected path string at line 1 column 25", "", 0},
      {"a.json", R"({"name": "s", "includes": {}})", "invalid type: map, expected a sequence at line 1 column 27", "",
       0},
      // Anything else that is no composition is read as a bare scene, with that reader's message.
      {"a.json", R"({"name": 5})", "invalid type: integer `5`, expected a string at line 1 column 11", "", 0},
      {"a.json", "5", "invalid type: integer `5`, expected struct World at line 1 column 1", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.json);
    auto read = deserialize_vsdx(c.json, c.path);
    // An empty error marks a row that must read. Failing rows stop here because there is no value
    // to look into.
    if (!c.error.empty()) {
      ASSERT_FALSE(read.has_value());
      EXPECT_TRUE(std::holds_alternative<LoadError::Parse>(read.error().value));
      // The position is part of the compared text. A missing field is reported at the closing
      // brace, so column 13 for the 13 characters of the "s" scene. A number inside an object is
      // reported one past its digit: in {"name": 5} the 5 stands at column 10 and the message says
      // 11.
      EXPECT_EQ(read.error().message(), c.error);
      continue;
    }
    ASSERT_TRUE(read.has_value()) << read.error().message();
    EXPECT_EQ(read->vsd.name, c.scene_name);
    EXPECT_EQ(read->includes.size(), c.includes);
  }
}

// The content "{}" would read under "a.json", so the refusal must come from the path.
// std::filesystem gives ".." as the stem of "dir/..", but the reader counts that path as having
// none.
TEST(DeserializeVsdx, PathsWithoutFileStemAreRefused) {
  for (const char* path : {"", "/", "dir/.."}) {
    auto read = deserialize_vsdx("{}", path);
    ASSERT_FALSE(read.has_value()) << path;
    EXPECT_EQ(read.error().message(), std::string("Invalid path `") + path + "`: path has no file stem");
  }
}

// The array form goes by position: path, position, orientation, name, then the switches. Six
// elements are enough, the last two switches taking their defaults, while an array of three ends
// before the name and is refused.
TEST(DeserializeVsdx, IncludeDefaultsAndArrayForm) {
  auto read = deserialize_vsdx(R"({"includes": [
      {"path": "arm.xml"},
      {"path": "b.urdf", "name": "b", "position": [1, 2, 3], "orientation": [0, 0, 2, 0], "use_visual": true,
       "use_statistics": true},
      ["c.json", [4, 5, 6], [0, 0, 1, 0], null, false, true]], "vsd": {}})",
                               "a.json");
  ASSERT_TRUE(read.has_value()) << read.error().message();
  ASSERT_EQ(read->includes.size(), 3u);
  const Include& plain = read->includes[0];
  EXPECT_EQ(plain.path, "arm.xml");
  EXPECT_EQ(plain.position, Eigen::Vector3f::Zero());
  // Eigen lists the coefficients as x, y, z, w, so this is the identity, in the same order as the
  // JSON array.
  EXPECT_EQ(plain.orientation.coeffs(), Eigen::Vector4f(0, 0, 0, 1));
  EXPECT_EQ(plain.name, std::nullopt);
  EXPECT_FALSE(plain.use_visual || plain.use_compile_options || plain.use_simulate_option || plain.use_statistics);

  const Include& full = read->includes[1];
  EXPECT_EQ(full.name, "b");
  EXPECT_EQ(full.position, Eigen::Vector3f(1, 2, 3));
  EXPECT_EQ(full.orientation.coeffs(), Eigen::Vector4f(0, 0, 2, 0));  // kept unnormalised
  EXPECT_TRUE(full.use_visual && full.use_statistics);
  EXPECT_FALSE(full.use_compile_options || full.use_simulate_option);

  const Include& array = read->includes[2];
  EXPECT_EQ(array.path, "c.json");
  EXPECT_EQ(array.position, Eigen::Vector3f(4, 5, 6));
  EXPECT_EQ(array.orientation.coeffs(), Eigen::Vector4f(0, 0, 1, 0));
  // The sixth element is the second switch, after the explicit false for use_visual.
  EXPECT_TRUE(array.use_compile_options);
  EXPECT_FALSE(array.use_visual || array.use_simulate_option || array.use_statistics);

  auto short_array = deserialize_vsdx(R"({"includes": [["c.json", [4, 5, 6], [0, 0, 0, 1]]], "vsd": {}})", "a.json");
  ASSERT_FALSE(short_array.has_value());
  EXPECT_EQ(short_array.error().message(), "invalid length 3, expected struct Include with 8 elements at line 1 column 49");
}

Include include_of(const std::filesystem::path& path) {
  Include include;
  include.path = path;
  return include;
}

// Relative paths are joined to the base and then normalised: "/w/../m/arm.xml" becomes
// "/m/arm.xml". An absolute path ignores the base but still loses its "." step. The mesh path
// inside the scene's assets gets the same treatment as the includes.
TEST(AddAbsoluteBase, AnchorsIncludesAndAssetsToTheBase) {
  VsdX vsdx;
  vsdx.includes = {include_of("../m/arm.xml"), include_of("/abs/./b.urdf"), include_of("c/d.json")};
  vsd::mesh::MeshAsset mesh;
  mesh.source = vsd::mesh::MeshPath{"meshes/../box.stl", {}};
  vsdx.vsd.assets.meshes.emplace("box", mesh);
  ASSERT_TRUE(add_absolute_base_to_vsdx(vsdx, "/w").has_value());
  EXPECT_EQ(vsdx.includes[0].path, "/m/arm.xml");
  EXPECT_EQ(vsdx.includes[1].path, "/abs/b.urdf");
  EXPECT_EQ(vsdx.includes[2].path, "/w/c/d.json");
  EXPECT_EQ(std::get<vsd::mesh::MeshPath>(vsdx.vsd.assets.meshes.at("box").source).path, "/w/box.stl");
}

// The expected paths are built from the working directory at run time, so the test does not depend
// on where it is started. The directory "sub" need not exist.
TEST(AddAbsoluteBase, RelativeAndEmptyBasesResolveAgainstTheWorkingDirectory) {
  const std::filesystem::path cwd = std::filesystem::current_path();
  const struct {
    const char* base;
    std::filesystem::path expected;
  } cases[] = {{"", cwd / "arm.xml"}, {"sub", cwd / "sub/arm.xml"}, {"./sub/", cwd / "sub/arm.xml"}};
  for (const auto& c : cases) {
    VsdX vsdx;
    vsdx.includes = {include_of("arm.xml")};
    ASSERT_TRUE(add_absolute_base_to_vsdx(vsdx, c.base).has_value()) << c.base;
    // Path equality compares the elements as written, so a "." left over from "./sub/" would fail
    // here.
    EXPECT_EQ(vsdx.includes[0].path, c.expected) << c.base;
  }
}

// ---- MessagePack ---------------------------------------------------------------

using Packer = msgpack::packer<std::stringstream>;

/// Packs with `write` and returns the bytes.
template <class Write>
std::vector<std::uint8_t> pack(Write write) {
  // The packer writes through a reference to the stream, which therefore has to be declared first
  // and outlive it.
  std::stringstream out;
  Packer packer(out);
  write(packer);
  const std::string text = out.str();
  // The braces choose the iterator-pair constructor, since string iterators do not convert to
  // bytes. The string keeps its length, so zero bytes inside the packed data survive.
  return {text.begin(), text.end()};
}

// A MessagePack string is a header with the length followed by the raw bytes, so both calls belong
// together.
void str(Packer& p, const std::string& s) { p.pack_str(s.size()).pack_str_body(s.data(), s.size()); }
// The same text with the binary marker, for keys that a writer packed as bytes.
void bin(Packer& p, const std::string& s) { p.pack_bin(s.size()).pack_bin_body(s.data(), s.size()); }

TEST(DeserializeVsdxMsgpack, CompositionsAndBareScenes) {
  // {b"includes": [{0: "arm.xml", "name": "a"}], b"vsd": {"name": "c"}}
  const auto binary_keys = pack([](Packer& p) {
    // The packer does not check the counts it is given, so a map of 2 must be followed by exactly
    // two keys and two values.
    p.pack_map(2);
    bin(p, "includes");
    p.pack_array(1);
    p.pack_map(2);
    // An integer key stands for the field's position, and path is the first field of an include.
    // Integer and string keys may be mixed in one map.
    p.pack_uint8(0);
    str(p, "arm.xml");
    str(p, "name");
    str(p, "a");
    bin(p, "vsd");
    p.pack_map(1);
    str(p, "name");
    str(p, "c");
  });
  auto read = deserialize_vsdx_msgpack(binary_keys);
  ASSERT_TRUE(read.has_value()) << read.error().message();
  EXPECT_EQ(read->vsd.name, "c");
  ASSERT_EQ(read->includes.size(), 1u);
  EXPECT_EQ(read->includes[0].path, "arm.xml");
  EXPECT_EQ(read->includes[0].name, "a");

  // With neither composition key in the map the bytes are read as a bare scene, which gives a
  // composition without includes.
  auto bare = deserialize_vsdx_msgpack(pack([](Packer& p) {
    p.pack_map(1);
    str(p, "name");
    str(p, "s");
  }));
  ASSERT_TRUE(bare.has_value()) << bare.error().message();
  EXPECT_EQ(bare->vsd.name, "s");
  EXPECT_TRUE(bare->includes.empty());
}

// The expected byte offsets follow from the packed sizes: small maps, small integers and short
// string headers take one byte, a short binary header two.
TEST(DeserializeVsdxMsgpack, FailuresReportTheMeantRecord) {
  const struct {
    std::vector<std::uint8_t> bytes;
    std::string error;
  } cases[] = {
      // A map with a composition key (string or binary) reports the composition's failure,
      // at the marker where the read stopped.
      {pack([](Packer& p) {
         // Byte 0 is the map and bytes 1 to 5 are the key, two for its header and three for its
         // letters. The empty map at byte 6 is the last marker read before the missing field is
         // noticed.
         p.pack_map(1);
         bin(p, "vsd");
         p.pack_map(0);
       }),
       "missing field `includes` at byte 6"},
      {pack([](Packer& p) {
         // The map takes byte 0 and the key bytes 1 to 9, so the 3 stands at byte 10.
         p.pack_map(2);
         str(p, "includes");
         p.pack_uint8(3);
         str(p, "vsd");
         p.pack_map(0);
       }),
       "invalid type: integer `3`, expected a sequence at byte 10"},
      // Otherwise the bare scene's failure.
      {pack([](Packer& p) {
         // The key "name" fills bytes 1 to 5, which puts the 3 at byte 6.
         p.pack_map(1);
         str(p, "name");
         p.pack_uint8(3);
       }),
       "invalid type: integer `3`, expected a string at byte 6"},
      {pack([](Packer& p) { p.pack_true(); }), "invalid type: boolean `true`, expected struct World at byte 0"},
  };
  for (const auto& c : cases) {
    auto read = deserialize_vsdx_msgpack(c.bytes);
    ASSERT_FALSE(read.has_value()) << c.error;
    EXPECT_TRUE(std::holds_alternative<LoadError::Parse>(read.error().value));
    EXPECT_EQ(read.error().message(), c.error);
  }
}

// The arrays sit under a key the scene does not know. Its value is skipped, yet the levels inside
// it still count towards the limit.
TEST(DeserializeVsdxMsgpack, DeepNestingIsRefused) {
  const auto deep = pack([](Packer& p) {
    p.pack_map(2);
    str(p, "includes");
    // The include list is present though empty, so a missing field cannot be the reason for the
    // failure.
    p.pack_array(0);
    str(p, "vsd");
    p.pack_map(1);
    str(p, "unknown");
    // An array of one element takes a single byte, so one more level is one more byte and the
    // failing offset can be worked out by counting.
    for (int i = 0; i < 100'000; ++i) p.pack_array(1);
    // The nil fills the innermost array, which makes the document complete and leaves its depth as
    // the reason for refusal.
    p.pack_nil();
  });
  auto read = deserialize_vsdx_msgpack(deep);
  ASSERT_FALSE(read.has_value());
  // Two maps, then the arrays from byte 24: the 99,999th array is the 100,001st level.
  EXPECT_EQ(read.error().message(), "nesting deeper than 100000 levels at byte 100022");
}

}  // namespace
}  // namespace vsd_loader::reader
