/*
 * Checks the step that rewrites a glTF or GLB using meshopt compression into a plain GLB before it
 * is loaded. Helpers compress data with the meshoptimizer encoders and wrap it in documents; the
 * tests then either load these through the mesh loader or call the transcoder directly and take
 * its output apart. The transcoder's result has three states: an error, success with no value for
 * input that needs no rewriting, and success with the new GLB bytes. The last tests check the
 * range and layout functions on their own.
 */
#include "common_compiler/mesh/mesh_loader.hpp"
#include "common_compiler/mesh/meshopt_transcode.hpp"

#include "gltf_fixture.hpp"
#include "mesh_fixtures.hpp"

#include <fmt/format.h>
#include <meshoptimizer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace {

using common_compiler::error::LoadError;
using common_compiler::mesh::build_glb;
using common_compiler::mesh::glb_length;
using common_compiler::mesh::slice;
using common_compiler::mesh::TarvenMeshLoader;
using common_compiler::mesh::transcode_if_compressed;
using nlohmann::json;
using namespace mesh_fixtures;

using Bytes = std::vector<std::uint8_t>;
constexpr const char* ext = "EXT_meshopt_compression";

// Packs up to three bytes into the top of a 24-bit chunk and writes it as four 6-bit symbols, with
// an equals sign for each one that has no input byte. The single byte 65 gives the chunk 0x410000,
// whose first two symbols are both 16, so the text is QQ==.
std::string base64(const Bytes& bytes) {
  static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t chunk = std::uint32_t{bytes[i]} << 16;
    if (n > 1) chunk |= std::uint32_t{bytes[i + 1]} << 8;
    if (n > 2) chunk |= bytes[i + 2];
    out += alphabet[(chunk >> 18) & 63];
    out += alphabet[(chunk >> 12) & 63];
    out += n > 1 ? alphabet[(chunk >> 6) & 63] : '=';
    out += n > 2 ? alphabet[chunk & 63] : '=';
  }
  return out;
}

std::string data_uri(const Bytes& bytes) { return "data:application/octet-stream;base64," + base64(bytes); }

// The encoder needs room for the worst case, so the buffer starts at the bound and is then cut to
// the size the encoder returns. The cut matters because the decoders check the exact stream
// length.
Bytes encode_vertices(const std::uint8_t* data, std::size_t count, std::size_t stride) {
  Bytes out(meshopt_encodeVertexBufferBound(count, stride));
  out.resize(meshopt_encodeVertexBuffer(out.data(), out.size(), data, count, stride));
  return out;
}

// One 4-byte vertex, compressed: the stream decoded by several tests.
const Bytes vertex{9, 8, 7, 6};
// Built during static initialization from the constant above it. Within one source file such
// constants are initialized in the order of their definitions, so vertex has to stay first.
const Bytes packed_vertex = encode_vertices(vertex.data(), 1, 4);

// The second argument of the bound is the vertex count, so the indices passed here must be below
// 16.
Bytes encode_triangles(const std::vector<unsigned>& indices) {
  Bytes out(meshopt_encodeIndexBufferBound(indices.size(), 16));
  out.resize(meshopt_encodeIndexBuffer(out.data(), out.size(), indices.data(), indices.size()));
  return out;
}

