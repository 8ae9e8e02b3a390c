// Mesh assets: files read once per distinct path, in-memory meshes, and the errors.

#include <gtest/gtest.h>

#include "tarvensim/loader/asset_loader.hpp"
#include "tarvensim/loader/mesh.hpp"
#include "temp_dir.hpp"

namespace {

namespace vsd = velkora_scene_descriptor;
using common_compiler::error::LoadError;
using tarvensim::loader::ByteMap;
using tarvensim::loader::mesh::LoadedMeshes;
using tarvensim::loader::mesh::VsdMeshesLoader;
using vsd::mesh::AssetPath;
using vsd::mesh::FileLocation;
using vsd::mesh::MemoryLocation;

/// Two objects, "lid" (one triangle) and "base" (two triangles).
const std::string kTwoObjects =
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
    "o lid\nf 1 2 3\n"
    "o base\nf 1 2 3\nf 1 3 4\n";

// An empty using_meshes names no particular object, and the path stays as given; the loader joins
// it to its base directory.
vsd::mesh::MeshAsset file_asset(std::filesystem::path path, std::set<std::string> using_meshes = {},
                                float scale = 1.0f) {
  vsd::mesh::MeshAsset asset;
  asset.source = vsd::mesh::MeshPath{std::move(path), std::move(using_meshes)};
  // The scale is set even when it is 1, so a file asset always carries one, while memory_asset
  // leaves it unset.
  asset.transform.scale = Eigen::Vector3f::Constant(scale);
  return asset;
}

// Builds a one-triangle asset without a file. Its indices count from 0, unlike the OBJ text above,
// where faces count from 1. The Sdf cooking policy is there so that a test can see it arrive
// unchanged in the loaded sources.
vsd::mesh::MeshAsset memory_asset(std::string mesh_name) {
  vsd::mesh::MeshData data;
  data.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  data.triangles = std::vector<vsd::mesh::binary_mesh_deser::Vec3u>{{0, 1, 2}};
  data.name = std::move(mesh_name);
  vsd::mesh::MeshAsset asset;
  asset.source = vsd::mesh::MeshBuffer{std::move(data)};
  asset.collision_cooking = vsd::mesh::MeshCollisionCookPolicy::Sdf;
  return asset;
}

// Assets a and b spell the same file differently, so the test holds only if the loader reduces
// "meshes/../meshes/two.obj" to the same key as "meshes/two.obj". Each also picks another object
// and another scale, which must stay with the asset and not with the shared meshes.
TEST(VsdMeshesLoader, FileNamedTwiceIsParsedOnceAndServesBothAssets) {
  TempDir dir;
  dir.write("meshes/two.obj", kTwoObjects);
  auto loaded = VsdMeshesLoader{dir.path,
                                {{"a", file_asset("meshes/two.obj", {"lid"}, 2.0f)},
                                 {"b", file_asset("meshes/../meshes/two.obj", {"base"}, 3.0f)},
                                 {"c", memory_asset("whatever")}}}
                    .load_meshes();
  ASSERT_TRUE(loaded.has_value()) << loaded.error().message();
  // These are the keys of in_file_meshes: a file is found by its full path below the loader's
  // directory, an in-memory mesh by the name of its asset.
  const AssetPath file{FileLocation{dir.path / "meshes/two.obj"}, std::nullopt};
  const AssetPath memory{MemoryLocation{"c"}, std::nullopt};
  // Three assets give two entries, because a and b share one.
  ASSERT_EQ(loaded->in_file_meshes.size(), 2u);
  const auto& meshes = loaded->in_file_meshes.at(file);
  // Both objects are kept, in file order, although each asset uses just one of them; the choice
  // travels in using_meshes of the source.
  ASSERT_EQ(meshes.size(), 2u);
  EXPECT_EQ(meshes[0].name, "lid");
  EXPECT_EQ(meshes[0].mesh.triangles->size(), 1u);
  EXPECT_EQ(meshes[1].name, "base");
  EXPECT_EQ(meshes[1].mesh.triangles->size(), 2u);

  // The in-memory mesh is named after its asset, whatever its own name.
  const auto& held = loaded->in_file_meshes.at(memory);
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held[0].name, "c");
  EXPECT_EQ(held[0].mesh.name, "c");
  EXPECT_FALSE(held[0].material.has_value());

  // There is one source per asset, in the name order of the table. The assertion stops the test
  // here on another count, since the loop below indexes three entries.
  ASSERT_EQ(loaded->sources.size(), 3u);
  struct Expected {
    std::string name;
    AssetPath source;
    std::set<std::string> using_meshes;
    float scale;
  };
  const Expected expected[] = {{"a", file, {"lid"}, 2.0f}, {"b", file, {"base"}, 3.0f}, {"c", memory, {}, 1.0f}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(expected[i].name);
    const auto& source = loaded->sources[i];
    EXPECT_EQ(source.name, expected[i].name);
    EXPECT_EQ(source.source, expected[i].source);
    EXPECT_EQ(source.using_meshes, expected[i].using_meshes);
    // Comparing x is enough because file_asset sets the same value on all three axes. Asset c has
    // no scale at all, and value_or turns that into the expected 1.
    EXPECT_EQ(source.transform.scale.value_or(Eigen::Vector3f::Ones()).x(), expected[i].scale);
  }
  EXPECT_EQ(loaded->sources[2].collision_cooking, vsd::mesh::MeshCollisionCookPolicy::Sdf);
}

