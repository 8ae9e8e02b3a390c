// The asset set: reading, adding meshes, validation, merging, path rebasing and renaming.

#include <gtest/gtest.h>

#include "read_support.hpp"
#include "velkora_scene_descriptor/assets.hpp"

namespace {

using namespace velkora_scene_descriptor;
using namespace velkora_scene_descriptor::assets;
using read_support::expect_errors;
using read_support::message_of;
using read_support::read;
using tarven_utils::merge::MergeMode;
using tools::name::NameModifyKind;

// Lists each field by hand, so a field added to AssetSpecs must be added here too or the tests
// would not notice it being set.
bool is_default(const AssetSpecs& a) {
  return a.meshes.empty() && a.materials.empty() && a.textures.empty() && !a.skybox && a.hfields.empty() &&
         a.gaussian_clouds.empty();
}

mesh::MeshAsset file_mesh(std::string path) { return mesh::MeshAsset{mesh::MeshPath{std::move(path), {}}, {}, {}}; }

// The vertex count matters because validation measures other per-vertex arrays, such as normals,
// against it.
mesh::MeshAsset memory_mesh(std::string name, std::size_t vertices = 0) {
  mesh::MeshData data;
  data.vertices.assign(vertices, Eigen::Vector3f::Zero());
  data.name = std::move(name);
  return mesh::MeshAsset{mesh::MeshBuffer{std::move(data)}, {}, {}};
}

// Works for file-backed meshes only: std::get throws when the source is a buffer.
std::string file_of(const mesh::MeshAsset& asset) { return std::get<mesh::MeshPath>(asset.source).path; }

TEST(AssetSpecsRecord, AbsentFieldsTakeTheEmptySet) {
  // Objects and arrays may both be empty here. The unknown key `lights` is skipped together with
  // its nested value instead of being refused.
  for (const char* document : {"{}", "[]", R"({"skybox": null})", R"({"meshes": {}})", R"({"lights": [1, {"a": 2}]})"}) {
    EXPECT_TRUE(is_default(read<AssetSpecs>(document))) << document;
  }
  // An array may stop early: its first element is the mesh table, and the five fields after it
  // stay empty. Actuator records, in contrast, need every element.
  const auto only_meshes = read<AssetSpecs>(R"([{"m": {"source": {"Path": {"path": "a.obj"}}}}])");
  EXPECT_EQ(file_of(only_meshes.meshes.at("m")), "a.obj");
  EXPECT_TRUE(only_meshes.materials.empty() && !only_meshes.skybox && only_meshes.gaussian_clouds.empty());
}

TEST(AssetSpecsRecord, EveryTableReads) {
  // The repeated mesh `m` is accepted because table keys are data; repeating a field of the record
  // itself is an error, as the next test shows.
  const auto a = read<AssetSpecs>(R"({
    "meshes": {"m": {"source": {"Path": {"path": "first.obj"}}}, "m": {"source": {"Path": {"path": "second.obj"}}}},
    "materials": {"red": {"name": "red", "color": [1, 0, 0, 1]}},
    "textures": {"sky": {"source": {"File": "sky.png"}, "type_": "Skybox", "color_space": "Srgb", "gen_mipmaps": true}},
    "skybox": "sky",
    "hfields": {"h": {"ncol": 1, "nrow": 1, "size": [1, 1], "height_scale": 1, "source_type": {"Path": {"path": "h.png"}}}},
    "gaussian_clouds": {"c": {"source": {"path": "c.ply"}}}
  })");
  // A repeated name in one table keeps the later entry.
  ASSERT_EQ(a.meshes.size(), 1u);
  EXPECT_EQ(file_of(a.meshes.at("m")), "second.obj");
  EXPECT_EQ(a.materials.at("red").name, "red");
  EXPECT_EQ(a.textures.at("sky").type_, visuals::TextureType::Skybox);
  EXPECT_EQ(a.skybox, "sky");
  EXPECT_FALSE(std::get<hfield::HFieldPath>(a.hfields.at("h").source_type).content_type);
  EXPECT_EQ(a.gaussian_clouds.at("c").source.path, "c.ply");
}

