// Scene-descriptor records read from MessagePack: the root World, the packed mesh
// arrays of MeshData, and the record and enumeration rules on the real declarations.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>

#include "msgpack_support.hpp"
#include "velkora_scene_descriptor/world.hpp"

namespace {

using namespace velkora_scene_descriptor;
using msgpack_support::Bytes;
using msgpack_support::expect_outcomes;
using msgpack_support::outcome;
using msgpack_support::Pack;

// World has a default for each key, so an empty map, an empty array and an empty bin all read to
// the default record. The rows then vary the key form (text, bin, position), the unknown keys and
// the wrong kinds.
TEST(MsgpackWorld, EveryKeyOptional) {
  const std::string fallback = serde::debug_text(World{});
  const std::string named = outcome<World>(Pack().json(R"({"name": "w"})"));
  // Guards the rows below: if the name did not show in the debug text, the rows expecting `named`
  // could not tell a read name from an ignored one.
  EXPECT_NE(named, fallback);
  // Position 0 is the name, while position 15 is past the last field and is skipped together with
  // its nested value, like the unknown keys `source_path` and `Name`. Bytes after the complete
  // value are left unread, so the two 0xC1 markers there do no harm. A null is not the same as an
  // absent key: `name` refuses it.
  expect_outcomes<World>({
      {Pack().map(0), fallback},
      {Pack().array(0), fallback},
      {Pack().bin(""), fallback},
      {Pack().map(1).uint(0).str("w"), named},
      {Pack().map(1).bin("name").str("w"), named},
      {Pack().array(1).str("w"), named},
      {Pack().json(R"({"source_path": [{"a": [1, 2]}, "x"]})"), fallback},
      {Pack().json(R"({"Name": "w"})"), fallback},
      {Pack().map(1).uint(15).json(R"({"a": {"b": []}})"), fallback},
      // the second key fails before its (broken) value is read
      {Pack().map(2).str("visual").map(0).str("visual").raw({0xC1}), "duplicate field `visual`"},
      {Pack().json(R"({"name": "w"})").raw({0xC1, 0xC1}), named},
      {Pack().str("text"), "invalid type: string \"text\", expected struct World"},
      {Pack().nil(), "invalid type: unit value, expected struct World"},
      {Pack().ext(1, "abcd"), "invalid type: newtype struct, expected struct World"},
      {Pack().json(R"({"name": null})"), "invalid type: unit value, expected a string"},
      {Pack().json(R"({"actuators": {}})"), "invalid type: map, expected a sequence"},
      {Pack().bin({7}), "invalid type: integer `7`, expected a string"},
      {Pack().map(1).f64(1.0).uint(1), "invalid type: floating point `1.0`, expected field identifier"},
      {Pack().map(1).str("actuators").bin({1}), "invalid type: integer `1`, expected struct Actuator"},
  });
}

/// Little-endian bytes of 32-bit words.
std::string packed(std::initializer_list<std::uint32_t> words) {
  // Shifting rather than copying memory fixes the byte order on any host: the word 0x7FC00001
  // becomes 01 00 C0 7F.
  std::string bytes;
  for (std::uint32_t w : words) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((w >> (8 * i)) & 0xFF));
  }
  return bytes;
}

// Copies the representation instead of converting the value: bits(1) is 0x3F800000, which packed()
// writes as 00 00 80 3F.
std::uint32_t bits(float value) {
  std::uint32_t word;
  std::memcpy(&word, &value, sizeof word);
  return word;
}

/// A MeshData map of the six keys in order: no vertices, no optional arrays, the name
/// "m", except that `write` writes the value of `key`.
template <class Write>
Bytes mesh_with(std::string_view key, Write&& write) {
  const char* keys[] = {"vertices", "triangles", "texcoord", "normal", "tangents", "name"};
  Pack pack;
  // The header announces six entries, so `write` must append exactly one complete value; writing
  // none or two would shift every key after it.
  pack.map(6);
  for (const char* k : keys) {
    pack.str(k);
    // A string_view comparison, so the text is compared and not the pointer. An empty `key`
    // matches none of the six and gives the plain mesh.
    if (k == key) {
      write(pack);
    } else if (std::string_view(k) == "vertices") {
      pack.array(0);
    } else if (std::string_view(k) == "name") {
      pack.str("m");
    } else {
      // The optional arrays are written as nil and not left out, because a MeshData map that lacks
      // one of them is refused as a missing field.
      pack.nil();
    }
  }
  return pack;
}