// The square with its float attribute views compressed as ATTRIBUTES and its u16 index
// view as TRIANGLES; the u8 views stay plain. The compressed streams and the plain data
// share buffer 0; buffer 1 is the usual uri-less fallback, which holds nothing.
gltf_fixture::Document compressed_square() {
  auto doc = gltf_fixture::square();
  Bytes blob;
  json& views = doc.root["bufferViews"];
  // Bytes per element of the first three views: three floats, three floats and two floats of 4
  // bytes each.
  const std::size_t strides[] = {12, 12, 8};
  for (std::size_t v = 0; v < views.size(); ++v) {
    // Both values are copied out as numbers because views[v] is replaced further down, and the
    // replacement still needs the original range.
    const std::size_t offset = views[v]["byteOffset"], length = views[v]["byteLength"];
    const std::uint8_t* at = doc.data.data() + offset;
    Bytes piece;
    json extension;
    if (v < 3) {
      piece = encode_vertices(at, length / strides[v], strides[v]);
      extension = {{"byteStride", strides[v]}, {"count", length / strides[v]}, {"mode", "ATTRIBUTES"}};
    } else if (v == 3) {
      std::vector<unsigned> indices(6);
      // Each index is put together from its low and high byte, since glTF stores it in
      // little-endian order and the encoder takes full-width integers.
      for (std::size_t i = 0; i < 6; ++i) indices[i] = std::uint16_t(at[2 * i] | at[2 * i + 1] << 8);
      piece = encode_triangles(indices);
      extension = {{"byteStride", 2}, {"count", 6}, {"mode", "TRIANGLES"}};
    } else {
      piece.assign(at, at + length);
    }
    // Rounds the blob up to a multiple of 4, for example 13 to 16, filling with zeros. This has to
    // happen before blob.size() is recorded as the offset of the next piece.
    blob.resize((blob.size() + 3) / 4 * 4);
    if (v <= 3) {
      extension["buffer"] = 0;
      extension["byteOffset"] = blob.size();
      extension["byteLength"] = piece.size();
      // The view itself keeps its original range but points at fallback buffer 1, while the
      // extension gives the range of the compressed stream in buffer 0. A reader that ignored the
      // extension would find no data there.
      views[v] = {{"buffer", 1}, {"byteOffset", offset}, {"byteLength", length}, {"extensions", {{ext, extension}}}};
    } else {
      // A plain view keeps its length and its other fields; only its place in the blob changes.
      views[v]["byteOffset"] = blob.size();
    }
    blob.insert(blob.end(), piece.begin(), piece.end());
  }
  // The fallback buffer declares the size of the uncompressed data, because the compressed views
  // still state their ranges in it.
  doc.root["buffers"] = json::array({{{"byteLength", blob.size()}, {"uri", "blob"}},
                                     {{"byteLength", doc.data.size()}, {"extensions", {{ext, {{"fallback", true}}}}}}});
  doc.root["extensionsUsed"] = {ext};
  doc.root["extensionsRequired"] = {ext};
  // The old data is replaced last: the loop reads from it through pointers and the fallback length
  // above is its size.
  doc.data = std::move(blob);
  return doc;
}

void expect_same_meshes(const common_compiler::mesh::InFileMeshSet& got, const common_compiler::mesh::InFileMeshSet& want) {
  // A failed ASSERT returns from this helper, so the loop does not index past the end of a shorter
  // set. The calling test carries on.
  ASSERT_EQ(got.meshes.size(), want.meshes.size());
  for (std::size_t i = 0; i < got.meshes.size(); ++i) {
    EXPECT_EQ(got.meshes[i].first, want.meshes[i].first);
    const auto& a = got.meshes[i].second.mesh;
    const auto& b = want.meshes[i].second.mesh;
    EXPECT_EQ(vertices(a), vertices(b));
    EXPECT_EQ(triangles(a), triangles(b));
    EXPECT_EQ(normals(a), normals(b));
    EXPECT_EQ(texcoords(a), texcoords(b));
  }
}

TEST(Meshopt, CompressedFilesGiveTheUncompressedMeshes) {
  auto plain = TarvenMeshLoader::read_buf(fixture("square.glb"), "square.glb");
  ASSERT_TRUE(plain);
  auto doc = compressed_square();

  auto from_glb = TarvenMeshLoader::read_buf(gltf_fixture::glb(doc.root, doc.data), "m.glb");
  ASSERT_TRUE(from_glb) << from_glb.error().message();
  expect_same_meshes(*from_glb, *plain);
  // The set is named after the path given by the caller, with no trace of the rewriting in
  // between.
  EXPECT_EQ(from_glb->name, "m.glb");

  // The same document is reused as JSON text by embedding the blob in buffer 0. This comes after
  // the GLB case, which needs the root as it was built.
  doc.root["buffers"][0]["uri"] = data_uri(doc.data);
  auto from_json = TarvenMeshLoader::read_buf(doc.root.dump(1), "m.gltf");
  ASSERT_TRUE(from_json) << from_json.error().message();
  expect_same_meshes(*from_json, *plain);
}

