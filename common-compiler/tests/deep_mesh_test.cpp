// Mesh files whose node trees nest thousands of levels deep: read without recursion in our
// code (on a thread with a small stack, the third-party readers on stacks sized for the
// depth), or refused at the nesting limit with a clear error.

#include "common_compiler/mesh/mesh_loader.hpp"

#include "tarven_testing/small_stack.hpp"
#include "gltf_fixture.hpp"
#include "mesh_fixtures.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <variant>

namespace deep_mesh_test {
namespace {

using common_compiler::error::LoadError;
using common_compiler::mesh::InFileMeshSet;
using common_compiler::mesh::TarvenMeshLoader;
using namespace mesh_fixtures;

/// A COLLADA triangle instanced at the bottom of `levels` nested nodes, one per line, each
/// moving it 1 along z.
std::string nested_dae(std::size_t levels) {
  std::string text = R"(<?xml version="1.0"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
<library_geometries><geometry id="g" name="tri"><mesh>
<source id="p"><float_array id="pa" count="9">0 0 0 1 0 0 0 1 0</float_array><technique_common>
<accessor source="#pa" count="3" stride="3"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor>
</technique_common></source>
<vertices id="v"><input semantic="POSITION" source="#p"/></vertices>
<triangles count="1"><input semantic="VERTEX" source="#v" offset="0"/><p>0 1 2</p></triangles>
</mesh></geometry></library_geometries>
<library_visual_scenes><visual_scene id="s">
)";
  for (std::size_t i = 0; i < levels; ++i) text += "<node><translate>0 0 1</translate>\n";
  text += "<instance_geometry url=\"#g\"/>";
  for (std::size_t i = 0; i < levels; ++i) text += "</node>";
  return text + "</visual_scene></library_visual_scenes><scene><instance_visual_scene url=\"#s\"/></scene></COLLADA>\n";
}

/// The square glTF as a GLB whose nodes are `nodes` (a JSON array's items).
std::string gltf_with_nodes(const std::string& nodes) {
  gltf_fixture::Document doc = gltf_fixture::square();
  nlohmann::json root = doc.root;
  root["buffers"][0].erase("uri");
  std::string json = root.dump();
  json.pop_back();
  json += R"(,"nodes":[)" + nodes + "]}";
  return common_compiler::mesh::build_glb(json, doc.data);
}

/// `levels` nodes, each the only child of the one before, the last holding mesh 0.
std::string node_chain(std::size_t levels) {
  std::string nodes;
  for (std::size_t i = 0; i + 1 < levels; ++i) nodes += R"({"children":[)" + std::to_string(i + 1) + "]},";
  return nodes + R"({"mesh":0})";
}

/// Reads on a thread with a small stack: only the readers' own threads may recurse.
std::expected<InFileMeshSet, LoadError> read_on_small_stack(const std::string& bytes, const std::string& path) {
  std::optional<std::expected<InFileMeshSet, LoadError>> set;
  tarven_testing::run_on_small_stack([&] { set = TarvenMeshLoader::read_buf(bytes, path); });
  return std::move(*set);
}

TEST(DeepMeshes, FiveThousandNestedColladaNodesMoveTheirMesh) {
  auto set = read_on_small_stack(nested_dae(5000), "deep.dae");
  ASSERT_TRUE(set) << set.error().message();
  ASSERT_EQ(set->meshes.size(), 1u);
  EXPECT_EQ(vertices(set->meshes[0].second.mesh), (V3{{0, 0, 5000}, {1, 0, 5000}, {0, 1, 5000}}));
}

TEST(DeepMeshes, AFiveThousandNodeGltfChainAndDeepExtrasAreRead) {
  const std::string deep_extras =
      R"({"mesh":0,"extras":)" + std::string(5000, '[') + "0" + std::string(5000, ']') + "}";
  auto shallow = TarvenMeshLoader::read_buf(gltf_with_nodes(R"({"mesh":0})"), "m.glb");
  ASSERT_TRUE(shallow) << shallow.error().message();
  for (const std::string& nodes : {node_chain(5000), deep_extras}) {
    auto set = read_on_small_stack(gltf_with_nodes(nodes), "deep.glb");
    ASSERT_TRUE(set) << set.error().message();
    ASSERT_EQ(set->meshes.size(), shallow->meshes.size());
    for (std::size_t i = 0; i < set->meshes.size(); ++i)
      EXPECT_EQ(vertices(set->meshes[i].second.mesh), vertices(shallow->meshes[i].second.mesh));
  }
}

// A million levels of each kind: refused quickly at the shared limit, where the
// format has lines at the line of the level one too deep.
TEST(DeepMeshes, AMillionLevelsAreRefusedAtTheLimit) {
  struct Case {
    std::string bytes;
    std::string path;
    std::string message;
  };
  constexpr std::size_t kLevels = 1'000'000;
  const Case cases[] = {
      // Node k on line 10 + k at depth 3 + k: the <translate> of node 99,997 is one too deep.
      {nested_dae(kLevels), "deep.dae", "\"deep.dae\": line 100007: nesting deeper than 100000 levels"},
      {gltf_with_nodes(node_chain(kLevels)), "deep.glb",
       "invalid content: <node 100000: nesting deeper than 100000 levels> at file deep.glb"},
      {gltf_with_nodes(R"({"extras":)" + std::string(kLevels, '[') + std::string(kLevels, ']') + "}"), "deep.glb",
       "invalid content: <line 1: nesting deeper than 100000 levels> at file deep.glb"},
  };
  for (const Case& c : cases) {
    auto set = TarvenMeshLoader::read_buf(c.bytes, c.path);
    ASSERT_FALSE(set) << c.message;
    EXPECT_TRUE(std::holds_alternative<LoadError::Parse>(set.error().value));
    EXPECT_EQ(set.error().message(), c.message);
  }
}

TEST(DeepMeshes, GltfNodesFormDisjointTrees) {
  struct Case {
    std::string nodes;
    std::string what;
  };
  const Case cases[] = {
      {R"({"children":[1]},{"children":[2]},{"children":[1]})", "node 1 is a child of nodes 0 and 2"},
      {R"({"children":[1,1]},{"mesh":0})", "node 1 is a child of nodes 0 and 0"},
      {R"({"mesh":0},{"children":[2]},{"children":[1]})", "node 2 is its own ancestor"},
      {R"({"children":[0]})", "node 0 is its own ancestor"},
      {R"({"children":[1],"mesh":0})", "node 0 names child 1 of 1 nodes"},
  };
  for (const Case& c : cases) {
    auto set = TarvenMeshLoader::read_buf(gltf_with_nodes(c.nodes), "m.glb");
    ASSERT_FALSE(set) << c.nodes;
    EXPECT_EQ(set.error().message(), "invalid content: <" + c.what + "> at file m.glb");
  }
}

}  // namespace
}  // namespace deep_mesh_test
