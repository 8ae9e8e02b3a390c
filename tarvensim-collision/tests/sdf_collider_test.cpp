// A cooked SDF collider in a stepped world. The compiler does not cook SDF geometry
// yet, so the scene is compiled with a placeholder box on the world link which is
// then turned into the SDF shape of a cooked, watertight voxel bowl: the collider's
// shape, the octree bounds the broad phase reads, the SDF set of the contact model
// and a rebuilt broad-phase model.

#include <cmath>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "contact_world.hpp"
#include "phys_collision/shapes/sdf/sdf_shape.hpp"
#include "tarvensim_broadphase/impls/model/broad_phase_model.hpp"
#include "tarvensim_collision/low/model/complex_low_collision_shapes.hpp"
#include "tarvensim_core/model/asset/sdf/runtime_sdf_octree_bounds.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_sdf_cooking/builder/build_sdf_octree_data.hpp"
#include "tarvensim_sdf_cooking_testing/mesh_fixtures.hpp"

namespace {

using namespace contact_world;
using tarvensim_core::model::collider::Shape;

constexpr float kRadius = 0.1f;
constexpr float kFloorTop = 0.1f;   // the bowl's floor is one 0.1 voxel thick
constexpr float kCavityLo = 0.1f;   // the cavity spans [0.1, 0.7]² inside the walls
constexpr float kCavityHi = 0.7f;

tarvensim_sdf_cooking::builder::SdfOctreeData cooked_bowl() {
  velkora_scene_descriptor::mesh::MeshData mesh;
  for (const auto& t : tarvensim_sdf_cooking::test::voxel_bowl().surface()) {
    mesh.vertices.insert(mesh.vertices.end(), {t.a, t.b, t.c});
  }
  auto cooked = tarvensim_sdf_cooking::builder::build_sdf_octree_data(mesh, std::nullopt);
  EXPECT_TRUE(cooked) << cooked.error().message();
  return std::move(*cooked);
}

/// A ball dropped from `start` above a bowl on the world link, the bowl's collider
/// made the SDF of the cooked bowl.
struct BowlScene : Sim {
  explicit BowlScene(const Eigen::Vector3f& start) : Sim(world(start)) {
    auto& store = model.store_mut();
    auto& scene = *store.try_get_mut<tarvensim_core::model::scene::LowPhyScene>();
    const auto data = cooked_bowl();
    std::size_t bowl = scene.colliders.size();
    for (std::size_t i = 0; i < scene.colliders.size(); ++i) {
      if (scene.colliders[i].parent == tarvensim_core::model::collider::BodyRef::link(0)) bowl = i;
    }
    EXPECT_LT(bowl, scene.colliders.size());
    if (bowl == scene.colliders.size()) return;
    scene.colliders[bowl].shape = Shape{Shape::Sdf{0}};
    scene.colliders[bowl].rotation = Eigen::Quaternionf::Identity();
    scene.colliders[bowl].translation = Eigen::Vector3f::Zero();
    // The compiled model holds an empty table: the scene has no SDF geometry.
    *store.try_get_mut<tarvensim_core::model::asset::sdf::RuntimeSdfOctreeBounds>() =
        tarvensim_core::model::asset::sdf::RuntimeSdfOctreeBounds({data.octree.root_bound()});
    auto& shapes = *store.try_get_mut<tarvensim_collision::low::model::ComplexLowCollisionShapes>();
    const auto added = shapes.add_sdf_octree(data.octree, data.mesh_bound);
    EXPECT_TRUE(added) << added.error().message();
    using tarvensim_broadphase::impls::model::BroadPhaseModel;
    auto& broad_phase = *store.try_get_mut<BroadPhaseModel>();
    broad_phase = BroadPhaseModel::create(store, broad_phase.margin_override);
    state = tarvensim_hl::model::make_data(model);
  }

  static vsd::World world(const Eigen::Vector3f& start) {
    vsd::World w;
    // Placeholder for the bowl: a box of the bowl's size, centred where the bowl is.
    w.hierarchy.geoms = {geometry(ShapeType::Box, {0.4f, 0.4f, 0.25f}, {0.4f, 0.4f, 0.25f})};
    w.hierarchy.bodies = {free_body("ball", geometry(ShapeType::Sphere, {kRadius, 0, 0}), start)};
    w.simulate_option.timestep = 0.005f;
    return w;
  }
};

TEST(SdfCollider, ACookedBowlHoldsADroppedBallForFiveSeconds) {
  // Dropped onto the middle of the floor, and next to a wall.
  for (const Eigen::Vector3f& start : {Eigen::Vector3f(0.4f, 0.4f, 0.8f), Eigen::Vector3f(0.22f, 0.5f, 0.7f)}) {
    SCOPED_TRACE(testing::Message() << "dropped from " << start.transpose());
    BowlScene sim(start);
    float lowest = start.z();
    bool touched = false;
    for (int step = 0; step < 1000; ++step) {  // 5 s
      sim.step();
      lowest = std::min(lowest, sim.pose("ball").position.z());
      touched = touched || !sim.contacts().set.contacts.empty();
    }
    EXPECT_TRUE(touched);
    const Eigen::Vector3f p = sim.pose("ball").position;
    // Never through the floor (landing at about 3 m/s, 0.016 per step, the soft
    // contact lets it in by a few centimetres at most), at rest on it at the end,
    // inside the walls.
    EXPECT_GT(lowest, kFloorTop + 0.5f * kRadius);
    EXPECT_NEAR(p.z(), kFloorTop + kRadius, 0.01f);
    for (int axis = 0; axis < 2; ++axis) {
      EXPECT_GE(p[axis], kCavityLo + kRadius - 0.01f);
      EXPECT_LE(p[axis], kCavityHi - kRadius + 0.01f);
    }
    const auto v = sim.velocity("ball");
    EXPECT_LT(Eigen::Vector3f(v[3], v[4], v[5]).norm(), 0.05f);
    // The contacts are the bowl's against the ball, normals out of the floor.
    for (const auto& contact : sim.contacts().set.contacts) EXPECT_GT(std::abs(contact.normal.z()), 0.9f);
  }
}

TEST(SdfCollider, AnOctreeTheFieldRefusesLeavesTheShapesUnchanged) {
  // A leaf with a NaN corner.
  auto octree = *morton_octree::octree::MortonOctree<phys_collision::shapes::sdf::SdfCornerValues>::from_leaves(
      phys_geom::aabb3::Aabb3{Eigen::Vector3f::Zero(), Eigen::Vector3f::Ones()}, 1,
      {{morton_octree::key::MortonKey::root(), {0, 0, 0, 0, 0, 0, 0, std::nanf("")}}});
  tarvensim_collision::low::model::ComplexLowCollisionShapes shapes;
  const auto added = shapes.add_sdf_octree(octree, octree.root_bound());
  ASSERT_FALSE(added);
  EXPECT_EQ(added.error().message(), "failed to create backend SDF octree field: SDF leaf contains non-finite corner value");
  EXPECT_TRUE(shapes.sdf_ids.empty());
  EXPECT_FALSE(shapes.shape_sets.contains(phys_collision::shapes::container::SDF_SET_KEY));
}

}  // namespace