TEST(AssetSpecsRecord, Errors) {
  // A field counts as given even when its value was null, so a second `skybox` is a duplicate. The
  // array with seven elements fails at the seventh, column 28, since the record has six fields.
  expect_errors<AssetSpecs>({
      {R"({"meshes": {}, "meshes": {}})", "duplicate field `meshes` at line 1 column 24"},
      {R"({"skybox": null, "skybox": "s"})", "duplicate field `skybox` at line 1 column 26"},
      {"[{}, {}, {}, null, {}, {}, {}]", "trailing characters at line 1 column 28"},
      {"5", "invalid type: integer `5`, expected struct AssetSpecs at line 1 column 1"},
      {R"({"meshes": []})", "invalid type: sequence, expected a map at line 1 column 12"},
      {R"({"meshes": {"m": {}}})", "missing field `source` at line 1 column 19"},
  });
}

// A refused mesh leaves the earlier one in place; add_mesh never overwrites here, unlike a merge
// in overwrite mode.
TEST(AssetSpecsOps, AddMeshRefusesATakenName) {
  AssetSpecs a;
  EXPECT_EQ(message_of(a.add_mesh("arm", file_mesh("arm.obj"))), "<ok>");
  EXPECT_EQ(message_of(a.add_mesh("arm", file_mesh("other.obj"))), "Mesh with name 'arm' already exists in Assets.");
  EXPECT_EQ(file_of(a.meshes.at("arm")), "arm.obj");
}

// The two file-backed meshes pass with the paths they have, so the failures further down come from
// the in-memory mesh and the cloud alone.
TEST(AssetSpecsOps, ValidateChecksInMemoryMeshesAndClouds) {
  AssetSpecs files;
  files.meshes.emplace("a", file_mesh(""));
  files.meshes.emplace("b", file_mesh("missing/file.obj"));
  EXPECT_EQ(message_of(files.validate()), "<ok>");

  AssetSpecs bad_mesh = files;
  auto broken = memory_mesh("m", 2);
  // One normal for two vertices gives the lengths 1 and 2 in the message.
  std::get<mesh::MeshBuffer>(broken.source).data.normal = std::vector<Eigen::Vector3f>(1);
  bad_mesh.meshes.emplace("m", broken);
  EXPECT_EQ(message_of(bad_mesh.validate()), "Mesh 'm' has inconsistent normal length: 1, expected 2");

  AssetSpecs bad_cloud;
  // Indexing creates the cloud entry, which then differs from a default one only in its path.
  bad_cloud.gaussian_clouds["c"].source.path = "c.obj";
  EXPECT_EQ(message_of(bad_cloud.validate()), "Gaussian cloud path 'c.obj' must use .ply or .gcloud extension.");
}

/// meshes {names...} with file name "<tag>.obj" each.
AssetSpecs with_meshes(std::initializer_list<const char*> names, const char* tag) {
  AssetSpecs a;
  // All meshes of one set share a path, so after a merge the path tells which set an entry came
  // from.
  for (const char* name : names) a.meshes.emplace(name, file_mesh(std::string(tag) + ".obj"));
  return a;
}

// Keep-existing and overwrite differ only where both sides have a value, here mesh `b` and the
// skybox. Meshes {b, c} and {a, b} join to three either way, and what only one side has is always
// kept.
TEST(AssetSpecsOps, MergeUnderTheThreeStrategies) {
  struct Case {
    MergeMode mode;
    const char* b_file;
    const char* message;
  };
  for (const Case& c : {Case{MergeMode::KeepExisting, "this.obj", "<ok>"}, Case{MergeMode::Overwrite, "other.obj", "<ok>"}}) {
    AssetSpecs self = with_meshes({"b", "c"}, "this");
    self.skybox = "sky";
    AssetSpecs other = with_meshes({"a", "b"}, "other");
    other.skybox = "night";
    // Indexing inserts a default texture that only `other` has, so both modes must take it.
    other.textures["t"];
    EXPECT_EQ(message_of(merge(self, std::move(other), c.mode)), c.message);
    EXPECT_EQ(self.meshes.size(), 3u);
    EXPECT_EQ(file_of(self.meshes.at("a")), "other.obj");
    EXPECT_EQ(file_of(self.meshes.at("b")), c.b_file);
    EXPECT_EQ(self.skybox, c.mode == MergeMode::Overwrite ? "night" : "sky");
    EXPECT_TRUE(self.textures.contains("t"));
  }
}

