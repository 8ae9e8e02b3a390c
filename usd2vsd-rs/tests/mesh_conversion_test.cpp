// The mesh branch: triangulation, submeshes, and the assets and geoms a mesh prim gives
// by its collision approximation and subsets.

#include <gtest/gtest.h>

#include <cmath>

#include "support/temp_stage.hpp"
#include "usd2vsd_rs/convert/pending_schemas.hpp"
#include "usd2vsd_rs/geometry/build_geoms.hpp"
#include "usd2vsd_rs/geometry/mesh_geom.hpp"
#include "usd2vsd_rs/joint/rigid_bodies.hpp"
#include "usd2vsd_rs/material/build_materials.hpp"

namespace usd2vsd_rs {
namespace {

namespace fs = std::filesystem;
namespace mesh = velkora_scene_descriptor::mesh;
using geometry::TriangulatedMesh;
using mesh::MeshCollisionCookPolicy;
using mesh::binary_mesh_deser::Vec3u;
using velkora_scene_descriptor::multibody::geom::Geometry;
using velkora_scene_descriptor::multibody::geom::ShapeType;
using velkora_usd_scene::UsdStage;

using Triangles = std::vector<std::array<std::uint32_t, 3>>;

// Copies the library's triangles into plain arrays, so that they can be compared with the literal
// lists below. Mesh data without a triangle list comes back as an empty list, so a missing list
// and an empty one look the same to the callers.
Triangles triangles_of(const mesh::MeshData& data) {
  Triangles out;
  for (const Vec3u& t : data.triangles.value_or(std::vector<Vec3u>{})) out.push_back({t[0], t[1], t[2]});
  return out;
}

// The unit square in the z = 0 plane, with its corners in order around the edge. The indices 0 to
// 3 are valid for it; the tests below use 7 as an index past its end.
const std::vector<std::array<float, 3>> kFourPoints{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

// Runs one table of face counts and corner indices through triangulate_mesh. A face with n corners
// gives n - 2 triangles that share its first corner: the pentagon 0 1 2 3 4 gives (0,1,2), (0,2,3)
// and (0,3,4). Surplus indices after the last face are ignored, while a lack of indices is an
// error.
TEST(Triangulation, FansEachFaceAroundItsFirstCornerOrFailsWithTheMeshPath) {
  const std::vector<std::array<float, 3>> five{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {1, 2, 0}, {0, 1, 0}};
  const struct {
    const char* name;
    std::vector<std::int64_t> counts;
    std::vector<std::int64_t> indices;
    // The expected result when the case succeeds; both lists stay empty in the failing cases,
    // where they are not looked at.
    Triangles triangles;
    // One entry for each face, also for a face that gives no triangle. With counts 2 and 3 the
    // first face has the entry (0, 0), so the second face keeps its number, which is what a
    // submesh later selects by.
    std::vector<std::pair<std::size_t, std::size_t>> faces;
    // An empty text means that the case must succeed. An index of 2^32 expects the same message as
    // a negative one, because neither fits the 32 bits of a triangle corner.
    std::string error;
  } cases[] = {
      {"quad", {4}, {0, 1, 2, 3}, {{0, 1, 2}, {0, 2, 3}}, {{0, 2}}, ""},
      {"pentagon", {5}, {0, 1, 2, 3, 4}, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}, {{0, 3}}, ""},
      {"short face kept empty", {2, 3}, {0, 1, 0, 1, 2}, {{0, 1, 2}}, {{0, 0}, {0, 1}}, ""},
      {"indices after the last face", {3}, {0, 1, 2, 3, 4}, {{0, 1, 2}}, {{0, 1}}, ""},
      {"too few indices", {3}, {0, 1}, {}, {}, "faceVertexCounts exceeds faceVertexIndices on mesh /M"},
      {"negative count", {3, -1}, {0, 1, 2}, {}, {}, "negative faceVertexCounts value on mesh /M"},
      {"negative index", {3}, {0, -1, 2}, {}, {}, "negative faceVertexIndices value on mesh /M"},
      {"index past 32 bits", {3}, {0, 1, std::int64_t{1} << 32}, {}, {}, "negative faceVertexIndices value on mesh /M"},
  };
  for (const auto& c : cases) {
    auto mesh = geometry::triangulate_mesh("/M", five, c.counts, c.indices, std::nullopt);
    if (!c.error.empty()) {
      // The assertion leaves the test when the call succeeded, so the next line reads the error
      // only when there is one.
      ASSERT_FALSE(mesh) << c.name;
      EXPECT_EQ(mesh.error().message(), c.error) << c.name;
      continue;
    }
    // The text after the assertion is evaluated only when it fails, so error() is not called on a
    // good result.
    ASSERT_TRUE(mesh) << c.name << ": " << mesh.error().message();
    EXPECT_EQ(triangles_of(mesh->data), c.triangles) << c.name;
    EXPECT_EQ(mesh->faces, c.faces) << c.name;
    EXPECT_EQ(mesh->data.name, "/M");
  }
}

// Coordinates are used when there are as many as points. Any other authoring is not an error here:
// six pairs for four points still give a mesh, but one without texture coordinates.
TEST(Triangulation, TextureCoordinatesNeedOnePairPerPoint) {
  const std::vector<std::array<float, 2>> four(4, {0.5f, 0.5f}), six(6, {0.5f, 0.5f});
  auto with = geometry::triangulate_mesh("/M", kFourPoints, {4}, {0, 1, 2, 3}, four).value();
  ASSERT_TRUE(with.data.texcoord);
  EXPECT_EQ(with.data.texcoord->size(), 4u);
  EXPECT_FALSE(geometry::triangulate_mesh("/M", kFourPoints, {4}, {0, 1, 2, 3}, six).value().data.texcoord);
}

// Selects faces out of stage order and checks that submesh_data walks them in the order given,
// packs the vertices they use and carries the texture coordinates along. The later parts go
// through an empty selection and the three errors.
TEST(Submeshes, RenumberVerticesInOrderOfFirstUse) {
  const std::vector<std::array<float, 2>> st{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // Face 0 is (2,3,0), face 1 is (0,1,2), and face 2 has two corners and so no triangle. Every
  // vertex is used, which leaves the order as the thing that can differ.
  TriangulatedMesh mesh = geometry::triangulate_mesh("/M", kFourPoints, {3, 3, 2}, {2, 3, 0, 0, 1, 2, 0, 1}, st).value();
  // Face 1 comes first, so vertices 0, 1, 2 take the new numbers 0, 1, 2. Face 0 then meets vertex
  // 3 for the first time, gives it number 3 and becomes (2,3,0).
  auto sub = geometry::submesh_data(mesh, ".#/M/sub", {1, 0}, "/M");
  ASSERT_TRUE(sub) << sub.error().message();
  EXPECT_EQ(sub->name, ".#/M/sub");
  EXPECT_EQ(triangles_of(*sub), (Triangles{{0, 1, 2}, {2, 3, 0}}));
  // This list is what proves the order of the faces. Taking face 0 first would give the same two
  // triangles, but with the vertices in the order 2, 3, 0, 1.
  EXPECT_EQ(sub->vertices, (std::vector<Eigen::Vector3f>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
  // New vertex 3 is old vertex 3, with the coordinates (0, 1). Coordinates renumbered in another
  // way than the vertices would show up here.
  EXPECT_EQ(sub->texcoord->at(3), Eigen::Vector2f(0, 1));
  // A subset of faces without triangles is an empty submesh.
  auto empty = geometry::submesh_data(mesh, "e", {2}, "/M");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->vertices.empty());
  // The mesh has three faces, numbered 0 to 2, so 3 is the first number out of range. The face
  // without triangles counts as well.
  EXPECT_EQ(geometry::submesh_data(mesh, "x", {3}, "/M").error().message(),
            "GeomSubset face index 3 is out of range for mesh /M");

  // Triangulation accepts an index of 7 with four points, as it checks only the sign and the
  // 32-bit range. The comparison with the number of points is made when the vertices are gathered.
  TriangulatedMesh far = geometry::triangulate_mesh("/M", kFourPoints, {3}, {0, 1, 7}, std::nullopt).value();
  EXPECT_EQ(geometry::submesh_data(far, "x", {0}, "/M").error().message(),
            "mesh vertex index 7 is out of range for mesh /M");
  // A mesh with no triangle at all is an error even for a valid face number. This differs from the
  // empty selection above, where other faces of the same mesh did have triangles.
  TriangulatedMesh none = geometry::triangulate_mesh("/M", kFourPoints, {2}, {0, 1}, std::nullopt).value();
  EXPECT_EQ(geometry::submesh_data(none, "x", {0}, "/M").error().message(), "mesh /M has no triangles");
}

/// The mesh prims of a stage converted as the importer does; the error text when it fails.
struct Converted {
  graph::SceneGraph graph;
  // Stays empty when the geoms were built, so the tests compare it with an empty text before they
  // look at the geoms.
  std::string error;
  std::vector<Geometry> geoms;  // world geoms, then those of /Body
};

// Gives each test its own temporary folder and runs the conversion steps on a stage written there,
// so a test only supplies the prims as text.
class MeshConversion : public ::testing::Test {
 protected:
  testing::TempFolder folder;

  // Takes the prims through collection, bodies, materials and geoms, all writing to one scene
  // graph. Geoms come last because they are filed under the links and refer to the materials. Only
  // the error of the geom step is returned; a failure before it fails the test directly. EXPECT is
  // used throughout because an ASSERT cannot be used in a function that returns a value.
  Converted convert(std::string_view body) {
    const fs::path file = folder.write_stage(body);
    Converted out;
    diagnostic::ConverterDiagnostics diagnostics;
    auto stage = UsdStage::open(file);
    EXPECT_TRUE(stage) << stage.error().message();
    auto pending = collect_pending_schemas(*stage, file, diagnostics);
    EXPECT_TRUE(pending) << pending.error().message();
    // Each list is moved out of the pending schemas once, and no list is read again after its
    // step.
    EXPECT_TRUE(joint::resolve_rigid_bodies(file, std::move(pending->bodies), out.graph, diagnostics));
    EXPECT_TRUE(material::build_materials(std::move(pending->materials), out.graph));
    auto built = geometry::build_geoms(*stage, file, std::move(pending->geometries), out.graph, diagnostics);
    // A failure does not return early, so a test can also check what the graph holds after an
    // error.
    if (!built) out.error = built.error().message();
    out.geoms = out.graph.world_geoms;
    // Looks the body up instead of indexing, because most stages here have no /Body and a lookup
    // must not add an entry to the graph.
    if (auto body = out.graph.link_geoms.find("/Body"); body != out.graph.link_geoms.end())
      out.geoms.insert(out.geoms.end(), body->second.begin(), body->second.end());
    return out;
  }
};

std::vector<std::string> names_of(const std::vector<Geometry>& geoms) {
  std::vector<std::string> out;
  for (const Geometry& geom : geoms) out.push_back(geom.name.value_or("<none>"));
  return out;
}

// Lists the names in the map's own order. The expectations have them sorted by name, where '#'
// comes before '/', so ".#/Body/M#collider" stands before ".#/Body/M/Part".
std::vector<std::string> asset_names(const graph::SceneGraph& graph) {
  std::vector<std::string> out;
  for (const auto& [name, asset] : graph.assets.meshes) out.push_back(name);
  return out;
}

// Throws when there is no such asset or when its source is not an in-memory buffer, which fails
// the calling test. The reference points into the graph, so the graph must outlive it.
const mesh::MeshData& data_of(const graph::SceneGraph& graph, const std::string& name) {
  return std::get<mesh::MeshBuffer>(graph.assets.meshes.at(name).source).data;
}

// A geom counts as colliding only when all 32 bits of its collide group are set; a partly set mask
// gives false.
bool collides(const Geometry& geom) { return geom.collision_mask.collide_group == 0xffffffffu; }

// A tilted quad centred on the origin, with half extents 1, 2 and 3. The three differ, so a
// swapped or wrongly scaled axis shows up in the box sizes below.
const char* kQuad = R"(
    point3f[] points = [(-1, -2, -3), (1, -2, -3), (1, 2, 3), (-1, 2, 3)]
    int[] faceVertexCounts = [4]
    int[] faceVertexIndices = [0, 1, 2, 3]
)";

// Writes one mesh prim as stage text. The schema names are pasted into the list as they are, so
// they must bring their own quotes and commas, and an empty text gives an empty list. A given
// topology replaces the quad completely.
std::string mesh_prim(const std::string& name, const std::string& apis, const std::string& extra,
                      const char* topology = kQuad) {
  return "def Mesh \"" + name + "\" ( prepend apiSchemas = [" + apis + "] ) {" + topology + extra + "}\n";
}

// M collides without naming an approximation, D asks for convex decomposition. Both give one asset
// and one geom; the approximation changes only how the asset is cooked, not the number of geoms.
TEST_F(MeshConversion, AWholeCollidingMeshIsOneAssetAndOneGeom) {
  auto converted = convert(mesh_prim("M", "\"PhysicsCollisionAPI\"",
                                     "    float physxCollider:contactOffset = 0.02\n"
                                     "    double3 xformOp:scale = (2, 1, -1)\n"
                                     "    uniform token[] xformOpOrder = [\"xformOp:scale\"]\n") +
                           mesh_prim("D", "\"PhysicsCollisionAPI\", \"PhysicsMeshCollisionAPI\"",
                                     "    uniform token physics:approximation = \"convexDecomposition\"\n"));
  ASSERT_EQ(converted.error, "");
  // An asset is named ".#" followed by the prim path, while the geom has the bare path. D comes
  // first although it is written after M.
  EXPECT_EQ(asset_names(converted.graph), (std::vector<std::string>{".#/D", ".#/M"}));
  EXPECT_EQ(converted.graph.assets.meshes.at(".#/M").collision_cooking, MeshCollisionCookPolicy::Default);
  EXPECT_EQ(converted.graph.assets.meshes.at(".#/D").collision_cooking, MeshCollisionCookPolicy::ConvexDecomposition);
  EXPECT_EQ(data_of(converted.graph, ".#/M").name, ".#/M");
  ASSERT_EQ(names_of(converted.geoms), (std::vector<std::string>{"/D", "/M"}));
  const Geometry& m = converted.geoms[1];
  EXPECT_EQ(m.shape, ShapeType::Mesh);
  EXPECT_EQ(m.mesh, ".#/M");
  ASSERT_TRUE(m.mesh_scale);
  // Compares only the magnitudes. The z scale is -1, and the sign may end up elsewhere, since a
  // mirroring can be divided between rotation and scale in more than one way.
  EXPECT_TRUE(m.mesh_scale->cwiseAbs().isApprox(Eigen::Vector3f(2, 1, 1)));
  EXPECT_TRUE(collides(m));
  // The margin is the authored contact offset.
  EXPECT_FLOAT_EQ(m.margin, 0.02f);
  // A mesh geom gets its extent from the asset and the mesh scale, so the size used for boxes and
  // spheres stays zero.
  EXPECT_EQ(m.size, (std::array<float, 3>{0, 0, 0}));
}

// Covers the path without subsets, which has to make the same check as submesh_data: the quad's
// four points do not have an index 7.
TEST_F(MeshConversion, AWholeMeshChecksItsVertexIndicesAgainstItsPoints) {
  auto converted = convert(mesh_prim("M", "", "", R"(
    point3f[] points = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)]
    int[] faceVertexCounts = [3]
    int[] faceVertexIndices = [0, 1, 7]
)"));
  EXPECT_EQ(converted.error, "mesh vertex index 7 is out of range for mesh /M");
  // The error must come before the asset is stored, so that a failed mesh leaves nothing behind in
  // the graph.
  EXPECT_TRUE(converted.graph.assets.meshes.empty());
}

TEST_F(MeshConversion, BoundingApproximationsGiveASphereOrBoxCollider) {
  // The braces are a placeholder for the approximation, filled in by the lambda below. The
  // translation and the uneven scale show whether the bounds are taken in scaled space and placed
  // with the prim.
  const std::string scaled = "    uniform token physics:approximation = \"{}\"\n"
                             "    double3 xformOp:translate = (5, 0, 0)\n"
                             "    double3 xformOp:scale = (2, 1, 1)\n"
                             "    uniform token[] xformOpOrder = [\"xformOp:translate\", \"xformOp:scale\"]\n";
  auto with = [&](const char* approximation) {
    // Works on a copy, so the placeholder is still there for the next approximation.
    std::string text = scaled;
    text.replace(text.find("{}"), 2, approximation);
    return text;
  };
  const std::string apis = "\"PhysicsCollisionAPI\", \"PhysicsMeshCollisionAPI\"";
  auto converted =
      convert(mesh_prim("Cube", apis, with("boundingCube")) + mesh_prim("Sphere", apis, with("boundingSphere")) +
              mesh_prim("Hidden", apis, with("boundingSphere") + "    token visibility = \"invisible\"\n") +
              mesh_prim("Flat", apis, "    uniform token physics:approximation = \"boundingCube\"\n", R"(
    point3f[] points = [(0, 0, 0), (1, 0, 0), (1, 1, 0)]
    int[] faceVertexCounts = [3]
    int[] faceVertexIndices = [0, 1, 2]
)"));
  ASSERT_EQ(converted.error, "");
  // A rendered mesh keeps its mesh geom (not colliding) before the collider; a hidden one
  // is only its collider and makes no asset.
  EXPECT_EQ(names_of(converted.geoms), (std::vector<std::string>{"/Cube", "/Cube#collider", "/Flat", "/Flat#collider",
                                                                  "/Hidden#collider", "/Sphere", "/Sphere#collider"}));
  EXPECT_EQ(asset_names(converted.graph), (std::vector<std::string>{".#/Cube", ".#/Flat", ".#/Sphere"}));
  // The visible cube is drawn from its mesh and collides through its box, so the mesh itself must
  // not collide too.
  EXPECT_FALSE(collides(converted.geoms[0]));
  // A bounding shape is a geom of its own and leaves the cooking of the drawn mesh at its default.
  EXPECT_EQ(converted.graph.assets.meshes.at(".#/Cube").collision_cooking, MeshCollisionCookPolicy::Default);

  const Geometry& box = converted.geoms[1];
  EXPECT_EQ(box.shape, ShapeType::Box);
  // Sizes are half extents after scaling: 1, 2, 3 times 2, 1, 1 gives 2, 2, 3.
  EXPECT_EQ(box.size, (std::array<float, 3>{2, 2, 3}));
  // The quad is centred on its own origin, so only the translation is left in the position.
  EXPECT_TRUE(box.position.isApprox(Eigen::Vector3f(5, 0, 0)));
  EXPECT_TRUE(collides(box));
  // Colliders go to visual group 3 and have neither material nor mesh, which keeps them apart from
  // the drawn geoms.
  EXPECT_EQ(box.visual.group, 3);
  EXPECT_EQ(box.visual.material, std::nullopt);
  EXPECT_EQ(box.mesh, std::nullopt);
  // All points of Flat have z = 0, which would give a box without thickness. The half extent is
  // raised to 1e-6 instead.
  EXPECT_EQ(converted.geoms[3].size[2], 1e-6f);
  // The box sits at the middle of the bounds, not at the prim's origin: (0,0,0) to (1,1,0) has its
  // centre at (0.5, 0.5, 0).
  EXPECT_TRUE(converted.geoms[3].position.isApprox(Eigen::Vector3f(0.5f, 0.5f, 0)));
  EXPECT_EQ(converted.geoms[6].shape, ShapeType::Sphere);
  // The radius reaches the farthest scaled point: the corner (1,2,3) becomes (2,2,3), and 4 + 4 +
  // 9 is 17. Scaling the unscaled radius by the largest factor would give twice the root of 14,
  // which is too large.
  EXPECT_FLOAT_EQ(converted.geoms[6].size[0], std::sqrt(17.0f));
}

// Three faces are shared out: face 1 to Part, face 2 to Unbound, and face 0 stays with the mesh.
// As a split mesh also collides, a separate copy with all faces carries the collision and the
// drawn pieces carry none.
TEST_F(MeshConversion, SubsetsSplitTheMeshAndACollisionCopyComesFirst) {
  auto converted = convert(R"(
def Material "Red" { token outputs:surface.connect = </Red/S.outputs:surface>
    def Shader "S" { uniform token info:id = "UsdPreviewSurface" } }
def Material "Blue" { token outputs:surface.connect = </Blue/S.outputs:surface>
    def Shader "S" { uniform token info:id = "UsdPreviewSurface" } }
def Xform "Body" ( prepend apiSchemas = ["PhysicsRigidBodyAPI"] ) {
  def Mesh "M" ( prepend apiSchemas = ["PhysicsCollisionAPI", "MaterialBindingAPI"] ) {
    point3f[] points = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0), (2, 0, 0)]
    int[] faceVertexCounts = [3, 3, 3]
    int[] faceVertexIndices = [0, 1, 2, 0, 2, 3, 1, 4, 2]
    rel material:binding = </Red>
    def GeomSubset "Part" ( prepend apiSchemas = ["MaterialBindingAPI"] ) {
        uniform token elementType = "face"
        uniform token familyName = "materialBind"
        int[] indices = [1]
        rel material:binding = </Blue>
    }
    def GeomSubset "Unbound" {
        uniform token familyName = "materialBind"
        int[] indices = [2]
    }
    def GeomSubset "Empty" {
        uniform token familyName = "materialBind"
        int[] indices = []
    }
  }
}
)");
  ASSERT_EQ(converted.error, "");
  // The empty subset makes neither an asset nor a geom, and ".#/Body/M" holds just the face that
  // no subset took.
  EXPECT_EQ(asset_names(converted.graph),
            (std::vector<std::string>{".#/Body/M", ".#/Body/M#collider", ".#/Body/M/Part", ".#/Body/M/Unbound"}));
  // The order is fixed: the collision copy, the subsets as authored, then the rest of the mesh.
  // The checks below go by these positions.
  EXPECT_EQ(names_of(converted.geoms),
            (std::vector<std::string>{"/Body/M#collider", "/Body/M/Part", "/Body/M/Unbound", "/Body/M"}));
  EXPECT_TRUE(collides(converted.geoms[0]));
  EXPECT_EQ(converted.geoms[0].visual.group, 3);
  // The copy has no material although the mesh is bound to Red, because it is there for collision
  // only.
  EXPECT_EQ(converted.geoms[0].visual.material, std::nullopt);
  EXPECT_EQ(converted.geoms[0].mesh, ".#/Body/M#collider");
  // The drawn pieces have density zero, so their volume gives the body no mass beside that of the
  // collision copy.
  for (std::size_t i = 1; i < 4; ++i) {
    EXPECT_FALSE(collides(converted.geoms[i])) << i;
    EXPECT_EQ(converted.geoms[i].physics_material.density, 0.0f) << i;
  }
  // A material is referred to by the path of its shader, not by that of the Material prim.
  EXPECT_EQ(converted.geoms[1].visual.material, ".#/Blue/S");
  // The subset prim inherits the mesh's binding as the binding reader resolves it.
  EXPECT_EQ(converted.geoms[2].visual.material, ".#/Red/S");
  EXPECT_EQ(converted.geoms[3].visual.material, ".#/Red/S");
  // The copy keeps all three faces, including those given to the subsets; otherwise the body would
  // have holes in its collision surface.
  EXPECT_EQ(triangles_of(data_of(converted.graph, ".#/Body/M#collider")).size(), 3u);
  EXPECT_EQ(data_of(converted.graph, ".#/Body/M#collider").name, ".#/Body/M#collider");
  // Face 1 is (0,2,3) in the mesh. Packed on its own it becomes (0,1,2) with three vertices, and
  // the two points it does not use are dropped.
  EXPECT_EQ(triangles_of(data_of(converted.graph, ".#/Body/M/Part")), (Triangles{{0, 1, 2}}));
  EXPECT_EQ(data_of(converted.graph, ".#/Body/M/Part").vertices.size(), 3u);
  EXPECT_EQ(triangles_of(data_of(converted.graph, ".#/Body/M")), (Triangles{{0, 1, 2}}));
}

// Calls the steps one by one instead of using convert, because the binding reader would let the
// subset inherit. The record is edited between collection and building to reach a state with a
// bound mesh and an unbound subset.
TEST_F(MeshConversion, ASubsetWithoutItsOwnMaterialDoesNotFallBackToTheMeshs) {
  const fs::path file = folder.write_stage(R"(
def Material "Red" { token outputs:surface.connect = </Red/S.outputs:surface>
    def Shader "S" { uniform token info:id = "UsdPreviewSurface" } }
def Mesh "M" {
    point3f[] points = [(0, 0, 0), (1, 0, 0), (1, 1, 0)]
    int[] faceVertexCounts = [3]
    int[] faceVertexIndices = [0, 1, 2]
    def GeomSubset "Part" { uniform token familyName = "materialBind"
        int[] indices = [0] }
}
)");
  auto stage = UsdStage::open(file).value();
  diagnostic::ConverterDiagnostics diagnostics;
  auto pending = collect_pending_schemas(stage, file, diagnostics).value();
  graph::SceneGraph graph;
  // Red is built first, so a missing material on the geom below cannot be explained by Red not
  // being in the graph.
  ASSERT_TRUE(material::build_materials(std::move(pending.materials), graph));
  ASSERT_EQ(pending.geometries.size(), 1u);
  velkora_usd_scene::UsdGeometry mesh = pending.geometries[0];
  mesh.material_binding.material_path = "/Red";
  // Clears whatever binding the reader gave the subset; the mesh's own binding was set just
  // before.
  std::get<velkora_usd_scene::usd_geometry::Mesh>(mesh.kind).subsets.at(0).material_binding = {};
  ASSERT_TRUE(geometry::build_geoms(stage, file, {mesh}, graph, diagnostics));
  // The subset takes the only face, so nothing is left over and no geom named /M appears.
  ASSERT_EQ(names_of(graph.world_geoms), std::vector<std::string>{"/M/Part"});
  EXPECT_EQ(graph.world_geoms[0].visual.material, std::nullopt);
}

TEST_F(MeshConversion, BadSubsetsAndApproximationsEndTheConversion) {
  // Builds a mesh with three triangles, faces 0 to 2, and two subsets whose face lists are given
  // as text.
  auto subsets = [](const std::string& a, const std::string& b) {
    return "def Mesh \"M\" {\n    point3f[] points = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)]\n"
           "    int[] faceVertexCounts = [3, 3, 3]\n    int[] faceVertexIndices = [0, 1, 2, 0, 2, 3, 0, 1, 3]\n"
           "    def GeomSubset \"A\" { uniform token familyName = \"materialBind\"\n        int[] indices = " + a +
           " }\n    def GeomSubset \"B\" { uniform token familyName = \"materialBind\"\n        int[] indices = " + b +
           " }\n}\n";
  };
  const std::string apis = "\"PhysicsCollisionAPI\", \"PhysicsMeshCollisionAPI\"";
  // A face listed twice is an overlap, whether within one subset or across two. In the case with
  // vertex 7 the bad index is in face 2, which neither subset takes, so the check must also cover
  // the faces left over.
  const struct {
    std::string stage;
    std::string error;
  } cases[] = {
      {subsets("[0, 0]", "[]"), "overlapping GeomSubset face index 0 on mesh /M"},
      {subsets("[2]", "[2]"), "overlapping GeomSubset face index 2 on mesh /M"},
      {subsets("[3]", "[]"), "GeomSubset face index 3 is out of range for mesh /M"},
      {subsets("[0]", "[1]").replace(subsets("[0]", "[1]").find("0, 1, 3]"), 8, "0, 1, 7]"),
       "mesh vertex index 7 is out of range for mesh /M"},
      // Checked before the points are looked at.
      {"def Mesh \"M\" ( prepend apiSchemas = [" + apis + "] ) { uniform token physics:approximation = \"sdf\" }\n",
       "unsupported mesh collision approximation sdf on /M"},
      {mesh_prim("M", apis, "    uniform token physics:approximation = \"meshSimplification\"\n"),
       "unsupported mesh collision approximation meshSimplification on /M"},
      {mesh_prim("M", apis, "    uniform token physics:approximation = \"boundingSphere\"\n",
                 "    point3f[] points = []\n    int[] faceVertexCounts = []\n    int[] faceVertexIndices = []\n"),
       "mesh collision approximation boundingSphere requires non-empty points on /M"},
      {mesh_prim("M", "", "", "    point3f[] points = [(0, 0, 0)]\n    int[] faceVertexCounts = [3]\n"
                               "    int[] faceVertexIndices = [0, -1, 0]\n"),
       "negative faceVertexIndices value on mesh /M"},
  };
  // Uses EXPECT so that one wrong message does not stop the remaining cases, and prints the stage
  // text to identify the case.
  for (const auto& c : cases) EXPECT_EQ(convert(c.stage).error, c.error) << c.stage;
}

// Disabled collision means that the approximation is not judged: "sdf" is an error on a colliding
// mesh but passes here. A mesh with points and no faces is left out without an error.
TEST_F(MeshConversion, WhatIsNotAnErrorButGivesNothingOrNoCollision) {
  const std::string apis = "\"PhysicsCollisionAPI\", \"PhysicsMeshCollisionAPI\"";
  auto converted = convert(
      mesh_prim("NotColliding", apis, "    bool physics:collisionEnabled = 0\n"
                                      "    uniform token physics:approximation = \"sdf\"\n") +
      "def Mesh \"NoTopology\" { point3f[] points = [(0, 0, 0)] }\n" +
      // A mesh below a colliding body with an approximation inherits the body's settings.
      "def Xform \"Body\" ( prepend apiSchemas = [\"PhysicsRigidBodyAPI\", " + apis + "] ) {\n" +
      "    uniform token physics:approximation = \"convexHull\"\n" + mesh_prim("Inherits", "", "") + "}\n");
  ASSERT_EQ(converted.error, "");
  // World geoms are listed before those of /Body, and NoTopology has no entry.
  EXPECT_EQ(names_of(converted.geoms), (std::vector<std::string>{"/NotColliding", "/Body/Inherits"}));
  EXPECT_FALSE(collides(converted.geoms[0]));
  // The mesh applies no schema itself; it collides through those applied to the body above it.
  EXPECT_TRUE(collides(converted.geoms[1]));
}

}  // namespace
}  // namespace usd2vsd_rs
