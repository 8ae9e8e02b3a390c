// Scenes with mesh assets compile through the front: meshes are cooked into hulls,
// primitive geoms named after a mesh are fitted to it, and the bodies rest on the ground.

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "front_world.hpp"
#include "tarvensim/simulator.hpp"
#include "tarvensim_collision/low/data/contact_set.hpp"
#include "tarvensim_core/model/asset/convex/runtime_convex_hull_index.hpp"
#include "tarvensim_core/model/asset/sdf/runtime_sdf_octree_bounds.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_hl/asset/mesh_model_set.hpp"
#include "tarvensim_hl/model/initial_state.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"

namespace {

using namespace front_world;
using tarvensim_core::data::InstanceState;
using tarvensim_core::model::asset::convex::RuntimeConvexHullIndex;
using tarvensim_core::model::collider::Shape;
using Vec3u = vsd::mesh::binary_mesh_deser::Vec3u;

std::filesystem::path testdata(const std::string& name) {
  const char* root = std::getenv("TARVEN_TESTDATA");
  return std::filesystem::path(root ? root : "../testdata") / name;
}

/// The closed cube of half size `h` centred on `centre`, 12 outward triangles.
vsd::mesh::MeshData cube_mesh(float h, Eigen::Vector3f centre) {
  vsd::mesh::MeshData mesh;
  for (int k = 0; k < 8; ++k) {
    mesh.vertices.push_back(centre + Eigen::Vector3f((k & 1) ? h : -h, ((k >> 1) & 1) ? h : -h, ((k >> 2) & 1) ? h : -h));
  }
  mesh.triangles = std::vector<Vec3u>{{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                      {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  return mesh;
}

/// A plane and one free body "body" at height `z` whose only geom has shape `shape`
/// and names the mesh asset "cube" read from `source`. The body's unit mass sits at
/// `centre` with the moments of a solid cube of side 0.2, m·(a² + a²)/12.
vsd::World body_on_plane(ShapeType shape, vsd::mesh::MeshSource source, float z,
                         Eigen::Vector3f centre = Eigen::Vector3f::Zero()) {
  vsd::World world = boxes_on_plane(0);
  vsd::mesh::MeshAsset asset;
  asset.source = std::move(source);
  world.assets.meshes.emplace("cube", std::move(asset));
  Geometry g = geometry(shape, {1, 1, 1});
  g.mesh = "cube";
  vsd::multibody::body::Body body = free_box("body", Eigen::Vector3f(0, 0, z));
  body.link.geoms = {g};
  body.link.inertial.mass = 1.0f;
  body.link.inertial.pos = centre;
  body.link.inertial.diag_inertia = Eigen::Vector3f::Constant(0.08f / 12.0f);
  world.hierarchy.bodies = {body};
  return world;
}

/// The largest coordinate difference.
float distance(const Eigen::Vector3f& a, const Eigen::Vector3f& b) { return (a - b).cwiseAbs().maxCoeff(); }

struct Rest {
  Eigen::Vector3f position;
  std::size_t contacts;
};

/// Steps 2 s and reports where "body" is and how many contact points the last step found.
Rest rest_after_two_seconds(const Model& model) {
  InstanceState state = tarvensim_hl::model::make_data(model);
  for (int i = 0; i < 400; ++i) tarvensim::simulator::step(model, state);
  const auto& contacts = tarvensim_core::query::query<const tarvensim_collision::low::data::ContactData&>(state);
  return {tarvensim_hl::model::SceneTreeViewer(model).get_link_by_name("body").get_pose(state).position,
          contacts.set.contacts.size()};
}

// The in-memory cube of half size 0.1 sits 0.5 above the body origin, so either way
// the body comes to rest with its origin 0.1 − 0.5 = −0.4 above the ground, standing
// on the four corners of one face.
TEST(CompileVsdMeshes, CookedHullAndFittedBoxRestOnTheirFaces) {
  struct Case {
    const char* label;
    ShapeType shape;
    std::size_t hulls;
  };
  const Case cases[] = {
      {"mesh geom: one cooked hull", ShapeType::Mesh, 1},
      {"box geom named after the mesh: fitted, no hull", ShapeType::Box, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto model = compile(body_on_plane(c.shape, vsd::mesh::MeshBuffer{cube_mesh(0.1f, {0, 0, 0.5f})}, -0.35f,
                                             Eigen::Vector3f(0, 0, 0.5f)));
    ASSERT_TRUE(model.has_value()) << model.error().message();
    EXPECT_TRUE(model->store().contains<tarvensim_hl::asset::MeshModelSet>());

    const auto* hulls = model->store().try_get<RuntimeConvexHullIndex>();
    ASSERT_EQ(hulls ? hulls->bounds.size() : 0u, c.hulls);
    const auto& collider = model->store().get<tarvensim_core::model::scene::LowPhyScene>().colliders.back();
    if (c.hulls == 1) {
      EXPECT_LE(distance(hulls->bounds[0].min, Eigen::Vector3f(-0.1f, -0.1f, 0.4f)), 1e-6f);
      EXPECT_LE(distance(hulls->bounds[0].max, Eigen::Vector3f(0.1f, 0.1f, 0.6f)), 1e-6f);
      EXPECT_TRUE(std::holds_alternative<Shape::ConvexHull>(collider.shape.value));
    } else {
      const auto* box = std::get_if<Shape::Cuboid>(&collider.shape.value);
      ASSERT_NE(box, nullptr);
      EXPECT_LE(distance(box->half_extents, Eigen::Vector3f::Constant(0.1f)), 1e-6f);
      EXPECT_LE(distance(collider.translation, Eigen::Vector3f(0, 0, 0.5f)), 1e-6f);
    }

    const Rest rest = rest_after_two_seconds(*model);
    EXPECT_NEAR(rest.position.z(), -0.4f, 0.005f);
    EXPECT_NEAR(rest.position.x(), 0.0f, 0.005f);
    EXPECT_NEAR(rest.position.y(), 0.0f, 0.005f);
    EXPECT_EQ(rest.contacts, 4u);
  }
}

// The OBJ file holds the unit cube [0, 1]³ as two objects, the top face "lid" and the
// other five faces "box": each object used becomes one hull (the flat lid a box 1 mm
// thick), and the body stands on the box's bottom face with its origin on the ground.
TEST(CompileVsdMeshes, MeshFileAssetIsReadCookedAndRests) {
  struct Case {
    const char* label;
    std::set<std::string> using_meshes;
    std::vector<float> hull_bottoms;
  };
  const Case cases[] = {
      {"every object", {}, {1.0f, 0.0f}},
      {"the box only", {"box"}, {0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto model = compile(body_on_plane(ShapeType::Mesh, vsd::mesh::MeshPath{"meshes/cube.obj", c.using_meshes}, 0.05f,
                                       Eigen::Vector3f::Constant(0.5f)),
                         testdata(""));
    ASSERT_TRUE(model.has_value()) << model.error().message();
    const auto& hulls = model->store().get<RuntimeConvexHullIndex>();
    ASSERT_EQ(hulls.bounds.size(), c.hull_bottoms.size());
    for (std::size_t i = 0; i < hulls.bounds.size(); ++i) {
      EXPECT_LE(distance(hulls.bounds[i].min, Eigen::Vector3f(0, 0, c.hull_bottoms[i])), 1e-3f) << i;
      EXPECT_LE(distance(hulls.bounds[i].max, Eigen::Vector3f(1, 1, 1)), 1e-3f) << i;
    }
    const Rest rest = rest_after_two_seconds(*model);
    EXPECT_NEAR(rest.position.z(), 0.0f, 0.005f);
    EXPECT_EQ(rest.contacts, 4u);
  }
}

// A world-level SDF geom cooked from the in-memory cube of half size 0.5 centred on
// the origin holds up a ball of radius 0.1 dropped from 0.8: for a simulated second
// the ball's centre never sinks to the slab's top face at 0.5.
TEST(CompileVsdMeshes, CookedSdfHoldsUpABall) {
  vsd::World world;
  world.simulate_option.timestep = 0.005f;
  vsd::mesh::MeshAsset asset;
  asset.source = vsd::mesh::MeshBuffer{cube_mesh(0.5f, Eigen::Vector3f::Zero())};
  world.assets.meshes.emplace("slab", std::move(asset));
  Geometry slab = geometry(ShapeType::Sdf, {1, 1, 1});
  slab.mesh = "slab";
  world.hierarchy.geoms = {slab};
  vsd::multibody::body::Body ball = free_box("body", Eigen::Vector3f(0, 0, 0.8f));
  ball.link.geoms = {geometry(ShapeType::Sphere, {0.1f, 0, 0})};
  world.hierarchy.bodies = {ball};

  auto model = compile(world);
  ASSERT_TRUE(model.has_value()) << model.error().message();
  const auto& sdf = model->store().get<tarvensim_core::model::asset::sdf::RuntimeSdfOctreeBounds>();
  ASSERT_EQ(sdf.bounds.size(), 1u);
  EXPECT_LE(distance(sdf.bounds[0].min, Eigen::Vector3f::Constant(-0.5f)), 1e-6f);
  EXPECT_LE(distance(sdf.bounds[0].max, Eigen::Vector3f::Constant(0.5f)), 1e-6f);
  EXPECT_TRUE(std::holds_alternative<Shape::Sdf>(
      model->store().get<tarvensim_core::model::scene::LowPhyScene>().colliders.front().shape.value));

  InstanceState state = tarvensim_hl::model::make_data(*model);
  const tarvensim_hl::model::SceneTreeViewer viewer(*model);
  float lowest = 0.8f;
  for (int i = 0; i < 200; ++i) {
    tarvensim::simulator::step(*model, state);
    lowest = std::min(lowest, viewer.get_link_by_name("body").get_pose(state).position.z());
  }
  EXPECT_GT(lowest, 0.5f);
  EXPECT_LT(lowest, 0.6f);  // it did come down onto the slab
}

TEST(CompileVsdMeshes, MeshErrorsFailTheCompile) {
  struct Case {
    const char* label;
    vsd::World world;
    std::string message;
  };
  vsd::World nameless = body_on_plane(ShapeType::Mesh, vsd::mesh::MeshBuffer{cube_mesh(0.1f, {0, 0, 0})}, 0.2f);
  nameless.hierarchy.bodies[0].link.geoms[0].mesh.reset();
  vsd::World nameless_sdf = nameless;
  nameless_sdf.hierarchy.bodies[0].link.geoms[0].shape = ShapeType::Sdf;
  const std::filesystem::path gone = testdata("meshes/gone.obj");
  const Case cases[] = {
      {"mesh geom without a mesh name", nameless, "Mesh cooking failed: mesh path is not specified"},
      {"SDF geom without a mesh name", nameless_sdf, "Mesh cooking failed: mesh path is not specified"},
      {"missing mesh file", body_on_plane(ShapeType::Mesh, vsd::mesh::MeshPath{"meshes/gone.obj", {}}, 0.2f),
       "Asset loading failed: read_to_buf failed: " + gone.string() + ": No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto model = compile(c.world, testdata(""));
    ASSERT_FALSE(model.has_value());
    EXPECT_EQ(model.error().message(), c.message);
  }
}

}  // namespace