// A failed merge is not rolled back, so after an error the target has to be treated as partly
// merged.
TEST(AssetSpecsOps, FailedNoConflictMergeKeepsWhatWasTaken) {
  AssetSpecs self = with_meshes({"b", "c"}, "this");
  AssetSpecs other = with_meshes({"a", "b", "d"}, "other");
  other.textures["t"];
  EXPECT_EQ(message_of(merge(self, std::move(other), MergeMode::NoConflict)),
            "Conflict key found during merge_no_conflict: b");
  // "a" came before the conflict; "d" and the later tables are dropped.
  EXPECT_TRUE(self.meshes.contains("a"));
  EXPECT_FALSE(self.meshes.contains("d"));
  // The entry that caused the conflict keeps the target's own value.
  EXPECT_EQ(file_of(self.meshes.at("b")), "this.obj");
  EXPECT_TRUE(self.textures.empty());

  AssetSpecs sky;
  sky.skybox = "sky";
  // Equal values conflict as well: both sides say `sky` and the merge still fails. The height
  // field is added to show that tables after the skybox are then not merged.
  AssetSpecs same_sky = sky;
  same_sky.hfields["h"];
  EXPECT_EQ(message_of(merge(sky, std::move(same_sky), MergeMode::NoConflict)),
            "Conflict found during merge_no_conflict for Option");
  EXPECT_TRUE(sky.hfields.empty());

  // A value present on one side only is no conflict and is taken over.
  AssetSpecs absent_sky;
  AssetSpecs given_sky;
  given_sky.skybox = "s";
  EXPECT_EQ(message_of(merge(absent_sky, std::move(given_sky), MergeMode::NoConflict)), "<ok>");
  EXPECT_EQ(absent_sky.skybox, "s");
}

/// A set with one asset of each path-bearing kind, plus in-memory ones that have no path.
AssetSpecs every_kind() {
  // Meshes bring four paths, and textures, height fields and clouds one each, which makes the
  // seven counted below. The mesh `tag` is a file whose path merely looks like the text form of a
  // memory mesh.
  return read<AssetSpecs>(R"({
    "meshes": {"arm": {"source": {"Path": {"path": "meshes/../meshes/arm.obj"}}},
               "dot": {"source": {"Path": {"path": "./a.obj"}}},
               "abs": {"source": {"Path": {"path": "/x/a.obj"}}},
               "mem": {"source": {"Buffer": {"data": [[], null, null, null, null, "mem"]}}},
               "tag": {"source": {"Path": {"path": "memory:cube"}}}},
    "textures": {"floor": {"source": {"File": "../shared/floor.png"}, "type_": "D2", "color_space": "Srgb",
                           "gen_mipmaps": false},
                 "flat": {"source": {"Flat": {"rgb1": [1, 1, 1], "rgb2": [0, 0, 0], "width": 1, "height": 1,
                                              "mark": "None_", "markrgb": [0, 0, 0]}},
                          "type_": "D2", "color_space": "Srgb", "gen_mipmaps": false}},
    "hfields": {"file": {"ncol": 1, "nrow": 1, "size": [1, 1], "height_scale": 1, "source_type": {"Path": {"path": ""}}},
                "mem": {"ncol": 1, "nrow": 1, "size": [1, 1], "height_scale": 1,
                        "source_type": {"Buffer": {"hfield": [0], "name": "mem"}}}},
    "gaussian_clouds": {"c": {"source": {"path": "clouds/c.ply"}}}
  })");
}

