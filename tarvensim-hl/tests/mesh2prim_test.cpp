/*
 * Checks the pass that replaces a geom's mesh by a primitive fitted to that mesh's bounds. The
 * mesh sources are built by hand with bounds but no vertices, so the expected sizes and positions
 * can be worked out on paper. A test puts geoms into a Hierarchy, runs the pass, which changes
 * them in place, and reads the same geoms back. Failing input is checked by its error message.
 */
#include <gtest/gtest.h>

#include "tarvensim_hl/compile/mesh2prim/obtain_primitive_geom_from_mesh.hpp"

namespace {

namespace vsd = velkora_scene_descriptor;
using tarvensim_mesh_cooking::pipeline::source::CanonicalMeshSet;
using vsd::multibody::geom::Geometry;
using vsd::multibody::geom::ShapeType;
using tarvensim_hl::compile::mesh2prim::obtain_primitive_geom_from_mesh;

/// Sources "m" (bounds [−1, 3] × [0, 2] × [−2, 2]), "two" (that mesh and [4, 5]³),
/// "scaled" (the first with asset scale (0.5, 1, 1)), "placed" (asset position and
/// rotation), "sheared" (that rotation, a quarter turn about z, with a scale that
/// differs between x and y) and "empty" (no meshes).
CanonicalMeshSet mesh_set() {
  CanonicalMeshSet set;
  set.meshes.resize(2);
  set.meshes[0].bounds = {Eigen::Vector3f(-1, 0, -2), Eigen::Vector3f(3, 2, 2)};
  set.meshes[1].bounds = {Eigen::Vector3f(4, 4, 4), Eigen::Vector3f(5, 5, 5)};
  set.sources["m"].submesh_ids = {0};
  set.sources["two"].submesh_ids = {0, 1};
  set.sources["scaled"].submesh_ids = {0};
  set.sources["scaled"].transform.scale = Eigen::Vector3f(0.5f, 1, 1);
  set.sources["placed"].submesh_ids = {0};
  set.sources["placed"].transform.position = Eigen::Vector3f(10, 0, 0);
  set.sources["placed"].transform.rotation =
      Eigen::Quaternionf(Eigen::AngleAxisf(static_cast<float>(M_PI) / 2, Eigen::Vector3f::UnitZ()));
  // The copy carries the position and rotation over, so "placed" has to be complete by this point.
  set.sources["sheared"] = set.sources["placed"];
  set.sources["sheared"].transform.scale = Eigen::Vector3f(2, 1, 1);
  // Indexing alone creates the entry, so the lookup succeeds and the error comes from the lack of
  // meshes, not from an unknown name.
  set.sources["empty"];
  return set;
}

Geometry geom(ShapeType shape, std::optional<std::string> mesh, std::optional<Eigen::Vector3f> scale = {}) {
  Geometry g;
  g.shape = shape;
  g.mesh = std::move(mesh);
  g.mesh_scale = scale;
  // A size that none of the fits below yields, so an untouched geom can be told from a fitted one.
  g.size = {9, 9, 9};
  return g;
}

TEST(ObtainPrimitiveGeomFromMesh, FitsEachShapeToTheScaledBounds) {
  struct Case {
    Geometry geom;
    std::array<float, 3> size;
    Eigen::Vector3f position;
  };
  // The bounds of "m" have half lengths (2, 1, 2) and centre (1, 1, 0). The radius is the larger
  // of the half lengths 2 and 1, so the shape covers the bounds in x. The cylinder keeps the half
  // height 2, while the capsule's 0 matches 2 less its radius. Size slots that a shape does not
  // use become 0, replacing the 9s.
  const Case cases[] = {
      {geom(ShapeType::Box, "m"), {2, 1, 2}, {1, 1, 0}},
      {geom(ShapeType::Ellipsoid, "m"), {2, 1, 2}, {1, 1, 0}},
      {geom(ShapeType::Capsule, "m"), {2, 0, 0}, {1, 1, 0}},
      {geom(ShapeType::Cylinder, "m"), {2, 2, 0}, {1, 1, 0}},
      {geom(ShapeType::Sphere, "m"), {2, 0, 0}, {1, 1, 0}},
      // Mirrored x: [−3, 1].
      {geom(ShapeType::Box, "m", Eigen::Vector3f(-1, 1, 1)), {2, 1, 2}, {-1, 1, 0}},
      // Geom scale (2, 2, 2) times asset scale (0.5, 1, 1): (1, 2, 2).
      {geom(ShapeType::Box, "scaled", Eigen::Vector3f(2, 2, 2)), {2, 2, 4}, {1, 2, 0}},
      // The union of both meshes: [−1, 5] × [0, 5] × [−2, 5].
      {geom(ShapeType::Box, "two"), {3, 2.5f, 3.5f}, {2, 2.5f, 1.5f}},
  };
  for (const Case& c : cases) {
    vsd::multibody::hierarchy::Hierarchy h;
    h.geoms = {c.geom};
    ASSERT_TRUE(obtain_primitive_geom_from_mesh(h, mesh_set()));
    const Geometry& g = h.geoms[0];
    EXPECT_EQ(g.size, c.size) << static_cast<int>(c.geom.shape);
    EXPECT_EQ(g.position, c.position) << static_cast<int>(c.geom.shape);
    // The scale is already part of the fitted size, so a scale or mesh left behind would describe
    // the geom twice.
    EXPECT_FALSE(g.mesh);
    EXPECT_FALSE(g.mesh_scale);
    EXPECT_EQ(g.shape, c.geom.shape);
  }
}

TEST(ObtainPrimitiveGeomFromMesh, AssetPoseMovesTheGeomIntoGeomSpace) {
  const Eigen::Quaternionf inverse(Eigen::AngleAxisf(-static_cast<float>(M_PI) / 2, Eigen::Vector3f::UnitZ()));
  // The tilt maps (x, y, z) to (x, −z, y), so (1, 9, 0) becomes (1, 0, 9), and the geom position
  // (0, 0, 5) lifts it to (1, 0, 14).
  const Eigen::Quaternionf tilt(Eigen::AngleAxisf(static_cast<float>(M_PI) / 2, Eigen::Vector3f::UnitX()));
  struct Case {
    const char* what;
    Eigen::Vector3f position;  // of the geom
    Eigen::Quaternionf orientation;
    Eigen::Vector3f fitted_position;
    Eigen::Quaternionf fitted_orientation;
  };
  // The centre (1, 1, 0) of the mesh's bounds lies at r⁻¹((1, 1, 0) − (10, 0, 0)) = (1, 9, 0)
  // in the geom, which the geom's own pose then places.
  const Case cases[] = {
      {"geom at the origin", Eigen::Vector3f::Zero(), Eigen::Quaternionf::Identity(), {1, 9, 0}, inverse},
      {"posed geom", {0, 0, 5}, tilt, {1, 0, 14}, tilt * inverse},
  };
  for (const Case& c : cases) {
    vsd::multibody::hierarchy::Hierarchy h;
    Geometry g = geom(ShapeType::Box, "placed");
    g.position = c.position;
    g.orientation = c.orientation;
    h.geoms = {g};
    ASSERT_TRUE(obtain_primitive_geom_from_mesh(h, mesh_set())) << c.what;
    EXPECT_TRUE(h.geoms[0].position.isApprox(c.fitted_position, 1e-5f))
        << c.what << ": " << h.geoms[0].position.transpose();
    // This compares coefficients, so q and −q would count as different although they are the same
    // rotation.
    EXPECT_TRUE(h.geoms[0].orientation.isApprox(c.fitted_orientation, 1e-5f)) << c.what;
    // The asset's turn goes into the orientation, so the size is still measured along the mesh's
    // own axes.
    EXPECT_EQ(h.geoms[0].size, (std::array<float, 3>{2, 1, 2})) << c.what;
  }
}

TEST(ObtainPrimitiveGeomFromMesh, LeavesOtherGeomsAndVisitsLinksToo) {
  vsd::multibody::hierarchy::Hierarchy h;
  vsd::multibody::body::Body body;
  body.link.children.resize(1);
  // The geom hangs on a child link, so it is reached only if the pass goes below the body's root
  // link.
  body.link.children[0].geoms = {geom(ShapeType::Box, "m")};
  h.bodies.push_back(body);
  // Neither geom qualifies: the first wants the mesh itself, the second has no mesh to fit.
  h.geoms = {geom(ShapeType::Mesh, "m"), geom(ShapeType::Box, std::nullopt)};
  ASSERT_TRUE(obtain_primitive_geom_from_mesh(h, mesh_set()));
  EXPECT_EQ(h.geoms[0].mesh, "m");
  EXPECT_EQ(h.geoms[0].size, (std::array<float, 3>{9, 9, 9}));
  EXPECT_EQ(h.geoms[1].size, (std::array<float, 3>{9, 9, 9}));
  EXPECT_EQ(h.bodies[0].link.children[0].geoms[0].size, (std::array<float, 3>{2, 1, 2}));
}

TEST(ObtainPrimitiveGeomFromMesh, Errors) {
  // The quarter turn of "sheared" swaps x and y while its scale is (2, 1, 1), so no box aligned
  // with turned axes can express the result.
  const std::pair<std::string, std::string> cases[] = {
      {"nowhere", "Mesh not found in assets: nowhere"},
      {"empty", "Mesh has no vertices, cannot compute primitive shape: unknown mesh"},
      {"sheared", "cannot fit a primitive to mesh sheared: its rotation turns its scale into a shear"},
  };
  for (const auto& [mesh, message] : cases) {
    vsd::multibody::hierarchy::Hierarchy h;
    h.geoms = {geom(ShapeType::Sphere, mesh)};
    const auto fitted = obtain_primitive_geom_from_mesh(h, mesh_set());
    ASSERT_FALSE(fitted);
    EXPECT_EQ(fitted.error().message(), message);
  }
}

}  // namespace
