/*
 * Feeds file contents and a path string to read_buf and compares the resulting mesh set or error
 * message. The bytes come from the first argument and the path picks the reader, so a path such as
 * /w/m.obj need not exist on disk. Larger inputs come from fixture files, smaller ones are written
 * inline. Messages are compared whole in most tests, so a change of wording in the loader shows up
 * here.
 */
#include "common_compiler/mesh/mesh_loader.hpp"

#include "mesh_fixtures.hpp"

#include <gtest/gtest.h>

namespace {

using common_compiler::error::LoadError;
using common_compiler::mesh::InFileMeshSet;
using common_compiler::mesh::TarvenMeshLoader;
using namespace mesh_fixtures;

const char* triangle_obj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";

std::vector<std::string> names(const InFileMeshSet& set) {
  std::vector<std::string> out;
  for (const auto& [name, mesh] : set.meshes) out.push_back(name);
  return out;
}

TEST(MeshLoader, ExtensionPicksTheReader) {
  struct Case {
    const char* path;
    bool read;
  };
  // Lower case and upper case extensions are read, mixed case is not. The extension is what
  // follows the last dot of the last path component, so dir.obj/m has none, and .obj counts as a
  // bare name without an extension.
  const Case cases[] = {
      {"m.obj", true},   {"m.OBJ", true},     {"dir.x/m.obj", true}, {"m.Obj", false}, {"m.oBJ", false},
      {"m", false},      {"dir.obj/m", false}, {"m.obj.txt", false}, {"m.", false},    {".obj", false},
      {"m.ply", false},
  };
  for (const Case& c : cases) {
    auto set = TarvenMeshLoader::read_buf(triangle_obj, c.path);
    EXPECT_EQ(set.has_value(), c.read) << c.path;
    if (!c.read) {
      ASSERT_TRUE(std::holds_alternative<LoadError::InvalidExtension>(set.error().value)) << c.path;
      EXPECT_EQ(set.error().message(), std::string("Invalid extension: ") + c.path);
    }
  }
  // The bytes ff and fe cannot occur in UTF-8. For this path the kind of the error is checked but
  // not its text.
  const std::string not_utf8 = "m.\xff\xfe";
  auto set = TarvenMeshLoader::read_buf(triangle_obj, not_utf8);
  ASSERT_FALSE(set);
  EXPECT_TRUE(std::holds_alternative<LoadError::InvalidExtension>(set.error().value));
}

TEST(MeshLoader, StlIsOneMeshNamedZero) {
  for (const char* file : {"square_ascii.stl", "square_binary.stl"}) {
    const std::string path = (mesh_dir() / file).string();
    // Dropping the last three characters and adding STL gives an upper case spelling of the same
    // path. The bytes are passed separately, so no file of that spelling is needed.
    for (const std::string& spelled : {path, path.substr(0, path.size() - 3) + "STL"}) {
      auto set = TarvenMeshLoader::read_buf(fixture(file), spelled);
      ASSERT_TRUE(set) << set.error().message();
      EXPECT_EQ(set->name, "0");
      EXPECT_EQ(names(*set), std::vector<std::string>{"0"});
      EXPECT_EQ(set->meshes[0].second.mesh.vertices.size(), 6u);
      EXPECT_FALSE(set->meshes[0].second.material);
    }
  }
  // A binary STL starts with an 80-byte header and a 4-byte triangle count, hence the minimum of
  // 84.
  auto bad = TarvenMeshLoader::read_buf("abc", "m.stl");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message(), "binary STL needs at least 84 bytes, found 3 in STL file \"m.stl\"");
}

TEST(MeshLoader, ObjModelsAreNamedInFileOrder) {
  struct Case {
    std::string text;
    std::vector<std::string> names;
  };
  const std::string v = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
  // A repeated name gets the model's position in the file as suffix, not the number of repeats:
  // the second a is the third model, at position 2, and becomes a_2.
  const Case cases[] = {
      {fixture("cube.obj"), {"lid", "box"}},
      {v + "f 1 2 3\n", {"unnamed_object"}},
      {v + "o a\nf 1 2 3\no b\nf 1 2 3\ng a\nf 1 2 3\n", {"a", "b", "a_2"}},
      {v + "f 1 2 3\no unnamed_object\nf 1 2 3\n", {"unnamed_object", "unnamed_object_1"}},
  };
  for (const Case& c : cases) {
    auto set = TarvenMeshLoader::read_buf(c.text, "/w/m.obj");
    ASSERT_TRUE(set) << set.error().message();
    EXPECT_EQ(set->name, "/w/m.obj");
    EXPECT_EQ(names(*set), c.names);
    for (const auto& [name, in_file] : set->meshes) {
      EXPECT_EQ(in_file.mesh.name, name);
      EXPECT_FALSE(in_file.material);
    }
    EXPECT_TRUE(set->materials.empty() && set->textures.empty());
  }
  auto cube = TarvenMeshLoader::read_buf(fixture("cube.obj"), "cube.obj");
  ASSERT_TRUE(cube);
  EXPECT_EQ(texcoords(cube->meshes[0].second.mesh), (V2{{0, 1}, {1, 1}, {0, 0}, {1, 0}}));
}

TEST(MeshLoader, ObjErrors) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"", "Empty OBJ file:/w/m.obj"},
      {"v 0 0 0\n", "Empty OBJ file:/w/m.obj"},
      {"v 0 0 0\nf 1 2 x\n", "OBJ line 2: face index `x` is not a whole number in OBJ file \"/w/m.obj\""},
      {"v 0 0 0\nv 0 0 0\nv 0 0 0\nf 1 2 4\n", "OBJ model `unnamed_object` refers to position 4 of 3 in OBJ file \"/w/m.obj\""},
      {"\x89PNG\r\n\x1a\n\xff\xfe", "Empty OBJ file:/w/m.obj: the file is not text (it is not valid UTF-8), so no faces could be read"},
  };
  for (const Case& c : cases) {
    auto set = TarvenMeshLoader::read_buf(c.text, "/w/m.obj");
    ASSERT_FALSE(set);
    EXPECT_TRUE(std::holds_alternative<LoadError::Parse>(set.error().value));
    EXPECT_EQ(set.error().message(), c.message);
  }
}

TEST(MeshLoader, PathTextReplacesInvalidUtf8) {
  // The lone byte ff is shown as U+FFFD, which is EF BF BD in UTF-8, so the message stays valid
  // text.
  auto set = TarvenMeshLoader::read_buf("", "/w/\xff.obj");
  ASSERT_FALSE(set);
  EXPECT_EQ(set.error().message(), "Empty OBJ file:/w/\xEF\xBF\xBD.obj");
}

}  // namespace