TEST(Meshopt, ExternalBufferFileBesideTheDocument) {
  auto doc = compressed_square();
  // The process id in the name keeps test processes running at the same time out of each other's
  // directory.
  const auto dir = std::filesystem::temp_directory_path() / ("meshopt_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the loader opens the file.
  std::ofstream(dir / "blob", std::ios::binary).write(reinterpret_cast<const char*>(doc.data.data()), std::streamsize(doc.data.size()));
  // The uri blob is resolved against the directory of the path passed here. The document itself is
  // not written to disk.
  auto set = TarvenMeshLoader::read_buf(doc.root.dump(), (dir / "m.gltf").string());
  // The directory is removed before the first ASSERT, so a failed load does not leave it behind.
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(set) << set.error().message();
  EXPECT_EQ(set->meshes.size(), 2u);
}

// The JSON chunk of a GLB written by build_glb, and its binary chunk.
std::pair<json, Bytes> split(const std::string& glb) {
  // A GLB has a 12-byte header, then chunks with 4 bytes of length and 4 of type before their
  // data. The JSON therefore starts at 20 and the binary data at 28 plus the JSON length, for
  // example at 32 when the JSON takes 4 bytes. Nothing is range checked, so the input must be a
  // complete GLB with both chunks.
  std::uint32_t json_length, bin_length;
  std::memcpy(&json_length, glb.data() + 12, 4);
  std::memcpy(&bin_length, glb.data() + 20 + json_length, 4);
  const auto* bin = reinterpret_cast<const std::uint8_t*>(glb.data()) + 28 + json_length;
  return {json::parse(glb.substr(20, json_length)), Bytes(bin, bin + bin_length)};
}

TEST(Meshopt, RewrittenDocumentHasOneBufferAndPlainViews) {
  const Bytes plain{1, 2, 3, 4, 5, 6};
  const Bytes& packed = packed_vertex;
  Bytes data = plain;
  data.insert(data.end(), packed.begin(), packed.end());
  // The first view gives no byteOffset and the second no mode, so the defaults of 0 and ATTRIBUTES
  // are covered too.
  const json root = {
      {"asset", {{"version", "2.0"}}},
      {"extensionsUsed", {"KHR_other", ext}},
      {"extensionsRequired", {ext}},
      {"buffers", {{{"byteLength", data.size()}, {"uri", data_uri(data)}}}},
      {"bufferViews",
       {{{"buffer", 0}, {"byteLength", 6}, {"name", "plain"}, {"target", 34963}},
        {{"buffer", 0},
         {"byteLength", 4},
         {"byteStride", 4},
         {"extras", {{"k", 1}}},
         {"extensions",
          {{ext,
            {{"buffer", 0}, {"byteOffset", 6}, {"byteLength", packed.size()}, {"byteStride", 4}, {"count", 1}}}}}}}},
  };
  auto out = transcode_if_compressed(root.dump(), "m.gltf");
  ASSERT_TRUE(out) << out.error().message();
  // The outer check is for success, this one for the presence of rewritten bytes.
  ASSERT_TRUE(*out);
  auto [doc, bin] = split(**out);
  // The 6 plain bytes are padded to 8, so the decoded vertex lands at offset 8 and the buffer is
  // 12 bytes long. The target and the stride survive; name, extras and the extension do not.
  EXPECT_EQ(doc["bufferViews"], json::parse(R"([{"buffer":0,"byteOffset":0,"byteLength":6,"target":34963},
                                                {"buffer":0,"byteOffset":8,"byteLength":4,"byteStride":4}])"));
  EXPECT_EQ(doc["buffers"], json::parse(R"([{"byteLength":12}])"));
  EXPECT_EQ(doc["extensionsUsed"], json::array({"KHR_other"}));
  // The list held nothing but the meshopt extension, and a list that becomes empty is removed
  // instead of being written as an empty array.
  EXPECT_FALSE(doc.contains("extensionsRequired"));
  EXPECT_EQ(doc["asset"], root["asset"]);
  EXPECT_EQ(bin, (Bytes{1, 2, 3, 4, 5, 6, 0, 0, 9, 8, 7, 6}));
  // Compact text with keys in ascending order.
  EXPECT_EQ(doc.dump(), std::string(reinterpret_cast<const char*>((*out)->data()) + 20, doc.dump().size()));
}

TEST(Meshopt, FilesWithoutTheExtensionPassThrough) {
  const Bytes data{1, 2, 3, 4};
  // The extension's name occurs here just as a string inside extras. Finding the text in the file
  // is not enough: the document has to declare the extension to be rewritten.
  const json uses_other = {{"asset", {{"version", "2.0"}}}, {"extensionsUsed", {"KHR_other"}}, {"extras", {{"note", ext}}}};
  const std::string cases[] = {
      "",
      "glT",
      R"({"asset":{"version":"2.0"}})",
      uses_other.dump(),
      build_glb(R"({"asset":{"version":"2.0"}})", data),
      build_glb(uses_other.dump(), data),
      // Not parsed at all: no mention of the extension.
      "{ not json at all, long enough to be searched }",
  };
  for (const std::string& bytes : cases) {
    auto out = transcode_if_compressed(bytes, "m.gltf");
    ASSERT_TRUE(out) << bytes;
    // Success without a value tells the caller to go on with its own bytes.
    EXPECT_FALSE(*out) << bytes;
  }
}

// A document using the extension with buffer 0 = `data` and the given views.
std::string document(const Bytes& data, const json& views) {
  // The extension is listed as required but not under extensionsUsed, so this one list must be
  // enough to trigger the rewriting.
  return json{{"extensionsRequired", {ext}},
              {"buffers", {{{"byteLength", data.size()}, {"uri", data_uri(data)}}}},
              {"bufferViews", views}}
      .dump();
}

// Builds a view that decodes to vertex unless fields changes it. A field given as null is removed
// from the extension, which is how the missing-field cases are made.
json compressed_view(json fields = json::object()) {
  json extension = {{"buffer", 0}, {"byteLength", packed_vertex.size()}, {"byteStride", 4}, {"count", 1}};
  extension.update(fields);
  // The loop runs over fields and erases from extension, so no iterator is invalidated by the
  // erasing.
  for (auto it = fields.begin(); it != fields.end(); ++it)
    if (it.value().is_null()) extension.erase(it.key());
  return {{"extensions", {{ext, extension}}}};
}

TEST(Meshopt, ViewErrorsNameTheView) {
  // The decoders want the stream's exact length.
  const Bytes& data = packed_vertex;
  const std::size_t n = data.size();
  // View 0 in every document below reads the first 4 bytes of the stream as plain data. With fewer
  // bytes it would fail first and hide the error expected from view 1.
  ASSERT_GE(n, 4u);
  struct Case {
    json view;
    std::string message;
  };
  // The strides probe each part of the rule: 6 is in range but no multiple of 4, 260 is a multiple
  // but too large, and 0 is too small. The huge numbers wrap in 64 bits: 1 plus
  // 18446744073709551615 is 2 to the power 64, and a count of 2 to the power 62 times 8 is 2 to
  // the power 65. A negative count is reported like an absent one.
  const Case cases[] = {
      {compressed_view({{"buffer", nullptr}}), "bufferView[1]: meshopt: missing buffer"},
      {compressed_view({{"byteLength", nullptr}}), "bufferView[1]: meshopt: missing byteLength"},
      {compressed_view({{"byteStride", nullptr}}), "bufferView[1]: meshopt: missing byteStride"},
      {compressed_view({{"count", -1}}), "bufferView[1]: meshopt: missing count"},
      {compressed_view({{"buffer", 1}}), "bufferView[1]: buffer index 1 out of range"},
      {compressed_view({{"byteOffset", 4}}), fmt::format("bufferView[1]: byte range 4..{} out of buffer 0", n + 4)},
      {compressed_view({{"byteOffset", 1}, {"byteLength", 18446744073709551615ull}}),
       "bufferView[1]: byte range 1+18446744073709551615 overflows usize for buffer 0"},
      {compressed_view({{"count", 4611686018427387904ull}, {"byteStride", 8}}),
       "bufferView[1]: meshopt: count 4611686018427387904 * stride 8 overflows usize"},
      {compressed_view({{"mode", "POINTS"}}), "bufferView[1]: unsupported meshopt mode `POINTS`"},
      {compressed_view({{"byteStride", 6}}),
       "bufferView[1]: meshopt: byteStride 6 must be a multiple of 4 from 4 to 256 for mode `ATTRIBUTES`"},
      {compressed_view({{"byteStride", 260}}),
       "bufferView[1]: meshopt: byteStride 260 must be a multiple of 4 from 4 to 256 for mode `ATTRIBUTES`"},
      {compressed_view({{"byteStride", 0}}),
       "bufferView[1]: meshopt: byteStride 0 must be a multiple of 4 from 4 to 256 for mode `ATTRIBUTES`"},
      {compressed_view({{"mode", "TRIANGLES"}, {"count", 3}, {"byteStride", 1}}),
       "bufferView[1]: meshopt: byteStride 1 must be 2 or 4 for mode `TRIANGLES`"},
      {compressed_view({{"mode", "INDICES"}, {"byteStride", 8}}),
       "bufferView[1]: meshopt: byteStride 8 must be 2 or 4 for mode `INDICES`"},
      {compressed_view({{"mode", "TRIANGLES"}, {"count", 4}, {"byteStride", 2}}),
       "bufferView[1]: meshopt: count 4 is not a multiple of 3 for mode `TRIANGLES`"},
      {compressed_view({{"count", 100000000}}),
       fmt::format("bufferView[1]: meshopt: count 100000000 * stride 4 is more than {} compressed bytes can hold", n)},
      {compressed_view({{"byteLength", n - 1}}), "bufferView[1]: meshopt decode failed (mode `ATTRIBUTES`, code -3)"},
      {compressed_view({{"mode", "TRIANGLES"}, {"count", 3}, {"byteStride", 4}}),
       "bufferView[1]: meshopt decode failed (mode `TRIANGLES`, code -1)"},
      {compressed_view({{"filter", "OCTAHEDRAL"}}),
       "bufferView[1]: meshopt filter `OCTAHEDRAL` is unsupported (asset must be encoded without quantization)"},
      {{{"byteLength", 4}}, "bufferView[1]: missing buffer"},
      {{{"buffer", 0}}, "bufferView[1]: missing byteLength"},
      {{{"buffer", 0}, {"byteOffset", n - 2}, {"byteLength", 4}},
       fmt::format("bufferView[1]: byte range {}..{} out of buffer 0", n - 2, n + 2)},
      {{{"buffer", 3}, {"byteLength", 4}}, "bufferView[1]: buffer index 3 out of range"},
  };
  for (const Case& c : cases) {
    // The faulty view comes second, so a message that always named index 0 would be caught.
    const json views = {{{"buffer", 0}, {"byteLength", 4}}, c.view};
    auto out = transcode_if_compressed(document(data, views), "m.gltf");
    ASSERT_FALSE(out) << c.message;
    // Errors in a view are of kind Compile, whereas errors in the container, the JSON or a buffer
    // are of kind Parse, as the next test checks.
    EXPECT_TRUE(std::holds_alternative<LoadError::Compile>(out.error().value)) << c.message;
    EXPECT_EQ(out.error().message(), c.message);
  }
  // The valid view itself decodes.
  auto out = transcode_if_compressed(document(data, json::array({compressed_view()})), "m.gltf");
  ASSERT_TRUE(out) << out.error().message();
  EXPECT_EQ(split(**out).second, vertex);
}

TEST(Meshopt, BufferAndDocumentErrors) {
  struct Case {
    std::string bytes;
    std::string message;
  };
  const json root = {{"extensionsUsed", {ext}}};
  auto with_buffers = [&](json buffers) {
    json r = root;
    r["buffers"] = buffers;
    return r.dump();
  };
  const std::string dir = mesh_dir().string();
  // The GLB strings contain NUL bytes, so their lengths are given explicitly. In the base64 cases,
  // the symbol before the padding must not carry bits that belong to no byte: R is 17, which
  // leaves a 1 in the four spare bits of QR==, and J is 9, which leaves a 1 in the two spare bits
  // of QUJ=.
  const Case cases[] = {
      {std::string("glTF\x01\0\0\0\x0c\0\0\0", 12), "invalid GLB while probing meshopt: <unsupported GLB version 1>"},
      {std::string("glTF\x02\0\0\0\x10\0\0\0", 12), "invalid GLB while probing meshopt: <GLB length field 16 differs from the file size 12>"},
      {std::string("glTF\x02\0\0\0\x0c\0\0\0", 12),
       "invalid GLB while probing meshopt: <GLB chunk header at offset 12 runs past the end of the file>"},
      {std::string("glTF\x02\0\0\0\x18\0\0\0\x04\0\0\0JSON{}  ", 24), ""},
      {std::string("glTF\x02\0\0\0\x18\0\0\0\x05\0\0\0JSON{}  ", 24),
       "invalid GLB while probing meshopt: <GLB chunk of 5 bytes at offset 12 runs past the end of the file>"},
      {std::string("glTF\x02\0\0\0\x18\0\0\0\x04\0\0\0BIN\0{}  ", 24),
       "invalid GLB while probing meshopt: <first GLB chunk is not JSON>"},
      {"{\"EXT_meshopt_compression\": ", "invalid glTF JSON while probing meshopt: <"},
      {root.dump(), "meshopt glTF has no buffers"},
      {with_buffers(json::object()), "meshopt glTF has no buffers"},
      {with_buffers({{{"uri", "data:application/octet-stream,abc"}}}),
       "buffer[0] data URI: only base64 data URIs are supported"},
      {with_buffers({{{"uri", "data:;base64,QUJD"}}, {{"uri", "data:;base64,QUI"}}}),
       "buffer[1] data URI: invalid base64: invalid length 3"},
      {with_buffers({{{"uri", "data:;base64,QU=D"}}}), "buffer[0] data URI: invalid base64: invalid byte 61 at offset 2"},
      {with_buffers({{{"uri", "data:;base64,QUJ*"}}}), "buffer[0] data URI: invalid base64: invalid byte 42 at offset 3"},
      {with_buffers({{{"uri", "data:;base64,QR=="}}}), "buffer[0] data URI: invalid base64: invalid last symbol at offset 1"},
      {with_buffers({{{"uri", "data:;base64,QUJ="}}}), "buffer[0] data URI: invalid base64: invalid last symbol at offset 2"},
      {with_buffers({{{"uri", "missing.bin"}}}),
       "buffer[0] file `missing.bin`: " + dir + "/missing.bin: No such file or directory"},
      {with_buffers({{{"uri", "."}}}), "buffer[0] file `.`: " + dir + "/.: not a regular file"},
  };
  for (const Case& c : cases) {
    // The path lies in the fixture directory because relative buffer uris are resolved there, and
    // the expected messages contain that directory.
    auto out = transcode_if_compressed(c.bytes, dir + "/m.gltf");
    if (c.message.empty()) {  // a well-formed GLB that does not mention the extension
      ASSERT_TRUE(out) << out.error().message();
      EXPECT_FALSE(*out);
      continue;
    }
    ASSERT_FALSE(out) << c.message;
    EXPECT_TRUE(std::holds_alternative<LoadError::Parse>(out.error().value)) << c.message;
    EXPECT_TRUE(out.error().message().starts_with(c.message)) << out.error().message();
    // An expected message ending in an opening angle bracket stops where the JSON parser's own
    // text begins, and that wording is not pinned. All other messages must match completely.
    if (!c.message.ends_with("<")) {
      EXPECT_EQ(out.error().message(), c.message);
    }
  }
}

TEST(Meshopt, DataUrisDecodeToTheirBytes) {
  // Padding of zero, one and two characters; the empty payload; buffers without a uri get
  // nothing in a JSON file.
  const json root = {{"extensionsUsed", {ext}},
                     {"buffers",
                      {{{"uri", "data:;base64,QUJD"}}, {{"uri", "data:;base64,QUI="}}, {{"uri", "data:;base64,QQ=="}},
                       {{"uri", "data:;base64,"}}, json::object()}},
                     {"bufferViews",
                      {{{"buffer", 0}, {"byteLength", 3}}, {{"buffer", 1}, {"byteLength", 2}},
                       {{"buffer", 2}, {"byteLength", 1}}, {{"buffer", 3}, {"byteLength", 0}},
                       {{"buffer", 4}, {"byteLength", 0}}}}};
  auto out = transcode_if_compressed(root.dump(), "m.gltf");
  ASSERT_TRUE(out) << out.error().message();
  // Each view starts at a multiple of 4, so the 3, 2 and 1 decoded bytes are each filled up to 4
  // with zeros. The two empty views add nothing.
  EXPECT_EQ(split(**out).second, (Bytes{'A', 'B', 'C', 0, 'A', 'B', 0, 0, 'A', 0, 0, 0}));
}

TEST(Meshopt, SliceChecksItsRange) {
  const std::vector<Bytes> buffers{{1, 2, 3, 4}, {}};
  struct Case {
    std::uint64_t index, offset, length;
    std::optional<Bytes> bytes;
    const char* message;
  };
  // A range may end exactly at the buffer's end, so offset 4 with length 0 is valid in a buffer of
  // 4 bytes. In the last case 2 plus 18446744073709551614 is 2 to the power 64, which would wrap
  // to 0 and pass a simple comparison with the buffer size.
  const Case cases[] = {
      {0, 0, 4, Bytes{1, 2, 3, 4}, ""},
      {0, 1, 2, Bytes{2, 3}, ""},
      {0, 4, 0, Bytes{}, ""},
      {1, 0, 0, Bytes{}, ""},
      {2, 0, 0, std::nullopt, "buffer index 2 out of range"},
      {0, 3, 2, std::nullopt, "byte range 3..5 out of buffer 0"},
      {1, 0, 1, std::nullopt, "byte range 0..1 out of buffer 1"},
      {0, 2, std::numeric_limits<std::uint64_t>::max() - 1, std::nullopt,
       "byte range 2+18446744073709551614 overflows usize for buffer 0"},
  };
  for (const Case& c : cases) {
    auto got = slice(buffers, c.index, c.offset, c.length);
    // An empty byte list is an expected success; a missing one means that the call must fail with
    // the message.
    if (c.bytes) {
      ASSERT_TRUE(got) << got.error();
      EXPECT_EQ(Bytes(got->begin(), got->end()), *c.bytes);
    } else {
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error(), c.message);
    }
  }
}

