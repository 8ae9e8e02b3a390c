// Mesh asset records read from JSON: assets, sources, transforms, cooking policies and
// in-memory mesh data with its array fields.

#include <gtest/gtest.h>

#include "read_support.hpp"
#include "velkora_scene_descriptor/mesh.hpp"

namespace {

using namespace velkora_scene_descriptor::mesh;
using read_support::expect_errors;
using read_support::read;

// Absent is checked rather than identity: a part that was not given must stay empty, so that a
// transform can tell it apart from one written out as zero or one.
void expect_all_absent(const MeshTransform& t) {
  EXPECT_FALSE(t.position);
  EXPECT_FALSE(t.rotation);
  EXPECT_FALSE(t.scale);
}

// The object form, the array form and an object with unknown keys must give the same asset.
// Unknown keys are skipped at both levels, "content" inside Path and "x" beside source, and both
// arrays may stop after their first element.
TEST(MeshRecords, FileSourceAloneTakesTheDefaults) {
  for (const char* document : {R"({"source": {"Path": {"path": "a.obj"}}})", R"([{"Path": ["a.obj"]}])",
                               R"({"source": {"Path": {"path": "a.obj", "content": 1}}, "x": [1, {}]})"}) {
    SCOPED_TRACE(document);
    const auto asset = read<MeshAsset>(document);
    // std::get throws if the source holds another alternative, so a wrongly chosen variant fails
    // the test here.
    const auto& path = std::get<MeshPath>(asset.source);
    EXPECT_EQ(path.path, "a.obj");
    EXPECT_TRUE(path.using_meshes.empty());
    expect_all_absent(asset.transform);
    EXPECT_EQ(asset.collision_cooking, MeshCollisionCookPolicy::Default);
  }
}

TEST(MeshRecords, FullAssetReads) {
  const auto asset = read<MeshAsset>(R"({"source": {"Path": {"path": "m.glb", "using_meshes": ["b", "a", "b"]}},
      "transform": {"position": [1, 2, 3], "rotation": [0, 0, 0, 2], "scale": null},
      "collision_cooking": {"Sdf": null}})");
  const auto& path = std::get<MeshPath>(asset.source);
  // The meshes are kept in a set, so the repeated "b" collapses and the order in the document is
  // lost: "b", "a", "b" becomes a, b.
  EXPECT_EQ(path.using_meshes, (std::set<std::string>{"a", "b"}));
  EXPECT_EQ(*asset.transform.position, Eigen::Vector3f(1, 2, 3));
  // Taken as written: not normalised.
  EXPECT_EQ(asset.transform.rotation->coeffs(), Eigen::Vector4f(0, 0, 0, 2));
  // The null scale leaves just this part empty, while position and rotation beside it are set.
  EXPECT_FALSE(asset.transform.scale);
  // The policy is accepted as an object with null, as in the document above, and as a bare string,
  // as on the next line.
  EXPECT_EQ(asset.collision_cooking, MeshCollisionCookPolicy::Sdf);
  EXPECT_EQ(read<MeshCollisionCookPolicy>(R"("ConvexDecomposition")"), MeshCollisionCookPolicy::ConvexDecomposition);
}

// The asset array stops after the source, so the transform and the cooking policy must still take
// their defaults for an in-memory mesh.
TEST(MeshRecords, InMemorySourceInArrayForm) {
  const auto asset = read<MeshAsset>(
      R"([{"Buffer": {"data": {"vertices": [[0, 0, 0], [1, 0, 0]], "triangles": null, "texcoord": null,
          "normal": null, "tangents": null, "name": "m"}}}])");
  const MeshData& data = std::get<MeshBuffer>(asset.source).data;
  // ASSERT ends the test on a wrong count, before the second vertex is indexed.
  ASSERT_EQ(data.vertices.size(), 2u);
  EXPECT_EQ(data.vertices[1], Eigen::Vector3f(1, 0, 0));
  EXPECT_FALSE(data.triangles || data.texcoord || data.normal || data.tangents);
  EXPECT_EQ(data.name, "m");
  expect_all_absent(asset.transform);
  EXPECT_EQ(asset.collision_cooking, MeshCollisionCookPolicy::Default);
}

// An object may leave out any of the three parts, but an array has to spell each one out, with
// null for the absent ones. The shorter arrays are refused in the error cases below.
TEST(MeshRecords, TransformForms) {
  expect_all_absent(read<MeshTransform>("{}"));
  expect_all_absent(read<MeshTransform>("[null, null, null]"));
  const auto moved = read<MeshTransform>(R"({"position": [1, 2, 3]})");
  EXPECT_EQ(*moved.position, Eigen::Vector3f(1, 2, 3));
  EXPECT_FALSE(moved.rotation || moved.scale);
}

// The array slots run vertices, triangles, texcoord, normal, tangents, name. Three vertices with
// an empty tangents list still read without error, because reading does not compare lengths; that
// is left to MeshData::validate.
TEST(MeshRecords, MeshDataWithEveryArray) {
  const auto data = read<MeshData>(R"([[[0, 0, 0], [1, 0, 0], [0, 1, 0]], [[0, 1, 2]], [[0, 0], [1, 0], [0, 1]],
      [[0, 0, 1], [0, 0, 1], [0, 0, 1]], [], "tri"])");
  ASSERT_EQ(data.triangles->size(), 1u);
  EXPECT_EQ((*data.triangles)[0], binary_mesh_deser::Vec3u(0, 1, 2));
  EXPECT_EQ((*data.texcoord)[2], Eigen::Vector2f(0, 1));
  EXPECT_EQ((*data.normal)[0], Eigen::Vector3f(0, 0, 1));
  // An empty list is present, unlike null.
  ASSERT_TRUE(data.tangents);
  // The distinction matters later: an absent list passes validation, while an empty one beside
  // three vertices has the wrong length.
  EXPECT_TRUE(data.tangents->empty());
  EXPECT_EQ(data.name, "tri");
}

