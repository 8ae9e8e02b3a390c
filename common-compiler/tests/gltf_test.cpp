/*
 * Checks what the mesh loader makes of glTF and GLB bytes, from good reads to refused documents.
 * Most tests take a fresh copy of the square fixture as a JSON tree, change an entry or two, pack
 * it as a GLB in memory and hand it to TarvenMeshLoader::read_buf with a path. The outcome is a
 * set of meshes, a Compile error naming the primitive at fault, or a Parse error for a document or
 * buffer that cannot be read. Error messages are compared as text, so rewording one in the loader
 * means changing the tables here.
 */
#include "common_compiler/mesh/mesh_loader.hpp"

#include "gltf_fixture.hpp"
#include "mesh_fixtures.hpp"

#include <gtest/gtest.h>

namespace {

using common_compiler::error::LoadError;
using common_compiler::mesh::InFileMeshSet;
using common_compiler::mesh::TarvenMeshLoader;
using namespace mesh_fixtures;

// The square of the fixture: mesh 0 with float attributes, mesh 1's second primitive with
// normalised u8 texture coordinates (its line primitive skipped).
void expect_square(const InFileMeshSet& set, const std::string& name) {
  EXPECT_EQ(set.name, name);
  EXPECT_TRUE(set.materials.empty() && set.textures.empty());
  // A failed ASSERT returns from this helper only, not from the calling test; it keeps the
  // indexing below within bounds.
  ASSERT_EQ(set.meshes.size(), 2u);
  // A key is the mesh index, a slash and the primitive index. Skipped primitives keep their index,
  // so the triangles of mesh 1 are "1/1" although they are the only primitive read from it.
  EXPECT_EQ(set.meshes[0].first, "0/0");
  EXPECT_EQ(set.meshes[1].first, "1/1");
  const V3 square{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  for (const auto& [key, in_file] : set.meshes) {
    EXPECT_EQ(in_file.mesh.name, "");
    EXPECT_FALSE(in_file.material);
    EXPECT_EQ(vertices(in_file.mesh), square);
    EXPECT_EQ(triangles(in_file.mesh), (U3{{0, 1, 2}, {0, 2, 3}}));
    EXPECT_FALSE(in_file.mesh.tangents);
  }
  const auto& first = set.meshes[0].second.mesh;
  EXPECT_EQ(normals(first), V3(4, {0, 0, 1}));
  // Not flipped.
  EXPECT_EQ(texcoords(first), (V2{{0, 0}, {1, 0}, {1, 1}, {0, 0.5f}}));
  const auto& second = set.meshes[1].second.mesh;
  EXPECT_FALSE(second.normal);
  EXPECT_EQ(texcoords(second), (V2{{0, 0}, {1, 0}, {1, 1}, {0, 51.0f / 255.0f}}));
}

TEST(Gltf, ExternalBufferAndGlbGiveTheSameMeshes) {
  struct Case {
    const char* file;
    const char* spelled;
  };
  const Case cases[] = {{"square.gltf", "square.gltf"}, {"square.gltf", "square.GLTF"},
                        {"square.glb", "square.glb"},   {"square.glb", "square.GLB"},
                        // The reader tells the forms apart by content, not by extension.
                        {"square.glb", "square.gltf"}};
  for (const Case& c : cases) {
    const std::string path = (mesh_dir() / c.spelled).string();
    auto set = TarvenMeshLoader::read_buf(fixture(c.file), path);
    ASSERT_TRUE(set) << set.error().message();
    expect_square(*set, path);
  }
}

// Mode 0 is points and mode 5 a triangle strip. Strips are skipped like points and lines rather
// than split into triangles, and a document left with nothing to read is a success with no meshes,
// not an error.
TEST(Gltf, WithoutTrianglePrimitivesIsAnEmptySet) {
  auto doc = gltf_fixture::square();
  doc.root["meshes"][0]["primitives"][0]["mode"] = 0;
  doc.root["meshes"][1]["primitives"][1]["mode"] = 5;
  auto set = TarvenMeshLoader::read_buf(gltf_fixture::glb(doc), "m.glb");
  ASSERT_TRUE(set) << set.error().message();
  EXPECT_TRUE(set->meshes.empty());

  set = TarvenMeshLoader::read_buf(R"({"asset":{"version":"2.0"}})", "m.gltf");
  ASSERT_TRUE(set) << set.error().message();
  EXPECT_TRUE(set->meshes.empty());
  EXPECT_EQ(set->name, "m.gltf");
}

// Positions and indices are required, so a fault in either refuses the document. The bounds test
// is offset plus elements: 5 positions of 12 bytes need 60 of 48 bytes, and 6 indices of 2 bytes
// from offset 4 need 16 of 12. Three positions leave vertices 0 to 2 while the second triangle
// uses 3; the four normals then no longer match either, yet the index is what gets reported, so
// indices are checked before attribute counts.
TEST(Gltf, BadPrimitivesAreCompileErrors) {
  using nlohmann::json;
  struct Case {
    const char* what;
    std::function<void(json&)> change;
    const char* message;
  };
  const Case cases[] = {
      {"no position", [](json& r) { r["meshes"][1]["primitives"][1]["attributes"].erase("POSITION"); },
       "missing positions at file m.glb mesh 1 primitive 1"},
      {"positions past their view", [](json& r) { r["accessors"][0]["count"] = 5; },
       "missing positions at file m.glb mesh 0 primitive 0: accessor 0 (5 elements of 12 bytes, stride 12, at offset 0) "
       "is past the 48 bytes of buffer view 0"},
      // Checked against the view before any room is made for them.
      {"ten billion positions in a view of four", [](json& r) { r["accessors"][0]["count"] = 10'000'000'000ull; },
       "missing positions at file m.glb mesh 0 primitive 0: accessor 0 (10000000000 elements of 12 bytes, stride 12, at "
       "offset 0) is past the 48 bytes of buffer view 0"},
      // Only zeros, which a count of billions would fill gigabytes with.
      {"positions without a view", [](json& r) { r["accessors"][0].erase("bufferView"); },
       "missing positions at file m.glb mesh 0 primitive 0: accessor 0 has no buffer view"},
      {"positions of two components", [](json& r) { r["accessors"][0]["type"] = "VEC2"; },
       "missing positions at file m.glb mesh 0 primitive 0: POSITION is not three floats per vertex"},
      {"no indices", [](json& r) { r["meshes"][0]["primitives"][0].erase("indices"); },
       "missing indices at file m.glb mesh 0 primitive 0: the primitive has no index accessor"},
      {"indices past their view", [](json& r) { r["accessors"][3]["byteOffset"] = 4; },
       "missing indices at file m.glb mesh 0 primitive 0: accessor 3 (6 elements of 2 bytes, stride 2, at offset 4) is "
       "past the 12 bytes of buffer view 3"},
      {"index count not a multiple of 3", [](json& r) { r["accessors"][3]["count"] = 5; },
       "index count 5 is not a multiple of 3 at file m.glb mesh 0 primitive 0"},
      {"signed indices", [](json& r) { r["accessors"][3]["componentType"] = 5122; },
       "index component type 5122 is not an unsigned integer at file m.glb mesh 0 primitive 0"},
      {"index past the vertices", [](json& r) { r["accessors"][0]["count"] = 3; },
       "index 3 out of range of 3 vertices at file m.glb mesh 0 primitive 0"},
      {"signed texture coordinates",
       [](json& r) {
         // 5120 is a signed byte. With `normalized` kept true, the sign is the only thing left to
         // refuse.
         r["accessors"][5]["componentType"] = 5120;
         r["accessors"][5]["normalized"] = true;
       },
       "TEXCOORD_0 component type 5120 is not float or normalised unsigned byte or short at file m.glb mesh 1 "
       "primitive 1"},
      {"texture coordinates as plain unsigned bytes", [](json& r) { r["accessors"][5]["normalized"] = false; },
       "TEXCOORD_0 component type 5121 is not float or normalised unsigned byte or short at file m.glb mesh 1 "
       "primitive 1"},
      {"too few normals", [](json& r) { r["accessors"][1]["count"] = 3; },
       "NORMAL has 3 entries for 4 vertices at file m.glb mesh 0 primitive 0"},
  };
  for (const Case& c : cases) {
    // A new copy for each case, so that changes do not add up and each message has a single cause.
    auto doc = gltf_fixture::square();
    c.change(doc.root);
    auto set = TarvenMeshLoader::read_buf(gltf_fixture::glb(doc), "m.glb");
    ASSERT_FALSE(set) << c.what;
    // The document itself parses here; the kind of error separates a bad primitive from an
    // unreadable file, which gives Parse.
    EXPECT_TRUE(std::holds_alternative<LoadError::Compile>(set.error().value)) << c.what;
    EXPECT_EQ(set.error().message(), c.message) << c.what;
  }
}

TEST(Gltf, NormalisedShortTextureCoordinates) {
  auto doc = gltf_fixture::square();
  // Taken before the bytes are appended, as this is where the new view starts.
  const std::size_t offset = doc.data.size();
  // Four pairs of 16-bit values, written low byte first as glTF stores them. Normalised means
  // divided by 65535, so 13107 becomes 0.2, the last coordinate expected below.
  for (std::uint16_t v : {0, 0, 65535, 0, 65535, 65535, 0, 13107}) {
    doc.data.push_back(static_cast<std::uint8_t>(v & 0xff));
    doc.data.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  // The declared length has to grow with the data, or the new view would lie past the end of
  // buffer 0.
  doc.root["buffers"][0]["byteLength"] = doc.data.size();
  // The view and the accessor appended here are both used as index 6, which relies on the fixture
  // having six of each. Adding one to square.gltf means changing these numbers. The 16 bytes are 4
  // vertices of 2 components of 2 bytes.
  doc.root["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", 16}});
  doc.root["accessors"].push_back(
      {{"bufferView", 6}, {"componentType", 5123}, {"normalized", true}, {"count", 4}, {"type", "VEC2"}});
  doc.root["meshes"][1]["primitives"][1]["attributes"]["TEXCOORD_0"] = 6;
  auto set = TarvenMeshLoader::read_buf(gltf_fixture::glb(doc), "m.glb");
  ASSERT_TRUE(set) << set.error().message();
  EXPECT_EQ(texcoords(set->meshes[1].second.mesh), (V2{{0, 0}, {1, 0}, {1, 1}, {0, 0.2f}}));
}

// Normals and texture coordinates are optional: when their data cannot be reached the mesh is read
// without them. That differs from attributes that can be read but have a wrong count or component
// type, which are Compile errors in BadPrimitivesAreCompileErrors.
TEST(Gltf, UnreadableOptionalAttributesAreLeftOut) {
  auto doc = gltf_fixture::square();
  doc.root["accessors"][1]["byteOffset"] = 40;  // normals past their view
  doc.root["accessors"][2]["bufferView"] = 17;   // texture coordinates in no view
  auto set = TarvenMeshLoader::read_buf(gltf_fixture::glb(doc), "m.glb");
  ASSERT_TRUE(set) << set.error().message();
  EXPECT_FALSE(set->meshes[0].second.mesh.normal);
  EXPECT_FALSE(set->meshes[0].second.mesh.texcoord);

  doc = gltf_fixture::square();
  doc.root["accessors"][1].erase("bufferView");  // normals without a view: zeros only
  set = TarvenMeshLoader::read_buf(gltf_fixture::glb(doc), "m.glb");
  ASSERT_TRUE(set) << set.error().message();
  EXPECT_FALSE(set->meshes[0].second.mesh.normal);
  // Only the attribute at fault is dropped; its neighbour stays.
  EXPECT_TRUE(set->meshes[0].second.mesh.texcoord);
}

TEST(Gltf, UnreadableDocumentsAreParseErrors) {
  struct Case {
    std::string bytes;
    std::string path;
    std::string prefix;  // the reader's own text follows
    std::string suffix;
  };
  const std::string missing_buffer =
      R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":4,"uri":"missing.bin"}]})";
  const std::string dir = mesh_dir().string();
  const Case cases[] = {
      {"{", "m.gltf", "invalid content: <", "> at file m.gltf"},
      {R"({"asset":{}})", "m.gltf", "invalid content: <", "> at file m.gltf"},
      {std::string("glTF\x02\0\0\0", 8), "m.glb",
       "invalid GLB while probing meshopt: <GLB of 8 bytes is shorter than its 12-byte header>", ""},
      {missing_buffer, dir + "/m.gltf", "can't import buffer: <", "missing.bin> at file " + dir + "/m.gltf"},
      // A folder (as a device or a FIFO) is there but cannot be read as a buffer.
      {R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":4,"uri":"."}]})", dir + "/m.gltf",
       "can't import buffer: <File read error : " + dir + "/. : not a regular file", "> at file " + dir + "/m.gltf"},
      // The reader would take an offset of -12 or 1e+30 as 0, and keep an infinite bound.
      {"{\"asset\":{\"version\":\"2.0\"},\r\"accessors\":[{\"byteOffset\":-12}]}", "m.gltf",
       "invalid content: <line 2: `byteOffset` value `-12` is not a whole number from 0 to 9007199254740991> at file m.gltf", ""},
      {R"({"accessors":[{"count":1e+30}]})", "m.gltf",
       "invalid content: <line 1: `count` value `1e+30` is not a whole number from 0 to 9007199254740991> at file m.gltf", ""},
      {R"({"meshes":[{"primitives":[{"attributes":{"POSITION":1.5}}]}]})", "m.gltf",
       "invalid content: <line 1: `POSITION` value `1.5` is not a whole number from 0 to 9007199254740991> at file m.gltf", ""},
      {"{\"accessors\":[{\"max\":[1e309]}]}", "m.gltf",
       "invalid content: <line 1: `max` value `1e309` is not a finite number> at file m.gltf", ""},
      // Lines are counted alike in the reader's own messages.
      {"{\r\"asset\":\r\r{\"version\" \"2.0\"}}", "m.gltf",
       "invalid content: <[json.exception.parse_error.101] parse error at line 4, column 16", "> at file m.gltf"},
      {"\xFF\xFE{\0", "m.gltf",
       "invalid content: <text encoded as UTF-16 (little-endian) is not read; save it as UTF-8> at file m.gltf", ""},
  };
  for (const Case& c : cases) {
    auto set = TarvenMeshLoader::read_buf(c.bytes, c.path);
    ASSERT_FALSE(set) << c.bytes;
    EXPECT_TRUE(std::holds_alternative<LoadError::Parse>(set.error().value));
    const std::string message = set.error().message();
    EXPECT_TRUE(message.starts_with(c.prefix)) << message;
    EXPECT_TRUE(message.ends_with(c.suffix)) << message;
  }
}

TEST(Gltf, ExternalBuffersOnlyFromTheFilesDirectory) {
  // square.bin lies in the working directory but not in the document's directory: the
  // reader must not fall back to the working directory.
  const std::string text = fixture("square.gltf");
  // The fixture text is already loaded by now, since mesh_dir() may be relative and would point
  // elsewhere once the working directory changes.
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(mesh_dir());
  auto set = TarvenMeshLoader::read_buf(text, "elsewhere/square.gltf");
  // A bare file name has no directory part, so here the working directory is the document's own
  // and square.bin is found. This shows that the refusal above comes from the path and not from
  // the text.
  auto beside = TarvenMeshLoader::read_buf(text, "square.gltf");
  // Restored before the first ASSERT: a failing one returns at once and would leave later tests in
  // the wrong directory.
  std::filesystem::current_path(previous);
  ASSERT_FALSE(set);
  EXPECT_TRUE(set.error().message().starts_with("can't import buffer: <")) << set.error().message();
  EXPECT_TRUE(set.error().message().ends_with("> at file elsewhere/square.gltf")) << set.error().message();
  ASSERT_TRUE(beside) << beside.error().message();
  expect_square(*beside, "square.gltf");
}

}  // namespace