// Each mesh array can arrive as nested arrays or as one blob of little-endian 32-bit words. The
// test checks that both forms agree, then the blob's edge cases, then the message of each refusal.
TEST(MsgpackMeshData, PackedArrays) {
  // Six words are 24 bytes, which at 12 bytes per vertex makes two vertices: (0, 0, 0) and (1, 0,
  // 0).
  const std::string two_vertices = packed({bits(0), bits(0), bits(0), bits(1), bits(0), bits(0)});
  auto vertices = msgpack_support::read<mesh::MeshData>(mesh_with("vertices", [&](Pack& p) { p.bin(two_vertices); }));
  ASSERT_EQ(vertices.vertices.size(), 2u);
  EXPECT_EQ(vertices.vertices[1], Eigen::Vector3f(1, 0, 0));
  EXPECT_EQ(serde::debug_text(vertices),
            serde::debug_text(msgpack_support::read<mesh::MeshData>(
                mesh_with("vertices", [](Pack& p) { p.json("[[0, 0, 0], [1, 0, 0]]"); }))));

  // Twelve bytes hold three little-endian indices, 1, 2 and 3, and so one triangle.
  auto triangles = msgpack_support::read<mesh::MeshData>(mesh_with("triangles", [](Pack& p) {
    p.bin({1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0});
  }));
  ASSERT_TRUE(triangles.triangles);
  ASSERT_EQ(triangles.triangles->size(), 1u);
  EXPECT_EQ((*triangles.triangles)[0], mesh::binary_mesh_deser::Vec3u(1, 2, 3));
  EXPECT_TRUE(msgpack_support::read<mesh::MeshData>(mesh_with("vertices", [](Pack& p) { p.bin(""); })).vertices.empty());
  // An empty blob is an array that is present with no items, whereas nil, checked next, leaves the
  // optional unset.
  auto empty = msgpack_support::read<mesh::MeshData>(mesh_with("triangles", [](Pack& p) { p.bin(""); }));
  EXPECT_TRUE(empty.triangles && empty.triangles->empty());
  EXPECT_FALSE(msgpack_support::read<mesh::MeshData>(mesh_with("", [](Pack&) {})).triangles);

  // A str of bytes that are not UTF-8 is a packed blob: 0x80 0x80 0x80 0x80 three times.
  const std::string not_text(12, '\x80');
  // Twelve bytes make exactly one Vec3. The same byte repeated 13 times is refused further down,
  // so both the invalid UTF-8 and the fitting length matter here.
  auto normal = msgpack_support::read<mesh::MeshData>(mesh_with("normal", [&](Pack& p) { p.str(not_text); }));
  ASSERT_TRUE(normal.normal);
  ASSERT_EQ(normal.normal->size(), 1u);
  EXPECT_EQ((*normal.normal)[0].x(), std::bit_cast<float>(0x80808080u));
  // NaN bits pass unchanged; indices are not checked against the vertices.
  auto nan = msgpack_support::read<mesh::MeshData>(
      mesh_with("tangents", [](Pack& p) { p.bin(packed({0x7FC00001u, 0, 0, 0})); }));
  EXPECT_TRUE(std::isnan((*nan.tangents)[0].x()));
  // Compared as bits, since a NaN is unequal to itself and isnan alone would not notice a changed
  // payload.
  EXPECT_EQ(std::bit_cast<std::uint32_t>((*nan.tangents)[0].x()), 0x7FC00001u);
  auto far_index = msgpack_support::read<mesh::MeshData>(mesh_with("triangles", [](Pack& p) { p.json("[[7, 8, 9]]"); }));
  EXPECT_EQ((*far_index.triangles)[0], mesh::binary_mesh_deser::Vec3u(7, 8, 9));
  // An item of the array form is a vector value: a bin there is read as its bytes.
  auto bytes_item = msgpack_support::read<mesh::MeshData>(
      mesh_with("normal", [](Pack& p) { p.array(1).bin({1, 2, 3}); }));
  // Three bytes are enough here because each byte is one number. As the whole `normal` value, the
  // same bin would be a blob, where one vector takes 12 bytes.
  EXPECT_EQ((*bytes_item.normal)[0], Eigen::Vector3f(1, 2, 3));

  // Gives the read's message for a mesh whose one `key` is bad; if the read succeeded, the debug
  // text would appear instead and the comparison would fail.
  auto fails = [](std::string_view key, auto write) { return outcome<mesh::MeshData>(mesh_with(key, write)); };
  // The length must be a multiple of the item size: 13 leaves 1 byte over after one Vec3, 20
  // leaves 4 after one Vec4, and 12 leaves 4 after one Vec2.
  EXPECT_EQ(fails("vertices", [](Pack& p) { p.bin(std::string(13, '\0')); }),
            "invalid byte length 13 for Vec3 array (must be multiple of 12)");
  EXPECT_EQ(fails("tangents", [](Pack& p) { p.bin(std::string(20, '\0')); }),
            "invalid byte length 20 for Vec4 array (must be multiple of 16)");
  EXPECT_EQ(fails("texcoord", [](Pack& p) { p.bin(std::string(12, '\0')); }),
            "invalid byte length 12 for Vec2 array (must be multiple of 8)");
  // A str that is neither UTF-8 nor a fitting length (13 is not a multiple of 12) is reported as
  // bad text, not as a bad blob length.
  EXPECT_EQ(fails("normal", [](Pack& p) { p.str(std::string(13, '\x80')); }),
            "string found to be invalid utf8: invalid utf-8 sequence of 1 bytes from index 0");
  EXPECT_EQ(fails("vertices", [](Pack& p) { p.nil(); }),
            "invalid type: unit value, expected array of Vec3 or binary bytes");
  // Valid UTF-8 is taken as text and refused as a string; compare the undecodable str above, which
  // is read as a blob.
  EXPECT_EQ(fails("vertices", [](Pack& p) { p.str("abc"); }),
            "invalid type: string \"abc\", expected array of Vec3 or binary bytes");
  // The expected part names null for the optional arrays; the one for `vertices`, which refuses
  // nil, does not.
  EXPECT_EQ(fails("triangles", [](Pack& p) { p.uint(1); }),
            "invalid type: integer `1`, expected null, array of Vec3u, or binary bytes");
  // A vector with too many items is reported with the wanted length, 3, and one with too few with
  // the length found, 2.
  EXPECT_EQ(fails("normal", [](Pack& p) { p.json("[[1, 2, 3, 4]]"); }), "invalid length 3, expected a matrix array");
  EXPECT_EQ(fails("vertices", [](Pack& p) { p.json("[[1, 2]]"); }), "invalid length 2, expected a matrix array");
  EXPECT_EQ(fails("triangles", [](Pack& p) { p.json("[[0, 1, -1]]"); }), "invalid value: integer `-1`, expected u32");
}