TEST(MeshRecords, AssetErrors) {
  // An empty array fails because source has no default, even though one element would do; the
  // message still names the full count of 3. Variant names are case-sensitive, so "sdf" is
  // unknown. The repeated source is reported at column 45, right after the key, before its value
  // {} is looked at.
  expect_errors<MeshAsset>({
      {R"({"transform": {}})", "missing field `source` at line 1 column 17"},
      {"[]", "invalid length 0, expected struct MeshAsset with 3 elements at line 1 column 2"},
      {"7", "invalid type: integer `7`, expected struct MeshAsset at line 1 column 1"},
      {R"({"source": "Path"})", "invalid type: unit variant, expected struct variant at line 1 column 18"},
      {R"({"source": {"Mesh": {}}})", "unknown variant `Mesh`, expected `Path` or `Buffer` at line 1 column 18"},
      {R"({"source": {"Path": {}}})", "missing field `path` at line 1 column 22"},
      {R"({"source": {"Path": []}})",
       "invalid length 0, expected struct variant MeshSource::Path with 2 elements at line 1 column 22"},
      {R"({"source": {"Buffer": []}})",
       "invalid length 0, expected struct variant MeshSource::Buffer with 1 element at line 1 column 24"},
      {R"({"source": {"Path": {"path": "a"}}, "collision_cooking": "sdf"})",
       "unknown variant `sdf`, expected one of `Default`, `ConvexDecomposition`, `Sdf` at line 1 column 62"},
      {R"({"source": {"Path": {"path": "a"}}, "source": {}})", "duplicate field `source` at line 1 column 45"},
      {R"({"source": {"Path": {"path": "a", "using_meshes": [1]}}})",
       "invalid type: integer `1`, expected a string at line 1 column 53"},
  });
  // Leaving out just the trailing scale is already an error in the array form. A rotation needs
  // four numbers and a scale three; a scale with four is reported as length 3, the size that was
  // expected.
  expect_errors<MeshTransform>({
      {"[null, [0, 0, 0, 1]]", "invalid length 2, expected struct MeshTransform with 3 elements at line 1 column 20"},
      {"[[1, 2, 3]]", "invalid length 1, expected struct MeshTransform with 3 elements at line 1 column 11"},
      {R"({"rotation": [0, 0, 1]})", "invalid length 3, expected a matrix array at line 1 column 22"},
      {R"({"scale": [1, 1, 1, 1]})", "invalid length 3, expected a matrix array at line 1 column 22"},
  });
}

TEST(MeshRecords, MeshDataErrors) {
  // The optional arrays are required keys too: only null makes them absent.
  constexpr const char* no_tangents =
      R"({"vertices": [], "triangles": null, "texcoord": null, "normal": null, "name": "m"})";
  // The messages differ on purpose between vertices, which may not be null, and the optional
  // arrays, whose message lists null first. JSON text is not taken as binary bytes, so "AAAA" is
  // refused. For indices, 2.5 is an invalid type but -2 an invalid value, since it is an integer
  // outside the u32 range. An empty first list still makes a second vertices key a duplicate.
  expect_errors<MeshData>({
      {no_tangents, "missing field `tangents` at line 1 column 82"},
      {R"({"name": "m"})", "missing field `vertices` at line 1 column 13"},
      {R"([[], null, null, null, null])", "invalid length 5, expected struct MeshData with 6 elements at line 1 column 28"},
      {R"({"vertices": null})", "invalid type: null, expected array of Vec3 or binary bytes at line 1 column 17"},
      {R"({"vertices": "AAAA"})",
       "invalid type: string \"AAAA\", expected array of Vec3 or binary bytes at line 1 column 19"},
      {R"({"vertices": {}})", "invalid type: map, expected array of Vec3 or binary bytes at line 1 column 14"},
      {R"({"vertices": [[0, 1]]})", "invalid length 2, expected a matrix array at line 1 column 20"},
      {R"({"vertices": [], "triangles": [[0, 1, 2.5]]})",
       "invalid type: floating point `2.5`, expected u32 at line 1 column 42"},
      {R"({"vertices": [], "triangles": [[0, 1, -2]]})",
       "invalid value: integer `-2`, expected u32 at line 1 column 41"},
      {R"({"vertices": [], "triangles": 3})",
       "invalid type: integer `3`, expected null, array of Vec3u, or binary bytes at line 1 column 32"},
      {R"({"vertices": [], "texcoord": true})",
       "invalid type: boolean `true`, expected null, array of Vec2, or binary bytes at line 1 column 33"},
      {R"({"vertices": [], "normal": "n"})",
       "invalid type: string \"n\", expected null, array of Vec3, or binary bytes at line 1 column 30"},
      {R"({"vertices": [], "tangents": [[1, 0, 0]]})", "invalid length 3, expected a matrix array at line 1 column 39"},
      {R"({"vertices": [], "vertices": []})", "duplicate field `vertices` at line 1 column 28"},
  });
}

}  // namespace
