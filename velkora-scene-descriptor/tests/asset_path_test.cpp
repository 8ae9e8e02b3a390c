// Identity and text form of loaded meshes.

#include <gtest/gtest.h>

#include <unordered_set>

#include "velkora_scene_descriptor/mesh/asset_path.hpp"

namespace {

using namespace velkora_scene_descriptor::mesh;

// Both helpers leave the in-file item unset; tests add it through with_in_file_path.
AssetPath memory(std::string name) { return AssetPath{MemoryLocation{std::move(name)}, std::nullopt}; }
AssetPath file(std::string path) { return AssetPath{FileLocation{std::move(path)}, std::nullopt}; }

TEST(AssetPath, TextForms) {
  EXPECT_EQ(file("meshes/robot.glb").to_string(), "meshes/robot.glb");
  EXPECT_EQ(file("meshes/robot.glb").with_in_file_path("arm_link").to_string(), "meshes/robot.glb#arm_link");
  EXPECT_EQ(memory("cube").to_string(), "memory:cube");
  const AssetPath part0 = memory("cube").with_in_file_path("part_0");
  EXPECT_EQ(part0.to_string(), "memory:cube#part_0");
  // Replaced, not extended; the original is unchanged.
  EXPECT_EQ(part0.with_in_file_path("part_1").to_string(), "memory:cube#part_1");
  EXPECT_EQ(part0.to_string(), "memory:cube#part_0");
  // Nothing is escaped.
  EXPECT_EQ(file("memory:x#y").to_string(), "memory:x#y");
  // A lone 0xFF byte is not valid UTF-8, so the text form shows U+FFFD in its place, which encodes
  // as EF BF BD.
  EXPECT_EQ(file(std::string("a\xff.obj")).to_string(), "a\xEF\xBF\xBD.obj");
}

// The text form cannot serve as a key, since a file and a memory mesh may print alike. Identity
// rests on the kind of location, its value and the item together.
TEST(AssetPath, EqualityAndHashCoverKindValueAndItem) {
  // Same text form, different identities.
  EXPECT_EQ(file("memory:cube").to_string(), memory("cube").to_string());
  EXPECT_NE(file("memory:cube"), memory("cube"));
  EXPECT_NE(file("a.obj"), file("a.obj").with_in_file_path("x"));
  // Paths are compared as stored, without normalizing the doubled slash.
  EXPECT_NE(file("a//b.obj"), file("a/b.obj"));
  EXPECT_EQ(file("a.obj").with_in_file_path("x"), file("a.obj").with_in_file_path("x"));

  // Four entries go in and three remain, because the two that carry an in-file item are equal.
  std::unordered_set<AssetPath> set{file("memory:cube"), memory("cube"), memory("cube").with_in_file_path(""),
                                    memory("cube").with_in_file_path("")};
  EXPECT_EQ(set.size(), 3u);
  EXPECT_TRUE(set.contains(memory("cube")));
  EXPECT_FALSE(set.contains(file("cube")));
}

}  // namespace