// MeshData has no defaults for absent fields: a map must hold all six keys and an array exactly
// six elements, even where the value may be null.
TEST(MsgpackMeshData, RecordForms) {
  const std::string vertex = packed({bits(1), bits(2), bits(3)});
  // A repeated key is reported before the missing ones, since the second `normal` fails while the
  // map is still being read. The five-element array is too short and the seven-element one too
  // long, each with its own message. In the one-byte bin, the byte goes to `vertices` as the
  // integer 1, so the message is that field's.
  expect_outcomes<mesh::MeshData>({
      {Pack().json(R"({"vertices": [], "texcoord": null, "normal": null, "tangents": null, "name": "m"})"),
       "missing field `triangles`"},
      {Pack().json(R"({"vertices": [], "triangles": null, "texcoord": null, "name": "m"})"), "missing field `normal`"},
      {Pack().json(R"({"normal": null, "normal": [[1, 2, 3]]})"), "duplicate field `normal`"},
      {Pack().json(R"([[], null, null, null, null])"), "invalid length 5, expected struct MeshData with 6 elements"},
      {Pack().json(R"([[], null, null, null, null, "m", 1])"), "array had incorrect length, expected 6"},
      {Pack().bin(""), "invalid length 0, expected struct MeshData with 6 elements"},
      {Pack().bin({1}), "invalid type: integer `1`, expected array of Vec3 or binary bytes"},
      {Pack().nil(), "invalid type: unit value, expected struct MeshData"},
  });
  // Position keys: 0 sets the vertices; 6 and above are unknown.
  const Bytes by_position = Pack().map(8).uint(0).bin(vertex).uint(1).nil().uint(2).nil().uint(3).nil().uint(4).nil()
                                .uint(5).str("m").uint(6).str("x").uint(99).array(0);
  // The text-keyed twin of the map above: the 12 packed bytes there hold 1.0, 2.0 and 3.0, the
  // same vertex as [[1, 2, 3]] here.
  const Bytes by_name = Pack().map(6).str("vertices").json("[[1, 2, 3]]").str("triangles").nil().str("texcoord").nil()
                            .str("normal").nil().str("tangents").nil().str("name").str("m");
  EXPECT_EQ(outcome<mesh::MeshData>(by_position), outcome<mesh::MeshData>(by_name));
  // In array form the fields follow the same order as the position keys, and a blob is accepted
  // there too.
  EXPECT_EQ(outcome<mesh::MeshData>(Pack().array(6).bin(vertex).nil().nil().nil().nil().str("m")),
            outcome<mesh::MeshData>(by_name));
}