TEST(Meshopt, GlbLayoutAndLengthLimit) {
  const std::string glb = build_glb("{}", Bytes{1, 2, 3, 4, 5});
  const std::string expected_json = std::string("{}  ");
  // The fixed 28 bytes are the file header of 12 and two chunk headers of 8. The JSON is padded
  // with spaces from 2 to 4 bytes and the binary data with zeros from 5 to 8.
  ASSERT_EQ(glb.size(), 28u + 4u + 8u);
  auto u32 = [&](std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, glb.data() + at, 4);
    return v;
  };
  EXPECT_EQ(glb.substr(0, 4), "glTF");
  EXPECT_EQ(u32(4), 2u);
  EXPECT_EQ(u32(8), glb.size());
  EXPECT_EQ(u32(12), 4u);
  EXPECT_EQ(glb.substr(16, 8), "JSON{}  ");
  EXPECT_EQ(u32(24), 8u);
  EXPECT_EQ(glb.substr(28, 4), std::string("BIN\0", 4));
  EXPECT_EQ(glb.substr(32), std::string("\1\2\3\4\5\0\0\0", 8));
  // The binary chunk is written also when empty.
  EXPECT_EQ(build_glb("{}", {}).size(), 32u);

  const std::uint64_t max = std::numeric_limits<std::uint32_t>::max();
  struct Case {
    std::uint64_t json, bin;
    std::optional<std::uint32_t> total;
  };
  // The function takes plain lengths, so the limit is tested without allocating gigabytes. With
  // max - 30 the JSON is padded by 3 bytes, and the 28 fixed bytes bring the total to 2 to the
  // power 32, one too many. With max - 31 no padding is needed and the total is max - 3.
  const Case cases[] = {
      {2, 5, 40},
      {0, 0, 28},
      {max - 30, 0, std::nullopt},  // only the JSON padding pushes the total past the limit
      {max - 31, 0, std::uint32_t(max - 3)},
      {0, max, std::nullopt},
      {std::uint64_t(1) << 33, 4, std::nullopt},
  };
  for (const Case& c : cases) {
    auto total = glb_length(c.json, c.bin);
    if (c.total) {
      ASSERT_TRUE(total) << total.error();
      EXPECT_EQ(*total, *c.total);
    } else {
      ASSERT_FALSE(total);
      EXPECT_EQ(total.error(), fmt::format("transcoded GLB with {} bytes of JSON and {} bytes of binary data exceeds "
                                           "the 32-bit GLB length",
                                           c.json, c.bin));
    }
  }
}

}  // namespace
