/*
 * Checks mass, centre and moments computed from triangle meshes, first for single geoms, then
 * through a compiled world. Most tests build a MeshModelSet by hand, without cooking, from a unit
 * cube whose exact values are known, and compare the result with the formula for a solid box.
 * Results arrive as mass, first moment and a tensor about the link origin, so helpers move the
 * tensor to the centre of mass before comparing. The last tests let a body with a mesh geom fall,
 * and check how an error is reported for a link.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "tarvensim_hl/compile/linktree/build_apparent_model.hpp"
#include "tarvensim_hl/model/initial_state.hpp"
#include "tarvensim_hl/model/inertial/inertial.hpp"
#include "tarvensim_hl/model/link/link_modules.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"
#include "tarvensim_hl/pipeline/pipelines.hpp"
#include "tarvensim_core/pipeline/step_graph.hpp"
#include "world_fixtures.hpp"

namespace mesh_inertia_test {

namespace {

using namespace world_fixtures;
using tarvensim_hl::asset::MeshModelSet;
using tarvensim_hl::model::inertial::ComplexShape;
using tarvensim_hl::model::inertial::compute_inertial_attrs;
using tarvensim_hl::model::inertial::compute_valid_mesh_model_volume;
using tarvensim_mesh_cooking::toolkit::canonicalize::CanonicalMesh;
using velkora_math::spatial::spatial_inertia::RigidBodyInertia;
using Vec3u = vsd::mesh::binary_mesh_deser::Vec3u;

constexpr std::uint64_t kZ = 2;

/// The closed unit cube [lo, lo + 1]³ with outward triangles.
std::pair<std::vector<Eigen::Vector3f>, std::vector<Vec3u>> cube(float lo = 0.0f) {
  std::vector<Eigen::Vector3f> vertices;
  // Corner k adds 1 to x, y and z for its bits 0, 1 and 2, so k = 6 is (lo, lo + 1, lo + 1). The
  // triangle indices below rely on this order.
  for (int k = 0; k < 8; ++k) vertices.emplace_back(lo + (k & 1), lo + ((k >> 1) & 1), lo + ((k >> 2) & 1));
  return {vertices, {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                     {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}}};
}

/// A store holding one source `name` made of one canonical mesh.
MeshModelSet mesh_set(const std::string& name, std::vector<Eigen::Vector3f> vertices, std::vector<Vec3u> triangles,
                      vsd::mesh::MeshTransform transform = {}) {
  MeshModelSet set;
  CanonicalMesh mesh;
  mesh.name = name;
  mesh.vertices = std::move(vertices);
  mesh.triangles = std::move(triangles);
  set.canonical.meshes.push_back(std::move(mesh));
  // The index 0 refers to the mesh just pushed, the only one in the set. The metadata stays empty,
  // so the computation has to work without material bindings.
  set.canonical.sources[name] = tarvensim_hl::asset::MeshSourceInfo{{0}, transform};
  return set;
}

MeshModelSet cube_set(vsd::mesh::MeshTransform transform = {}) {
  auto [vertices, triangles] = cube();
  return mesh_set("cube", std::move(vertices), std::move(triangles), transform);
}

// The default density of 1000 gives the unit cube a mass of 1000.
Geometry mesh_geom(std::string mesh, float density = 1000.0f, std::optional<Eigen::Vector3f> scale = {}) {
  Geometry g = geom(ShapeType::Mesh, {0, 0, 0}, density);
  g.mesh = std::move(mesh);
  g.mesh_scale = scale;
  return g;
}

/// The tensor about the centre of mass: I − m (|c|² E − c cᵀ) with c = h / m.
Eigen::Matrix3f about_center(const RigidBodyInertia& r) {
  // Needs a mass other than zero. For the cube on [0, 1]³ with mass 1000, c is (0.5, 0.5, 0.5), so
  // the moments about the origin, 666.7, lose 1000 · (0.75 − 0.25) = 500 and leave 166.7, while
  // the products of inertia cancel.
  const Eigen::Vector3f c = r.first_moment / r.mass;
  return r.inertia.to_matrix() - r.mass * (c.squaredNorm() * Eigen::Matrix3f::Identity() - c * c.transpose());
}

/// Solid box of full lengths l: m (l_y² + l_z²) / 12, ...
Eigen::Matrix3f box_tensor(float m, Eigen::Vector3f l) {
  const Eigen::Vector3f sq = l.cwiseProduct(l);
  // For mass 1000 and lengths (1, 1, 1) each moment is 1000 / 12 · 2 = 166.7.
  return (m / 12.0f * Eigen::Vector3f(sq.y() + sq.z(), sq.x() + sq.z(), sq.x() + sq.y())).asDiagonal();
}

TEST(MeshInertia, SolidMeshesWeighAsTheBoxesTheyBound) {
  const Eigen::Quaternionf quarter_z(Eigen::AngleAxisf(std::numbers::pi_v<float> / 2, Eigen::Vector3f::UnitZ()));
  struct Case {
    const char* label;
    MeshModelSet set;
    Geometry geom;
    float mass;
    Eigen::Vector3f center;
    Eigen::Vector3f lengths;  // of the box the mesh fills, in link axes
  };
  Geometry sdf = mesh_geom("cube");
  sdf.shape = ShapeType::Sdf;
  // The geom's own pose acts after the asset's transform, so here it turns and lifts a mesh that
  // is otherwise unchanged.
  Geometry posed = mesh_geom("cube");
  posed.position = Eigen::Vector3f(0, 0, 2);
  posed.orientation = quarter_z;
  // The braces of a transform hold position, rotation and scale in this order. The expected mass
  // is density times scaled volume: in "scaled" 1000 · 2 · 1 · 3 = 6000, with the centre at half
  // of each length.
  const std::vector<Case> cases = {
      {"unit cube", cube_set(), mesh_geom("cube"), 1000.0f, {0.5f, 0.5f, 0.5f}, {1, 1, 1}},
      {"sdf geom", cube_set(), sdf, 1000.0f, {0.5f, 0.5f, 0.5f}, {1, 1, 1}},
      // Asset scale (2, 1, 1) times geom scale (1, 1, 3).
      {"scaled", cube_set({std::nullopt, std::nullopt, Eigen::Vector3f(2, 1, 1)}),
       mesh_geom("cube", 1000.0f, Eigen::Vector3f(1, 1, 3)), 6000.0f, {1.0f, 0.5f, 1.5f}, {2, 1, 3}},
      // x = s ⊙ q⁻¹(v − p): the cube less (1, 0, 0) is [−1, 0]×[0, 1]×[0, 1], turned back a
      // quarter about z [0, 1]×[0, 1]×[0, 1], then doubled along x.
      {"rotated and offset asset", cube_set({Eigen::Vector3f(1, 0, 0), quarter_z, Eigen::Vector3f(2, 1, 1)}),
       mesh_geom("cube"), 2000.0f, {1.0f, 0.5f, 0.5f}, {2, 1, 1}},
      // The geom pose turns the cube about z and lifts it: centre (−0.5, 0.5, 2.5).
      {"posed geom", cube_set(), posed, 1000.0f, {-0.5f, 0.5f, 2.5f}, {1, 1, 1}},
      // A mirroring scale turns the mesh inside out; it still bounds the same solid.
      {"mirrored", cube_set(), mesh_geom("cube", 1000.0f, Eigen::Vector3f(-1, 1, 1)), 1000.0f, {-0.5f, 0.5f, 0.5f},
       {1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto inertia = compute_inertial_attrs({}, std::vector<Geometry>{c.geom}, kZ, c.set);
    ASSERT_TRUE(inertia.has_value()) << inertia.error().message();
    // The tolerance grows with the mass, one part in a thousand, since the cases run from 1000 to
    // 6000.
    EXPECT_NEAR(inertia->mass, c.mass, 1e-3f * c.mass);
    EXPECT_TRUE((inertia->first_moment / inertia->mass).isApprox(c.center, 1e-5f))
        << (inertia->first_moment / inertia->mass).transpose();
    // Taken about the centre of mass, the tensor no longer depends on where the solid sits, so the
    // lengths and the mass are enough to predict it.
    EXPECT_TRUE(about_center(*inertia).isApprox(box_tensor(c.mass, c.lengths), 1e-4f)) << about_center(*inertia);
  }
}

TEST(MeshInertia, FlatMeshWeighsOneUnitWithFallbackMoments) {
  // Two triangles in the plane z = 0: no volume to fill.
  MeshModelSet set = mesh_set("sheet", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {1, 3, 2}},
                              {Eigen::Vector3f(0, 0, 1), std::nullopt, std::nullopt});
  // The density of 1000 has no effect on this mesh, because with zero volume the mass comes from
  // the fallback.
  const auto inertia = compute_inertial_attrs({}, std::vector<Geometry>{mesh_geom("sheet")}, kZ, set);
  ASSERT_TRUE(inertia.has_value()) << inertia.error().message();
  EXPECT_FLOAT_EQ(inertia->mass, 1.0f);
  // No centre from the mesh: the mesh origin, placed relative to the asset position.
  EXPECT_TRUE(inertia->first_moment.isApprox(Eigen::Vector3f(0, 0, -1)));
  // The fallback moments hold about the centre. About the link origin the x and y moments are
  // 1.004, of which 1 · 1² comes from the offset along z.
  EXPECT_TRUE(about_center(*inertia).isApprox(0.004f * Eigen::Matrix3f::Identity(), 1e-4f)) << about_center(*inertia);
}

TEST(MeshInertia, AuthoredGeomMassScalesTheMeshMoments) {
  Geometry g = mesh_geom("cube");
  // The given mass takes the place of density times volume, and the moments shrink with it: 166.7
  // · 3 / 1000 = 0.5.
  g.inertial.mass = 3.0f;
  const auto inertia = compute_inertial_attrs({}, std::vector<Geometry>{g}, kZ, cube_set());
  ASSERT_TRUE(inertia.has_value()) << inertia.error().message();
  EXPECT_FLOAT_EQ(inertia->mass, 3.0f);
  EXPECT_TRUE(about_center(*inertia).isApprox(box_tensor(3.0f, {1, 1, 1}), 1e-4f));
}

TEST(MeshInertia, MeshGeomsThatCannotBeWeighed) {
  Geometry pathless = geom(ShapeType::Mesh, {0, 0, 0});
  pathless.name = "hull";
  // Points without triangles enclose nothing, and this counts as an error, unlike the flat sheet
  // above, which gets a fallback.
  MeshModelSet pointless = mesh_set("dots", {{0, 0, 0}, {1, 0, 0}}, {});
  struct Case {
    Geometry geom;
    // A reference, so the sets have to be named variables that outlive the cases; a temporary from
    // cube_set() would be gone before the loop.
    const MeshModelSet& set;
    std::string error;
  };
  const MeshModelSet cubes = cube_set();
  const std::vector<Case> cases = {
      {pathless, cubes, "Geometry index 0 (\"hull\"): mesh path is not specified"},
      {mesh_geom("missing"), cubes, "Geometry index 0 (\"<unnamed>\"): mesh asset not found"},
      {mesh_geom("dots"), pointless, "Geometry index 0 (\"<unnamed>\"): canonical mesh must have explicit triangles"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    const auto inertia = compute_inertial_attrs({}, std::vector<Geometry>{c.geom}, kZ, c.set);
    ASSERT_FALSE(inertia.has_value());
    EXPECT_EQ(inertia.error().message(), c.error);
    // The shape reports the bare reason, and compute_inertial_attrs puts the geom's index and name
    // in front. Cutting after the last ": " recovers the reason, which works because no reason
    // contains that pair itself.
    EXPECT_EQ(ComplexShape(c.geom, c.set).compute_volume().error(), c.error.substr(c.error.rfind(": ") + 2));
  }
}

TEST(MeshVolume, ValidOnlyForSolidsOfReasonableProportions) {
  struct Case {
    const char* label;
    MeshModelSet set;
    std::optional<Eigen::Vector3f> scale;
    bool valid;
    float volume;
  };
  auto [needle_vertices, needle_triangles] = cube();
  // The needle measures 1000 × 1 × 1e-6. Its volume of 1e-3 is above zero, so it can only be
  // turned down for its proportions.
  for (auto& v : needle_vertices) v = v.cwiseProduct(Eigen::Vector3f(1000.0f, 1.0f, 1e-6f));
  // This cube lies around the origin, so the signed volumes of its triangles are taken from a
  // point inside the solid instead of from a corner.
  auto [centred, centred_triangles] = cube(-0.5f);
  // All the sets name their source "cube", because the loop looks up that name. The geom scale
  // multiplies the asset scale, as in 2 · 3 = 6 or 0.5³ = 0.125.
  const std::vector<Case> cases = {
      {"unit cube", cube_set(), std::nullopt, true, 1.0f},
      {"asset and geom scale", cube_set({std::nullopt, std::nullopt, Eigen::Vector3f(2, 1, 1)}),
       Eigen::Vector3f(1, 1, 3), true, 6.0f},
      {"almost unit scale", cube_set(), Eigen::Vector3f(1 + 5e-7f, 1, 1), true, 1.0f},
      {"centred cube", mesh_set("cube", centred, centred_triangles), Eigen::Vector3f(0.5f, 0.5f, 0.5f), true, 0.125f},
      {"flattened", cube_set(), Eigen::Vector3f(1, 1, 0), false, 0.0f},
      {"thin for its size", mesh_set("cube", needle_vertices, needle_triangles), std::nullopt, false, 1e-3f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto volume = compute_valid_mesh_model_volume(c.set, "cube", c.scale);
    // A mesh that is too flat still gives a value, marked as not valid; an error is kept for a
    // mesh that cannot be measured, such as the unknown name after the loop.
    ASSERT_TRUE(volume.has_value()) << volume.error();
    EXPECT_EQ(volume->valid, c.valid);
    // The added 1 keeps the tolerance above zero for the flattened cube, whose expected volume is
    // 0.
    EXPECT_NEAR(volume->volume, c.volume, 1e-5f * (1.0f + c.volume));
  }
  EXPECT_EQ(compute_valid_mesh_model_volume(cube_set(), "sphere", std::nullopt).error(), "mesh asset not found");
}

/// A free body whose only geom is a mesh of the centred unit cube.
vsd::World falling_cube_world() {
  // Centring the cube puts its centre of mass at the link origin, so its tensor needs no shift
  // before it is compared.
  auto [vertices, triangles] = cube(-0.5f);
  vsd::mesh::MeshData data;
  data.vertices = vertices;
  data.triangles = triangles;
  vsd::mesh::MeshAsset asset;
  asset.source = vsd::mesh::MeshBuffer{data};
  vsd::World world = world_of({body(link("cube", {0, 0, 10}, {}, {mesh_geom("cube")}), true)});
  // ASSERT cannot be used in a function that returns a value.
  EXPECT_TRUE(world.assets.add_mesh("cube", asset));
  world.simulate_option.timestep = 0.001f;
  return world;
}

TEST(MeshInertia, BodyWithOnlyAMeshGeomFallsUnderGravity) {
  const auto model = compiled(falling_cube_world());
  const auto& inertias = model.store().get<tarvensim_hl::model::link::ApparentLinkInertias>().inertias;
  ASSERT_EQ(inertias.size(), 1u);
  EXPECT_NEAR(inertias[0].mass, 1000.0f, 0.1f);
  // The mesh goes through the full compile here, and its tensor must still match that of the solid
  // box.
  EXPECT_TRUE(inertias[0].inertia.to_matrix().isApprox(box_tensor(1000.0f, {1, 1, 1}), 1e-4f));

  auto state = tarvensim_hl::model::make_data(model);
  const auto& graph = model.store().get<tarvensim_hl::pipeline::Pipelines>().step_graph;
  const auto cube_link = tarvensim_hl::model::SceneTreeViewer(model).get_link_by_name("cube");
  auto run = [&](int steps) {
    // The state is captured by reference and carried on, so a second run continues where the first
    // one ended.
    for (int i = 0; i < steps; ++i) tarvensim_core::pipeline::step_world(graph, model, state);
    return std::pair{cube_link.get_vel(state)[5], cube_link.get_pose(state).position};
  };
  // The comparison runs from step 100 to step 500, so it rests on the differences between two
  // moments and not on the starting values.
  const auto [v1, p1] = run(100);
  const auto [v2, p2] = run(400);
  // Free fall: constant acceleration −g, the drop is the mean velocity times the time.
  const float t = 0.001f * 400;
  // Component 5 is compared as the vertical velocity: over 0.4 s it must change by −9.81 · 0.4 =
  // −3.924.
  EXPECT_NEAR(v2 - v1, -9.81f * t, 1e-3f);
  // Taking the velocity at the end of each step instead of its mean shifts the drop by about 0.5 ·
  // 3.924 · 0.001 = 0.002, well within the tolerance.
  EXPECT_NEAR(p2.z() - p1.z(), 0.5f * (v1 + v2) * t, 1e-2f);
  // After 0.5 s in all the fall is about 0.5 · 9.81 · 0.25 = 1.23, so the body has to be more than
  // 1 below its start.
  EXPECT_LT(p2.z(), 10.0f - 1.0f);
  EXPECT_NEAR(p2.x(), 0.0f, 1e-6f);
}

TEST(MeshInertia, LinkTreeReportsAMeshGeomWithoutMesh) {
  vsd::World world = falling_cube_world();
  Geometry pathless = geom(ShapeType::Mesh, {0, 0, 0});
  pathless.name = "hull";
  // Pushed behind the valid cube geom, so the message must name geometry index 1 and not 0.
  world.hierarchy.bodies[0].link.geoms.push_back(pathless);
  // The set passed in resolves the name "cube", so the first geom is weighed without error and the
  // failure comes from the second. The message adds the link's index and name to those of the
  // geom.
  const auto built = tarvensim_hl::compile::linktree::build_apparent_model(world, cube_set());
  ASSERT_FALSE(built.has_value());
  EXPECT_EQ(built.error().message(),
            "Invalid inertia for Geometry index 1 (\"hull\") on Link at link index 0 (\"cube\"): "
            "mesh path is not specified");
}

}  // namespace

}  // namespace mesh_inertia_test