TEST(MsgpackRecords, TreeAndAssetRecords) {
  using multibody::geom::CollisionMask;
  // In byte form each byte fills one field in order and the surplus 9 is ignored, whereas a
  // surplus array element is an error.
  EXPECT_EQ(outcome<CollisionMask>(Pack().bin({3, 5, 9})), "CollisionMask { collide_group: 3, collide_with: 5 }");
  // 4294967296 is 2^32, one above the largest u32.
  EXPECT_EQ(outcome<CollisionMask>(Pack().json(R"({"collide_group": 4294967296})")),
            "invalid value: integer `4294967296`, expected u32");
  // An empty bin is a record with no fields given: Link fills in its defaults, while FreeJoint
  // below has a field that must be present.
  EXPECT_EQ(outcome<multibody::link::Link>(Pack().bin("")), serde::debug_text(multibody::link::Link{}));
  EXPECT_EQ(outcome<multibody::joint::FreeJoint>(Pack().bin("")),
            "invalid length 0, expected struct FreeJoint with 3 elements");
  EXPECT_EQ(outcome<multibody::link::Link>(Pack().map(2).str("name").nil().str("name").str("l")),
            "duplicate field `name`");
  // Array of a Link: name, rotation, translation, then the record default.
  const std::string link = outcome<multibody::link::Link>(Pack().json(R"([null, [0, 0, 0, 2], [1, 2, 3]])"));
  // A null name and an absent one read alike, and so do positions and keys. The rotation has
  // length 2 so that the next check can show it is kept as written and not normalized.
  EXPECT_EQ(link, outcome<multibody::link::Link>(
                      Pack().json(R"({"local_rotation": [0, 0, 0, 2], "local_translation": [1, 2, 3]})")));
  EXPECT_NE(link.find("[0.0, 0.0, 0.0, 2.0]"), std::string::npos) << link;

  // Enumerations reached from a record in byte form are refused with their enum text.
  EXPECT_EQ(outcome<others::CompileOptions>(Pack().bin({0})), "invalid type: integer `0`, expected enum ShapeFit");
  EXPECT_EQ(outcome<others::CompileOptions>(Pack().json(R"(["Aabb", "Aabb"])")), "array had incorrect length, expected 1");
  // The first 0 is the key, meaning field position 0, and the second is the value, meaning variant
  // index 0.
  EXPECT_EQ(outcome<others::CompileOptions>(Pack().map(1).uint(0).uint(0)), "CompileOptions { shape_fit: Aabb }");
  EXPECT_EQ(outcome<others::CompileOptions>(Pack().json(R"({"shape_fit": 2})")),
            "invalid value: integer `2`, expected variant index 0 <= i < 2");

  // A texture of five elements: position 5 has a default, so position 6 is the one missing.
  EXPECT_EQ(outcome<visuals::Texture>(Pack().json(R"([null, {"File": "a.png"}, "D2", "Srgb", true])")),
            "invalid length 6, expected struct Texture with 8 elements");

  // An enumeration with data is a map of one entry, tag to payload. An absent `using_meshes`
  // becomes the empty set, but null is refused; repeated names collapse and come out sorted. For a
  // map without exactly one entry, the number in the message is the count found, 0 or 2.
  expect_outcomes<mesh::MeshSource>({
      {Pack().json(R"({"Path": ["a.obj"]})"), "Path { path: \"a.obj\", using_meshes: {} }"},
      {Pack().json(R"({"Path": {"path": "a.obj", "using_meshes": ["b", "a", "b"]}})"),
       "Path { path: \"a.obj\", using_meshes: {\"a\", \"b\"} }"},
      {Pack().json(R"({"Path": {"using_meshes": []}})"), "missing field `path`"},
      {Pack().json(R"({"Path": []})"), "invalid length 0, expected struct variant MeshSource::Path with 2 elements"},
      {Pack().json(R"({"Path": ["a.obj", [], 1]})"), "array had incorrect length, expected 2"},
      {Pack().json(R"({"Path": {"path": "a.obj", "using_meshes": null}})"), "invalid type: unit value, expected a sequence"},
      {Pack().json(R"({"Buffer": []})"), "invalid length 0, expected struct variant MeshSource::Buffer with 1 element"},
      {Pack().map(1).str("Path").bin({1}), "invalid type: integer `1`, expected path string"},
      {Pack().str("Path"), "invalid type: unit variant, expected struct variant"},
      {Pack().map(0), "array had incorrect length, expected 0"},
      {Pack().json(R"({"Path": ["a"], "Buffer": []})"), "array had incorrect length, expected 2"},
  });
}

