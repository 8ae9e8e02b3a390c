/*
 * Runs the mesh cooking builder from raw meshes to finished collision artifacts. A mesh is first
 * canonicalized under an asset path, which yields its id; the id is then registered under a source
 * name with a transform and a policy; the build finally consumes the builder and cooks what the
 * geoms of a scene ask for. The tests cover repeated and conflicting registrations, each policy
 * with its fallback or error, and the progress values. The last two check bounds and triangle
 * corners computed from the canonical meshes.
 */
#include "tarvensim_mesh_cooking/pipeline/builder.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "tarven_utils/fault.hpp"

namespace tarvensim_mesh_cooking::pipeline {
namespace {

using velkora_scene_descriptor::mesh::MemoryLocation;
using velkora_scene_descriptor::multibody::geom::Geometry;
using velkora_scene_descriptor::multibody::geom::ShapeType;
using velkora_scene_descriptor::multibody::hierarchy::Hierarchy;
using velkora_scene_descriptor::physics::SimulateOption;
using Policy = MeshCollisionCookPolicy;
using Vec3u = velkora_scene_descriptor::mesh::binary_mesh_deser::Vec3u;

/// The closed box [0, sx] × [0, sy] × [0, sz], 12 outward triangles.
MeshData box_mesh(float sx = 1, float sy = 1, float sz = 1) {
  MeshData mesh;
  // The bits of k choose the corner: bit 0 is x, bit 1 is y and bit 2 is z. For k = 5, binary 101,
  // the vertex is (sx, 0, sz). The triangle table below relies on this numbering.
  for (int k = 0; k < 8; ++k) mesh.vertices.emplace_back(sx * (k & 1), sy * ((k >> 1) & 1), sz * ((k >> 2) & 1));
  mesh.triangles = std::vector<Vec3u>{{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                      {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  return mesh;
}

/// The corner tetrahedron of the unit cube, outward triangles: a closed mesh whose SDF
/// octree is quick to cook.
MeshData tetrahedron() {
  MeshData mesh;
  // The numbering matters to the triangles below: vertex 0 is the right-angled corner and vertices
  // 1, 2 and 3 lie on the x, y and z axes.
  mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  mesh.triangles = std::vector<Vec3u>{{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
  return mesh;
}

// The path carries no label; canonical_path() adds the submesh name where a test needs one.
AssetPath memory(const std::string& name) { return AssetPath{MemoryLocation{name}, std::nullopt}; }

// Keeps the default collision mask, so the geom takes part in cooking unless a test clears the
// mask.
Geometry mesh_geom(std::string mesh, ShapeType shape = ShapeType::Mesh,
                   std::optional<Eigen::Vector3f> scale = std::nullopt) {
  Geometry g;
  g.shape = shape;
  g.mesh = std::move(mesh);
  g.mesh_scale = scale;
  return g;
}

/// A builder holding the box as source "box" with `policy`.
MeshCookingBuilder box_builder(Policy policy, MeshData mesh = box_mesh()) {
  // The order is fixed: canonicalizing returns the id that registration needs. The source
  // transform stays at its default, so the scale of a geom is the only one applied.
  MeshCookingBuilder builder;
  const auto id = builder.canonicalize(canonical_path(memory("box"), "box"), "box", "box", std::move(mesh));
  EXPECT_TRUE(id) << id.error().message();
  EXPECT_TRUE(builder.register_source_mesh("box", *id, {{}, policy}));
  return builder;
}

// Joins both halves of a successful build with the progress values in the order in which they were
// reported.
struct Built {
  source::CanonicalMeshSet set;
  artifact::PreparedCollisionArtifacts artifacts;
  std::vector<float> progress;
};

// Takes the builder by value because build() is called on an rvalue and uses it up; callers pass a
// temporary.
Built build(MeshCookingBuilder builder, std::vector<Geometry> geoms) {
  Hierarchy h;
  h.geoms = std::move(geoms);
  Built out;
  // The callback writes into the local result by reference and is meant to run only during this
  // call.
  auto built = std::move(builder).build(SimulateOption{}, h, [&](float f) { out.progress.push_back(f); });
  if (!built) {
    // A fatal assertion needs a function that returns void, so the failure is recorded here and a
    // result without meshes or artifacts is returned.
    ADD_FAILURE() << built.error().message();
    return out;
  }
  out.set = std::move(built->first);
  out.artifacts = std::move(built->second);
  return out;
}

TEST(MeshCookingBuilder, CanonicalizesEachPathOnce) {
  MeshCookingBuilder builder;
  // The label becomes the part after the # sign, so submeshes of one file get distinct keys.
  const AssetPath key = canonical_path(memory("file"), "lid");
  EXPECT_EQ(key.to_string(), "memory:file#lid");
  EXPECT_FALSE(builder.is_canonicalized(key));
  // The returned id is the position of the mesh in the canonical set, starting at 0.
  EXPECT_EQ(builder.canonicalize(key, "a", "lid", box_mesh()), 0u);
  EXPECT_TRUE(builder.is_canonicalized(key));
  // The second mesh data under the same key is ignored.
  EXPECT_EQ(builder.canonicalize(key, "b", "lid", box_mesh(5, 5, 5)), 0u);
  ASSERT_EQ(builder.canonical_set().meshes.size(), 1u);
  EXPECT_EQ(builder.canonical_set().meshes[0].name, "memory:file#lid");
  // The bounds still belong to the unit box, which shows that the 5 x 5 x 5 mesh offered under the
  // same key was not stored.
  EXPECT_EQ(builder.canonical_set().meshes[0].bounds.max, Eigen::Vector3f(1, 1, 1));
  // Same file but another label, hence a new mesh with the next id.
  EXPECT_EQ(builder.canonicalize(canonical_path(memory("file"), "base"), "a", "base", box_mesh()), 1u);

  MeshData broken = box_mesh();
  (*broken.triangles)[0][1] = 40;
  // Index 40 is out of range for the eight corners of the box. The rejected mesh must not enter
  // the set, whose size stays at two.
  const auto failed = builder.canonicalize(canonical_path(memory("file"), "bad"), "a", "bad", broken);
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().message().starts_with("failed to canonicalize mesh source \"a\" submesh \"bad\": "))
      << failed.error().message();
  EXPECT_EQ(builder.canonical_set().meshes.size(), 2u);
}

TEST(MeshCookingBuilder, RegistrationConfigsMustAgree) {
  const Eigen::Quaternionf q(Eigen::AngleAxisf(0.5f, Eigen::Vector3f::UnitZ()));
  MeshSourceConfig base;
  base.transform.position = Eigen::Vector3f(1, 2, 3);
  base.transform.rotation = q;
  base.transform.scale = Eigen::Vector3f(2, 2, 2);
  MeshCookingBuilder builder;
  // Registration works here although no mesh was canonicalized; this test uses the ids merely as
  // numbers.
  ASSERT_TRUE(builder.register_source_mesh("s", 0, base));
  // Repeating the same id with the same configuration succeeds but adds no second entry, as the id
  // list below shows.
  ASSERT_TRUE(builder.register_source_mesh("s", 0, base));
  MeshSourceConfig negated = base;
  // A quaternion and its negation describe the same rotation, so a comparison of raw coefficients
  // would wrongly see a conflict.
  negated.transform.rotation = Eigen::Quaternionf(-q.coeffs());
  ASSERT_TRUE(builder.register_source_mesh("s", 1, negated));
  EXPECT_EQ(builder.registrations().at("s").first.submesh_ids, (std::vector<std::uint64_t>{0, 1}));

  // Five copies of the accepted configuration, each then changed in a single field, so every field
  // is shown to matter on its own.
  std::vector<MeshSourceConfig> conflicting(5, base);
  conflicting[0].transform.scale = Eigen::Vector3f(2, 2, 3);
  conflicting[1].transform.scale.reset();
  conflicting[2].transform.position = Eigen::Vector3f(1, 2, 4);
  conflicting[3].collision_cooking = Policy::Sdf;
  conflicting[4].transform.rotation = Eigen::Quaternionf(Eigen::AngleAxisf(0.6f, Eigen::Vector3f::UnitZ()));
  for (const MeshSourceConfig& config : conflicting) {
    const auto registered = builder.register_source_mesh("s", 2, config);
    ASSERT_FALSE(registered);
    EXPECT_EQ(registered.error().message(), "mesh source \"s\" was registered with conflicting cooking config");
  }
  // Id 2 came only with the refused configurations, so it must not have been added.
  EXPECT_EQ(builder.registrations().at("s").first.submesh_ids, (std::vector<std::uint64_t>{0, 1}));
}

TEST(MeshCookingBuilder, SceneWithoutCollidableMeshesBuildsEmpty) {
  Geometry visual = mesh_geom("box");
  // Without a collision mask the geom is purely visual and asks for no cooking, even though its
  // source is registered for decomposition.
  visual.collision_mask = {0, 0};
  const Built built = build(box_builder(Policy::ConvexDecomposition), {visual});
  EXPECT_TRUE(built.artifacts.hulls.empty());
  EXPECT_TRUE(built.artifacts.instances.empty());
  EXPECT_TRUE(built.artifacts.usage_instance_ids.empty());
  // With nothing to decompose the callback is not called at all, not even with 0 or 1.
  EXPECT_TRUE(built.progress.empty());
  // The canonical meshes and their sources are handed back even when no collision artifact was
  // made.
  ASSERT_EQ(built.set.meshes.size(), 1u);
  EXPECT_EQ(built.set.sources.at("box").submesh_ids, std::vector<std::uint64_t>{0});
}

TEST(MeshCookingBuilder, DefaultAndSdfPoliciesCookWithoutProgress) {
  // The third geom repeats the first, so four geoms give three requests: unscaled hull, hull
  // scaled by (2, 1, 1) and SDF.
  const Built built = build(box_builder(Policy::Default, tetrahedron()),
                            {mesh_geom("box"), mesh_geom("box", ShapeType::Mesh, Eigen::Vector3f(2, 1, 1)),
                             mesh_geom("box", ShapeType::Mesh), mesh_geom("box", ShapeType::Sdf)});
  EXPECT_TRUE(built.progress.empty());
  using namespace artifact;
  // Each kind of instance indexes its own list: the numbers in SingleConvex refer to hulls, while
  // Sdf{0} is the first octree.
  EXPECT_EQ(built.artifacts.instances,
            (std::vector<PreparedCollisionInstance>{SingleConvex{0}, SingleConvex{1}, Sdf{0}}));
  ASSERT_EQ(built.artifacts.hulls.size(), 2u);
  // The scale is already contained in the cooked hull, so its x extent is 2.
  EXPECT_EQ(built.artifacts.hulls[1].bound().max, Eigen::Vector3f(2, 1, 1));
  EXPECT_EQ(built.artifacts.hulls[1].vertices().size(), 4u);
  ASSERT_EQ(built.artifacts.sdf_octrees.size(), 1u);
  EXPECT_EQ(built.artifacts.sdf_octrees[0].mesh_bound.max, Eigen::Vector3f(1, 1, 1));
  auto usage = [](std::optional<Eigen::Vector3f> scale, bool sdf) {
    return key::MeshUsageKey{*key::mesh_scale_key(scale), "box", sdf};
  };
  // The ids are positions in the instance list, which is why the SDF usage maps to 2 although its
  // octree has index 0.
  const std::map<key::MeshUsageKey, std::vector<std::size_t>> expected{
      {usage(std::nullopt, false), {0}}, {usage(Eigen::Vector3f(2, 1, 1), false), {1}}, {usage(std::nullopt, true), {2}}};
  EXPECT_EQ(built.artifacts.usage_instance_ids, expected);
}

TEST(MeshCookingBuilder, ThreeDecompositionRequestsReportThirds) {
  const Built built =
      build(box_builder(Policy::ConvexDecomposition),
            {mesh_geom("box"), mesh_geom("box", ShapeType::Mesh, Eigen::Vector3f(2, 2, 2)),
             mesh_geom("box", ShapeType::Mesh, Eigen::Vector3f(3, 3, 3))});
  // Progress starts at 0 before any request is finished and then rises by one third per request,
  // four values for three requests.
  EXPECT_EQ(built.progress, (std::vector<float>{0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f}));
  ASSERT_EQ(built.artifacts.instances.size(), 3u);
  // A box decomposes into itself: one part per request, scaled.
  using artifact::ConvexDecomposition;
  // The two earlier requests gave one hull each, so the third owns the half-open range from 2 to
  // 3.
  EXPECT_EQ(built.artifacts.instances[2], (artifact::PreparedCollisionInstance{ConvexDecomposition{2, 3}}));
  // Compared with a relative tolerance because the corners have passed through the decomposition
  // and need not come back exactly.
  EXPECT_TRUE(built.artifacts.hulls[2].bound().max.isApprox(Eigen::Vector3f(3, 3, 3), 1e-3f));
}

TEST(MeshCookingBuilder, DecompositionOverTheBudgetFallsBackToOneHull) {
  Hierarchy h;
  h.geoms = {mesh_geom("box")};
  SimulateOption options;
  // With a budget of zero even the single part of a box is too many, which forces the fallback
  // without needing a complicated mesh.
  options.runtime_max_convex_hulls_per_mesh = 0;
  std::vector<float> progress;
  const auto built = box_builder(Policy::ConvexDecomposition).build(options, h, [&](float f) { progress.push_back(f); });
  ASSERT_TRUE(built) << built.error().message();
  EXPECT_EQ(built->second.instances, (std::vector<artifact::PreparedCollisionInstance>{artifact::SingleConvex{0}}));
  // The request still counts as a decomposition for progress, although its result was replaced by
  // a single hull.
  EXPECT_EQ(progress, (std::vector<float>{0.0f, 1.0f}));
}

TEST(MeshCookingBuilder, FlatMeshFallsBackToItsBoxButFailsAsSdf) {
  MeshData flat;
  // All four points have z = 0, so the mesh has no volume to build a normal convex hull from.
  flat.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  flat.triangles = std::vector<Vec3u>{{0, 1, 2}, {1, 3, 2}};
  const Built fallback = build(box_builder(Policy::Default, flat), {mesh_geom("box")});
  ASSERT_EQ(fallback.artifacts.instances.size(), 1u);
  // The default policy ends in a bounding box instead of an error, so a flat mesh can still
  // collide.
  EXPECT_TRUE(std::holds_alternative<artifact::AabbFallback>(fallback.artifacts.instances[0]));

  Hierarchy h;
  h.geoms = {mesh_geom("box", ShapeType::Sdf)};
  // The SDF path has no such substitute: the missing extent along z makes the whole build fail.
  const auto failed = box_builder(Policy::Default, flat).build(SimulateOption{}, h, {});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(),
            "failed to cook SDF octree for mesh \"box\": SDF octree mesh bound must have positive size on every axis");
}

TEST(MeshCookingBuilder, RequestErrorsEndTheBuild) {
  Hierarchy h;
  // The builder holds only "box", so looking up this name fails while requests are collected, and
  // the build passes that error on unchanged.
  h.geoms = {mesh_geom("nowhere")};
  const auto failed = box_builder(Policy::Default).build(SimulateOption{}, h, {});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "mesh source \"nowhere\" was not registered in MeshCookingBuilder");
}

// Vertices are given relative to the transform: x = scale ⊙ rotation⁻¹(v − position).
TEST(CanonicalMeshSet, BoundOfSubmeshesPlacedByTheMeshTransform) {
  MeshCookingBuilder builder;
  ASSERT_TRUE(builder.canonicalize(canonical_path(memory("f"), "a"), "s", "a", box_mesh()));
  // Three units long in y, so the union of both submeshes before placement is [0, 1] x [0, 3] x
  // [0, 1].
  ASSERT_TRUE(builder.canonicalize(canonical_path(memory("f"), "b"), "s", "b", box_mesh(1, 3, 1)));
  const auto& set = builder.canonical_set();
  const std::vector<std::uint64_t> ids{0, 1};
  // Traced for the corner (1, 3, 1): minus the position it is (-9, 3, 1), the inverse quarter turn
  // gives (3, 9, 1), and doubling x gives (6, 9, 1). The origin ends at (0, 10, 0).
  MeshTransform t;
  t.scale = Eigen::Vector3f(2, 1, 1);
  t.rotation = Eigen::Quaternionf(Eigen::AngleAxisf(static_cast<float>(M_PI) / 2, Eigen::Vector3f::UnitZ()));
  t.position = Eigen::Vector3f(10, 0, 0);
  const float big = std::numeric_limits<float>::max();
  // The starting box is inverted, with min at the largest float and max at its negative, so it
  // adds nothing to the union and the result comes from the submeshes alone.
  const auto bound = set.bound(ids, t, phys_geom::aabb3::Aabb3{Eigen::Vector3f::Constant(big), Eigen::Vector3f::Constant(-big)});
  // [0, 1] × [0, 3] × [0, 1] − (10, 0, 0), turned −90° about z, x doubled.
  EXPECT_TRUE(bound.min.isApprox(Eigen::Vector3f(0, 9, 0), 1e-5f)) << bound.min.transpose();
  EXPECT_TRUE(bound.max.isApprox(Eigen::Vector3f(6, 10, 1), 1e-5f)) << bound.max.transpose();
  // The supplied box stays part of the union.
  EXPECT_EQ(set.bound(std::vector<std::uint64_t>{0}, {}, {}).min, Eigen::Vector3f::Zero());
  // The set holds meshes 0 and 1. An unknown id raises a fault instead of being skipped, since
  // skipping it would give a bound that is too small.
  EXPECT_THROW(set.bound(std::vector<std::uint64_t>{2}, {}, {}), tarven_utils::Fault);
}

TEST(CanonicalMesh, TriangleCornersInTriangleOrder) {
  MeshCookingBuilder builder;
  ASSERT_TRUE(builder.canonicalize(memory("b"), "b", "b", box_mesh()));
  // A copy, so the index changed further down does not alter the mesh held by the builder.
  auto mesh = builder.canonical_set().meshes[0];
  const auto corners = toolkit::canonicalize::triangle_corners(mesh);
  ASSERT_EQ(corners.size(), mesh.triangles.size());
  for (std::size_t t = 0; t < corners.size(); ++t) {
    // Corner c of triangle t must be the vertex named by that index, which keeps both the triangle
    // order and the winding.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(corners[t][c], mesh.vertices[mesh.triangles[t][c]]);
  }
  // 99 is beyond the vertices of the box, so resolving this corner has to raise a fault rather
  // than read past the end.
  mesh.triangles[3][2] = 99;
  EXPECT_THROW(toolkit::canonicalize::triangle_corners(mesh), tarven_utils::Fault);
}

}  // namespace
}  // namespace tarvensim_mesh_cooking::pipeline