TEST(VsdMeshesLoader, EmptyTableGivesEmptyOutputs) {
  // The map holds a file that no asset names, so its size shows that an empty table takes nothing.
  ByteMap bytes{{"/d/x.obj", kTwoObjects}};
  auto loaded = VsdMeshesLoader{"/d", {}}.load_from_buf(bytes);
  ASSERT_TRUE(loaded.has_value());
  EXPECT_TRUE(loaded->in_file_meshes.empty());
  EXPECT_TRUE(loaded->sources.empty());
  EXPECT_EQ(bytes.size(), 1u);
}

TEST(VsdMeshesLoader, BufferLoadingTakesOnlyTheBytesItUses) {
  ByteMap bytes{{"/d/two.obj", kTwoObjects}, {"/d/other.obj", kTwoObjects}};
  auto loaded = VsdMeshesLoader{"/d", {{"a", file_asset("two.obj")}}}.load_from_buf(bytes);
  ASSERT_TRUE(loaded.has_value()) << loaded.error().message();
  // The loader removes the entry it used from the caller's map: "two.obj" under "/d" matches the
  // key "/d/two.obj", and of two entries one is left.
  EXPECT_EQ(bytes.size(), 1u);
  EXPECT_TRUE(bytes.contains("/d/other.obj"));
}

TEST(VsdMeshesLoader, ErrorsNameTheFile) {
  TempDir dir;
  dir.write("shape.xyz", "not a mesh");
  dir.write("empty.obj", "# nothing\n");
  // The message is compared as a whole, so spacing and the system's own error text are part of
  // what is checked.
  struct Case {
    const char* label;
    std::map<std::string, vsd::mesh::MeshAsset> meshes;
    std::string message;
  };
  // The last case fixes the order of work. Asset a comes first and its file is malformed, yet the
  // expected error is the missing file of b, so all files are read before the first is parsed.
  const Case cases[] = {
      {"missing file", {{"a", file_asset("gone.obj")}},
       "read_to_buf failed: " + (dir.path / "gone.obj").string() + ": No such file or directory"},
      {"extension the reader does not know, read first", {{"a", file_asset("shape.xyz")}},
       "Invalid extension: " + (dir.path / "shape.xyz").string()},
      {"malformed file", {{"a", file_asset("empty.obj")}}, "Empty OBJ file:" + (dir.path / "empty.obj").string()},
      {"directory", {{"a", file_asset(".")}}, "Invalid path `" + dir.path.string() + "`: asset file is not a regular file"},
      {"second file missing, first not parsed", {{"a", file_asset("empty.obj")}, {"b", file_asset("gone.obj")}},
       "read_to_buf failed: " + (dir.path / "gone.obj").string() + ": No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto loaded = VsdMeshesLoader{dir.path, c.meshes}.load_meshes();
    ASSERT_FALSE(loaded.has_value());
    EXPECT_EQ(loaded.error().message(), c.message);
  }

  // The key exists but holds no bytes, which counts as a file that failed to load. Asset b has no
  // entry either; the error names a, the first in name order.
  ByteMap bytes{{"/d/a.obj", std::nullopt}};
  auto undelivered = VsdMeshesLoader{"/d", {{"a", file_asset("a.obj")}, {"b", file_asset("b.obj")}}}.load_from_buf(bytes);
  ASSERT_FALSE(undelivered.has_value());
  EXPECT_EQ(undelivered.error().message(), "Invalid path `/d/a.obj`: failed to load file");
}

}  // namespace

namespace {

// The scene's asset loader over fetched bytes: meshes, then height fields, with the
// material and texture tables passed on; the bytes no asset names stay.
TEST(AssetLoaderFromBuffers, GivesMeshesHeightFieldsAndLookTables) {
  vsd::assets::AssetSpecs assets;
  assets.meshes.emplace("a", file_asset("two.obj"));
  vsd::hfield::HFieldSource field;
  // A grid of 2 by 2 needs the four samples given in the buffer below.
  field.nrow = 2;
  field.ncol = 2;
  field.size = {1.0f, 1.0f};
  field.source_type = vsd::hfield::HFieldBuffer{{0, 1, 2, 3}, "ramp"};
  assets.hfields.emplace("ramp", field);
  assets.materials["wood"].name = "wood";
  ByteMap bytes{{"/d/two.obj", kTwoObjects}, {"/d/other.obj", kTwoObjects}};

  auto loaded = tarvensim::loader::load_asset_from_buf(assets, bytes, "/d");
  ASSERT_TRUE(loaded.has_value()) << loaded.error().message();
  ASSERT_EQ(loaded->mesh_sources.size(), 1u);
  EXPECT_EQ(loaded->mesh_sources[0].name, "a");
  const auto& meshes = loaded->in_file_meshes.at(AssetPath{FileLocation{"/d/two.obj"}, std::nullopt});
  ASSERT_EQ(meshes.size(), 2u);
  EXPECT_EQ(meshes[0].name, "lid");
  EXPECT_EQ(meshes[1].name, "base");
  ASSERT_EQ(loaded->hfields.len(), 1u);
  // The samples 0 to 3 come back scaled to the range 0 to 1, so 1 becomes 1/3. The vectors are
  // compared exactly, without a tolerance.
  EXPECT_EQ(loaded->hfields.at(0).heights, (std::vector<float>{0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f}));
  EXPECT_TRUE(loaded->materials.contains("wood"));
  EXPECT_EQ(bytes.size(), 1u);
  EXPECT_TRUE(bytes.contains("/d/other.obj"));

  // The same specs are loaded again without any bytes. A key that is absent gives the same message
  // as an entry holding nullopt.
  ByteMap none;
  auto missing = tarvensim::loader::load_asset_from_buf(assets, none, "/d");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().message(), "Invalid path `/d/two.obj`: failed to load file");
}

}  // namespace
