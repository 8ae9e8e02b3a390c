#include <string>

#include <gtest/gtest.h>

#include "contact_world.hpp"
#include "tarvensim_collision/low/model/complex_low_collision_shapes.hpp"
#include "tarvensim_collision/low/model/hull_faces.hpp"
#include "tarvensim_collision/low/model/prepared_convex_hulls.hpp"

namespace {

using namespace contact_world;
using Vec3u = vsd::mesh::binary_mesh_deser::Vec3u;

constexpr float kHalf = 0.1f;
constexpr float kMass = 1.0f;

/// The closed box [−h, h]³ as 8 vertices and 12 outward triangles.
vsd::mesh::MeshData box_mesh(float h) {
  vsd::mesh::MeshData mesh;
  for (int k = 0; k < 8; ++k) {
    mesh.vertices.emplace_back((k & 1) ? h : -h, ((k >> 1) & 1) ? h : -h, ((k >> 2) & 1) ? h : -h);
  }
  mesh.triangles = std::vector<Vec3u>{{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                      {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  return mesh;
}

std::vector<std::array<std::uint32_t, 3>> triangles_of(const vsd::mesh::MeshData& mesh) {
  std::vector<std::array<std::uint32_t, 3>> out;
  for (const auto& t : *mesh.triangles) out.push_back({t[0], t[1], t[2]});
  return out;
}

/// The world's "crate" mesh asset, the box of half size kHalf, and a geom of it.
Geometry crate_geometry(vsd::World& world) {
  vsd::mesh::MeshAsset asset;
  asset.source = vsd::mesh::MeshBuffer{box_mesh(kHalf)};
  EXPECT_TRUE(world.assets.add_mesh("crate", asset));
  Geometry mesh_geom = geometry(ShapeType::Mesh, {0, 0, 0});
  mesh_geom.mesh = "crate";
  return mesh_geom;
}

/// A free crate of kMass at `position`, a uniform cube's inertia.
vsd::multibody::body::Body crate_body(const Geometry& mesh_geom, Eigen::Vector3f position) {
  auto body = free_body("crate", mesh_geom, position);
  body.link.inertial.mass = kMass;
  body.link.inertial.pos = Eigen::Vector3f::Zero();
  body.link.inertial.diag_inertia = Eigen::Vector3f::Constant(kMass * (2 * kHalf) * (2 * kHalf) / 6.0f);
  return body;
}

/// A world of a 5 ms step: the ground and a crate fixed in the world off it (centred 0.5 m
/// up), onto which a test drops crates of `mesh_geom` (set to the crate's geom).
vsd::World world_with_fixed_crate(Geometry& mesh_geom) {
  vsd::World world;
  world.simulate_option.timestep = 0.005f;
  mesh_geom = crate_geometry(world);
  Geometry fixed = mesh_geom;
  fixed.position = {0, 0, 0.5f};
  world.hierarchy.geoms = {ground(), fixed};
  return world;
}

TEST(PreparedConvexHulls, CoplanarTrianglesMergeIntoFaces) {
  const auto box = box_mesh(1.0f);
  const auto faces = tarvensim_collision::low::model::hull_faces(box.vertices);
  ASSERT_TRUE(faces.has_value());
  const auto& polygons = *faces;
  ASSERT_EQ(polygons.face_starts.size(), 6u);
  EXPECT_EQ(polygons.indices.size(), 24u);
  // Every face is a counter-clockwise quadrilateral seen from outside: its vector area
  // points away from the centre and has the area of a side, 4.
  for (std::size_t f = 0; f < 6; ++f) {
    const std::uint32_t* face = &polygons.indices[polygons.face_starts[f]];
    const Eigen::Vector3f& p0 = polygons.vertices[face[0]];
    Eigen::Vector3f area = Eigen::Vector3f::Zero();
    Eigen::Vector3f centre = Eigen::Vector3f::Zero();
    for (int j = 0; j < 4; ++j) centre += polygons.vertices[face[j]] / 4.0f;
    for (int j = 1; j < 3; ++j) area += (polygons.vertices[face[j]] - p0).cross(polygons.vertices[face[j + 1]] - p0);
    EXPECT_NEAR(area.norm(), 8.0f, 1e-5f);
    EXPECT_GT(area.dot(centre), 0.0f);
  }

  tarvensim_collision::low::model::ComplexLowCollisionShapes shapes;
  const auto data = tarvensim_mesh_cooking::convex::ConvexHullData::create(box.vertices, triangles_of(box));
  ASSERT_TRUE(data);
  tarvensim_mesh_cooking::pipeline::artifact::PreparedCollisionArtifacts cooked;
  cooked.hulls = {*data, *data};
  ASSERT_TRUE(tarvensim_collision::low::model::add_prepared_convex_hulls(shapes, cooked));
  EXPECT_EQ(shapes.convex_hull_ids.size(), 2u);
  EXPECT_NE(shapes.convex_hull_ids[0], shapes.convex_hull_ids[1]);
}

TEST(MeshColliders, CookedBoxRestsOnTheGroundOnFourCorners) {
  vsd::World world;
  world.simulate_option.timestep = 0.005f;
  world.hierarchy.bodies.push_back(crate_body(crate_geometry(world), {0, 0, kHalf + 0.02f}));
  world.hierarchy.geoms.push_back(ground());

  Sim sim(world);
  sim.contact_model().report_flags.contact_forces = true;
  sim.step(600);  // 3 s
  const auto pose = sim.pose("crate");
  EXPECT_LT(Eigen::Vector3d(sim.velocity("crate")[3], sim.velocity("crate")[4], sim.velocity("crate")[5]).norm(),
            1e-3);
  EXPECT_LT(pose.position.z(), kHalf + 1e-4f);
  EXPECT_GT(pose.position.z(), kHalf - 5e-3f);
  EXPECT_GT(std::abs(pose.rotation.w()), 0.9999f);
  const auto& set = sim.contacts().set;
  ASSERT_EQ(set.active_contacts.size(), 4u);
  // The four normal forces carry the weight.
  const auto& forces = sim.report().forces;
  ASSERT_TRUE(forces.has_value());
  double sum = 0.0;
  for (std::size_t i = 0; i < set.active_contacts.size(); ++i) {
    sum += forces->first[i].dot(set.contacts[set.active_contacts[i].contact_index].normal);
  }
  EXPECT_NEAR(sum, kMass * 9.81, 0.01 * kMass * 9.81);
}

TEST(MeshColliders, AHullPairKeepsItsSearchAnswersWhileItsSearchesClimb) {
  Geometry mesh_geom;
  // A crate dropped onto a crate fixed in the world, off the ground.
  vsd::World world = world_with_fixed_crate(mesh_geom);
  world.hierarchy.bodies.push_back(crate_body(mesh_geom, {0.03f, 0, 0.5f + 2 * kHalf + 0.05f}));

  Sim sim(world);
  sim.step(200);  // 1 s: at rest on the fixed crate
  const auto& kept = sim.contacts().set.hull_answers;
  // The two crates' pair alone (the ground is no hull), its first query answered.
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_NE(kept.begin()->second.answers.a[0], phys_collision::shapes::NO_CLIMB_START);
  EXPECT_EQ(sim.contacts().set.touching_pairs.count(kept.begin()->first), 1u);
}

TEST(MeshColliders, KeptHullAnswersStaySortedByPairAsPairsBeginToClimb) {
  Geometry mesh_geom;
  vsd::World world = world_with_fixed_crate(mesh_geom);
  // Three crates dropped one above another onto the fixed one, listed from the top down:
  // the pairs start to climb from the bottom up, the upper ones' colliders numbered lower,
  // so the last pair to climb is merged in between the others.
  float height = 0.5f;
  for (int k = 1; k <= 3; ++k) {
    height += 2 * kHalf + 0.05f;
    auto body = crate_body(mesh_geom, {0.02f * static_cast<float>(k), 0, height});
    body.link.name = "crate" + std::to_string(k);
    world.hierarchy.bodies.insert(world.hierarchy.bodies.begin(), body);
  }

  Sim sim(world);
  for (int step = 0; step < 300; ++step) {
    sim.step(1);
    const auto& kept = sim.contacts().set.hull_answers;
    for (std::size_t i = 1; i < kept.size(); ++i) ASSERT_LT(kept[i - 1].first, kept[i].first) << "step " << step;
    for (const auto& entry : kept) ASSERT_NE(entry.second.answers.a[0], phys_collision::shapes::NO_CLIMB_START);
  }
  // At rest: each crate's pair with the one under it, and no other.
  const auto& kept = sim.contacts().set.hull_answers;
  ASSERT_EQ(kept.size(), 3u);
  for (const auto& entry : kept) EXPECT_EQ(sim.contacts().set.touching_pairs.count(entry.first), 1u);
}

TEST(MeshColliders, CompiledHullsAndOctreesBecomeRunTimeShapes) {
  vsd::World world;
  for (const auto& [name, policy] : {std::pair{"hull", vsd::mesh::MeshCollisionCookPolicy::Default},
                                     std::pair{"field", vsd::mesh::MeshCollisionCookPolicy::Sdf}}) {
    vsd::mesh::MeshAsset asset;
    asset.source = vsd::mesh::MeshBuffer{box_mesh(kHalf)};
    asset.collision_cooking = policy;
    ASSERT_TRUE(world.assets.add_mesh(name, asset));
  }
  Geometry hull = geometry(ShapeType::Mesh, {0, 0, 0});
  hull.mesh = "hull";
  Geometry field = geometry(ShapeType::Sdf, {0, 0, 0}, {1, 0, 0});
  field.mesh = "field";
  world.hierarchy.geoms = {hull, field};
  Sim sim(world);
  const auto& shapes = sim.model.store().get<tarvensim_collision::low::model::ComplexLowCollisionShapes>();
  EXPECT_EQ(shapes.convex_hull_ids.size(), 1u);
  EXPECT_EQ(shapes.sdf_ids.size(), 1u);
}

}  // namespace
