/*
 * Checks how meshes from one file get distinct names and how a mesh set is turned into render
 * bundles. The naming function is called once per mesh, with a set of names already handed out
 * that it extends and a set of reserved names that it avoids. The bundle tests build sets by hand,
 * where meshes refer to materials, and materials to textures, by map key.
 */
#include "common_compiler/mesh/in_file_mesh_set.hpp"
#include "common_compiler/mesh/unique_in_file_path.hpp"

#include <gtest/gtest.h>

namespace {

using namespace common_compiler::mesh;

TEST(UniqueInFilePath, NamesFollowTheRule) {
  struct Case {
    std::vector<std::string> own;  // the file's meshes in order
    std::vector<std::string> expected;
  };
  // The suffix is the mesh's position, so the wheel at position 3 becomes wheel_3. An unnamed mesh
  // starts from the prefix and its position: in the second case that gives model_0, which is
  // reserved by the next mesh, so the position is appended once more and the result is model_0_0.
  const Case cases[] = {
      {{"a", "a", ""}, {"a", "a_1", "model_2"}},
      {{"", "model_0"}, {"model_0_0", "model_0"}},
      {{"wheel", "x", "y", "wheel", "z", "wheel"}, {"wheel", "x", "y", "wheel_3", "z", "wheel_5"}},
      {{"", ""}, {"model_0", "model_1"}},
      // Generated names skip reserved ones and ones already handed out.
      {{"a", "a", "a_1", "a_2"}, {"a", "a_3", "a_1", "a_2"}},
      {{"b_1", "", "model_1"}, {"b_1", "model_1_1", "model_1"}},
      {{"model_1", "model_1"}, {"model_1", "model_1_1"}},
  };
  for (const Case& c : cases) {
    // The reserved names are collected before the first call, so that a generated name cannot take
    // one that a later mesh brings itself. With a, a, a_1, a_2 the second a has to go on to a_3.
    std::unordered_set<std::string> reserved;
    for (const std::string& name : c.own)
      if (!name.empty()) reserved.insert(name);
    std::unordered_set<std::string> used;
    std::vector<std::string> got;
    for (std::size_t i = 0; i < c.own.size(); ++i) got.push_back(unique_in_file_path(c.own[i], "model", i, used, reserved));
    EXPECT_EQ(got, c.expected);
    // Each call adds one new name, so equal sizes also prove that no two results are the same.
    EXPECT_EQ(used.size(), c.own.size());
  }
}

TEST(UniqueInFilePath, PositionStartsTheCounterAndSkippedMeshesStillCount) {
  // The positions 7 and 4 are passed without any calls for the meshes before them: the counter
  // comes from the argument, not from the size of the used set.
  std::unordered_set<std::string> used{"part"};
  EXPECT_EQ(unique_in_file_path("part", "mesh", 7, used, {"part"}), "part_7");
  EXPECT_EQ(unique_in_file_path("", "mesh", 4, used, {"part"}), "mesh_4");
}

MeshData named_mesh(std::string name) {
  MeshData mesh;
  mesh.name = std::move(name);
  mesh.vertices = {{0, 0, 0}};
  return mesh;
}

TEST(InFileMeshSet, FromRawMeshAndDefault) {
  InFileMeshSet empty;
  EXPECT_TRUE(empty.name.empty());
  EXPECT_TRUE(empty.meshes.empty() && empty.materials.empty() && empty.textures.empty());

  auto set = InFileMeshSet::from_raw_mesh(named_mesh("0"));
  EXPECT_EQ(set.name, "0");
  ASSERT_EQ(set.meshes.size(), 1u);
  EXPECT_EQ(set.meshes[0].first, "0");
  EXPECT_EQ(set.meshes[0].second.mesh.name, "0");
  EXPECT_FALSE(set.meshes[0].second.material);
}

TEST(InFileMeshSet, RenderBundlesCarryMaterialAndTexture) {
  InFileMeshSet set;
  set.name = "/w/a.dae";
  Material plain;
  plain.name = "plain";
  Material wood;
  wood.name = "wood";
  wood.texture_name = "wood.png";
  Texture texture;
  texture.name = "wood.png";
  set.materials = {{"plain", plain}, {"wood", wood}};
  set.textures = {{"wood.png", texture}};
  // The order b, a, c is deliberately not alphabetical, so the checks below would notice bundles
  // sorted by name.
  set.meshes = {{"b", {named_mesh("b"), "wood"}}, {"a", {named_mesh("a"), std::nullopt}}, {"c", {named_mesh("c"), "plain"}}};

  // The conversion is called on an rvalue, so the set is not read again afterwards; the expected
  // values are the separate copies above.
  auto bundles = std::move(set).into_render_meshes();
  ASSERT_TRUE(bundles);
  ASSERT_EQ(bundles->size(), 3u);
  EXPECT_EQ((*bundles)[0].first, "b");
  EXPECT_EQ((*bundles)[0].second.mesh.name, "b");
  EXPECT_EQ((*bundles)[0].second.material, wood);
  EXPECT_EQ((*bundles)[0].second.texture, texture);
  EXPECT_EQ((*bundles)[1].first, "a");
  EXPECT_FALSE((*bundles)[1].second.material);
  EXPECT_FALSE((*bundles)[1].second.texture);
  EXPECT_EQ((*bundles)[2].second.material, plain);
  EXPECT_FALSE((*bundles)[2].second.texture);
}

TEST(InFileMeshSet, MissingMaterialOrTextureFails) {
  Material wood;
  wood.texture_name = "wood.png";
  struct Case {
    std::map<std::string, Material> materials;
    const char* message;
  };
  // The first case fails at the material lookup. The second has the material, but the set's
  // textures stay empty, so the lookup fails one step later.
  const Case cases[] = {
      {{}, "Material `wood` not found in /w/a.dae"},
      {{{"wood", wood}}, "Texture `wood.png` not found in /w/a.dae"},
  };
  for (const Case& c : cases) {
    InFileMeshSet set;
    set.name = "/w/a.dae";
    set.materials = c.materials;
    // Mesh a needs no material and could be converted, yet the missing reference of mesh b must
    // fail the whole set.
    set.meshes = {{"a", {named_mesh("a"), std::nullopt}}, {"b", {named_mesh("b"), "wood"}}};
    auto bundles = std::move(set).into_render_meshes();
    ASSERT_FALSE(bundles);
    EXPECT_TRUE(std::holds_alternative<common_compiler::error::LoadError::Parse>(bundles.error().value));
    EXPECT_EQ(bundles.error().message(), c.message);
  }
}

}  // namespace