TEST(MsgpackRecords, EnumerationTags) {
  const char* track = "Track";
  // A tag may be text, bin or an unsigned index, here 0 to 2. The value 1 under the int 8 marker
  // is refused although it equals a valid index. A variant without data takes nil as its payload
  // and nothing else, and one with data cannot be written as a bare tag.
  expect_outcomes<visuals::TrackMode>({
      {Pack().str("Track"), track},
      {Pack().bin("Track"), track},
      {Pack().uint(1), track},
      {Pack().uint(3), "invalid value: integer `3`, expected variant index 0 <= i < 3"},
      {Pack().i8(1), "invalid type: integer `1`, expected variant identifier"},
      {Pack().str("track"), "unknown variant `track`, expected one of `Fixed`, `Track`, `TargetBody`"},
      {Pack().str("TargetBody"), "invalid type: unit variant, expected newtype variant"},
      {Pack().json(R"({"TargetBody": "base"})"), "TargetBody(\"base\")"},
      {Pack().json(R"({"Fixed": null})"), "Fixed"},
      {Pack().json(R"({"Fixed": 0})"), "wrong msgpack marker FixPos(0)"},
  });
  // The spelling in the input differs from the one in the debug text: `parentbody` is read,
  // ParentBody is printed, and the printed form is not accepted as input.
  EXPECT_EQ(outcome<sensor::LidarExclude>(Pack().str("parentbody")), "ParentBody");
  EXPECT_EQ(outcome<sensor::LidarExclude>(Pack().str("ParentBody")),
            "unknown variant `ParentBody`, expected one of `none`, `parentbody`, `parentsubtree`");
  // Two candidate names are joined by "or"; three or more are introduced by "one of".
  EXPECT_EQ(outcome<actuator::BiasType>(Pack().str("Affin")), "unknown variant `Affin`, expected `None_` or `Affine`");
  // A number field refuses a str by its marker but a nil by its type, so the two messages differ
  // in form.
  expect_outcomes<visuals::AlphaMode>({
      {Pack().json(R"({"Mask": 0.5})"), "Mask(0.5)"},
      {Pack().json(R"({"Mask": "x"})"), "wrong msgpack marker FixStr(1)"},
      {Pack().json(R"({"Mask": null})"), "invalid type: unit value, expected f32"},
  });
  // The integer 3 is accepted as the float payload of Velocity. Index 5 is one past the last of
  // the five variants.
  expect_outcomes<actuator::ActuatorType>({
      {Pack().str("Motor"), "Motor"},
      {Pack().uint(1), "Motor"},
      {Pack().json(R"({"Velocity": 3})"), "Velocity(3.0)"},
      {Pack().str("General"), "invalid type: unit variant, expected newtype variant"},
      {Pack().json(R"({"Motor": 0})"), "wrong msgpack marker FixPos(0)"},
      {Pack().uint(5), "invalid value: integer `5`, expected variant index 0 <= i < 5"},
  });
}

}  // namespace