TEST(AssetSpecsOps, PathsToLoadAndRebasing) {
  AssetSpecs a = every_kind();
  // Texture and cloud paths are left out of this list, so it holds five of the seven.
  const std::vector<std::filesystem::path> to_load = a.get_to_load_paths();
  // Meshes, then height fields, each in key order, copied as stored.
  EXPECT_EQ(to_load, (std::vector<std::filesystem::path>{"/x/a.obj", "meshes/../meshes/arm.obj", "./a.obj",
                                                           "memory:cube", ""}));
  // This one reaches the path of every kind: four meshes, one texture, one height field and one
  // cloud. The three in-memory assets add nothing.
  EXPECT_EQ(a.iter_path_mut().size(), 7u);

  // Relative paths are joined to the base and then normalized, so `meshes/../meshes/arm.obj` loses
  // its detour and `./a.obj` its dot. An absolute path stays as it is.
  a.add_base_dir("/data/scene");
  EXPECT_EQ(file_of(a.meshes.at("arm")), "/data/scene/meshes/arm.obj");
  EXPECT_EQ(file_of(a.meshes.at("dot")), "/data/scene/a.obj");
  EXPECT_EQ(file_of(a.meshes.at("abs")), "/x/a.obj");
  // A file path starting with `memory:` gets no special treatment and is joined like any relative
  // path.
  EXPECT_EQ(file_of(a.meshes.at("tag")), "/data/scene/memory:cube");
  // The `..` steps out of `scene`, so the result lies beside the base directory and not below it.
  EXPECT_EQ(std::get<visuals::TextureFile>(a.textures.at("floor").source).value, "/data/shared/floor.png");
  EXPECT_EQ(std::get<hfield::HFieldPath>(a.hfields.at("file").source_type).path, "/data/scene");
  EXPECT_EQ(a.gaussian_clouds.at("c").source.path, "/data/scene/clouds/c.ply");
  // Nothing without a path changed.
  const AssetSpecs fresh = every_kind();
  EXPECT_EQ(std::get<mesh::MeshBuffer>(a.meshes.at("mem").source).data.name, "mem");
  EXPECT_EQ(a.textures.at("flat"), fresh.textures.at("flat"));
  EXPECT_EQ(std::get<hfield::HFieldBuffer>(a.hfields.at("mem").source_type).name, "mem");
}

// Two meshes that share a file give two entries, so a caller wanting each file once must remove
// repeats itself. With meshes and height fields cleared, the remaining texture and cloud paths
// yield nothing.
TEST(AssetSpecsOps, PathsToLoadListsRepeatsAndSkipsOtherKinds) {
  AssetSpecs twice = with_meshes({"a", "b"}, "same");
  EXPECT_EQ(twice.get_to_load_paths(), (std::vector<std::filesystem::path>{"same.obj", "same.obj"}));
  AssetSpecs others = every_kind();
  others.meshes.clear();
  others.hfields.clear();
  EXPECT_TRUE(others.get_to_load_paths().empty());
}

// Table keys, the names inside the assets and the references between them all take the affix,
// while file paths do not.
TEST(AssetSpecsOps, RenameAffixesKeysAndInnerNames) {
  AssetSpecs a = every_kind();
  a.skybox = "sky";
  // Key, inner name, skybox and the material's texture name all start as `sky` and must all end as
  // `r_sky`, or the links between them would break.
  a.textures["sky"].name = "sky";
  a.materials["red"].name = "red";
  a.materials["red"].texture_name = "sky";
  a.modify_name_with_kind(NameModifyKind::Prefix, "r_", false);

  EXPECT_EQ(a.skybox, "r_sky");
  EXPECT_EQ(a.textures.at("r_sky").name, "r_sky");
  // The key gains the prefix, but a texture that had no name does not acquire one.
  EXPECT_FALSE(a.textures.at("r_floor").name);
  EXPECT_EQ(std::get<mesh::MeshBuffer>(a.meshes.at("r_mem").source).data.name, "r_mem");
  // A path locates a file on disk, which renaming an asset does not move.
  EXPECT_EQ(file_of(a.meshes.at("r_arm")), "meshes/../meshes/arm.obj");
  EXPECT_EQ(a.materials.at("r_red").name, "r_red");
  EXPECT_EQ(a.materials.at("r_red").texture_name, "r_sky");
  EXPECT_EQ(std::get<hfield::HFieldBuffer>(a.hfields.at("r_mem").source_type).name, "r_mem");
  EXPECT_EQ(std::get<hfield::HFieldPath>(a.hfields.at("r_file").source_type).path, "");
  EXPECT_EQ(a.gaussian_clouds.at("r_c").source.path, "clouds/c.ply");
  // Changing the keys must neither lose nor duplicate entries, so the counts stay at five and one.
  EXPECT_EQ(a.meshes.size(), 5u);
  EXPECT_EQ(a.gaussian_clouds.size(), 1u);

  AssetSpecs suffixed = with_meshes({"box"}, "box");
  suffixed.modify_name_with_kind(NameModifyKind::Suffix, "_1", false);
  EXPECT_TRUE(suffixed.meshes.contains("box_1"));
}

}  // namespace
