// Cooked SDF colliders in a stepped world. The bowl scene is compiled with a
// placeholder box on the world link which is then turned into the SDF shape of a
// cooked, watertight voxel bowl: the collider's shape, the octree bounds the broad
// phase reads, the SDF set of the contact model and a rebuilt broad-phase model. The
// landing scenes let the compiler cook an SDF geometry of a box mesh, and compare a
// ball dropped on it with the same ball dropped on the primitive box.

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "contact_world.hpp"
#include "phys_collision/collision_tasks/sdf_pair_tester/sdf_pair_task.hpp"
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
    const auto added = shapes.add_sdf_octree(data.octree);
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

/// The closed box [−h, h] as 8 vertices and 12 outward triangles.
vsd::mesh::MeshData box_mesh(const Eigen::Vector3f& h) {
  vsd::mesh::MeshData mesh;
  for (int k = 0; k < 8; ++k) {
    mesh.vertices.emplace_back((k & 1) ? h.x() : -h.x(), (k & 2) ? h.y() : -h.y(), (k & 4) ? h.z() : -h.z());
  }
  mesh.triangles = std::vector<vsd::mesh::binary_mesh_deser::Vec3u>{
      {0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
      {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  return mesh;
}

/// What a ball dropped onto a box did: the penetrations are of the ball's lowest point
/// below the box's top face at z = 0.
struct Landing {
  float first_contact_depth = -1.0f;  // when the pair first reported a contact
  int missed_steps = 0;               // steps more than 1 mm deep without a contact
  float deepest = 0.0f;
  float final_depth = 0.0f;
  float final_vertical_speed = 0.0f;
  int steps_apart_after_landing = 0;  // steps without a contact once the pair reported one
  float deepest_last_second = 0.0f;
  float fastest_last_second = 0.0f;   // the ball's speed
};

/// A ball of radius `radius` dropped from `fall` above the top face of a fixed box of
/// half extents `half` (top face at z = 0), stepped for `seconds`. The box is a cooked
/// SDF of a 12-triangle box mesh, or the primitive box.
Landing drop_on_box(const Eigen::Vector3f& half, bool cooked, float radius, float fall, float seconds) {
  vsd::World w;
  const Eigen::Vector3f centre(0.0f, 0.0f, -half.z());
  if (cooked) {
    vsd::mesh::MeshAsset asset;
    asset.source = vsd::mesh::MeshBuffer{box_mesh(half)};
    asset.collision_cooking = vsd::mesh::MeshCollisionCookPolicy::Sdf;
    EXPECT_TRUE(w.assets.add_mesh("box", asset));
    Geometry field = geometry(ShapeType::Sdf, {0, 0, 0}, centre);
    field.mesh = "box";
    w.hierarchy.geoms = {field};
  } else {
    w.hierarchy.geoms = {geometry(ShapeType::Box, {half.x(), half.y(), half.z()}, centre)};
  }
  w.hierarchy.bodies = {free_body("ball", geometry(ShapeType::Sphere, {radius, 0, 0}),
                                  Eigen::Vector3f(0.013f, -0.021f, radius + fall))};
  w.simulate_option.timestep = 0.005f;
  Sim sim(w);
  Landing landing;
  const int steps = static_cast<int>(seconds / w.simulate_option.timestep);
  for (int step = 0; step < steps; ++step) {
    sim.step();
    const float depth = radius - sim.pose("ball").position.z();
    const bool touching = !sim.contacts().set.contacts.empty();
    if (touching && landing.first_contact_depth < 0.0f) landing.first_contact_depth = depth;
    if (!touching && depth > 0.001f) ++landing.missed_steps;
    if (!touching && landing.first_contact_depth >= 0.0f) ++landing.steps_apart_after_landing;
    landing.deepest = std::max(landing.deepest, depth);
    landing.final_depth = depth;
    if (step >= steps - static_cast<int>(1.0f / w.simulate_option.timestep)) {
      const auto v = sim.velocity("ball");
      landing.deepest_last_second = std::max(landing.deepest_last_second, depth);
      landing.fastest_last_second =
          std::max(landing.fastest_last_second, Eigen::Vector3f(v[3], v[4], v[5]).norm());
    }
  }
  landing.final_vertical_speed = sim.velocity("ball")[5];
  return landing;
}

TEST(SdfCollider, AFastSmallBallLandsOnACookedBoxAsOnThePrimitiveBox) {
  // A 2 cm ball falls 0.15 m and meets the top face at 1.7 m/s, 8.5 mm per 5 ms step,
  // onto a thin slab (fine cells across its top face) and onto a 1 m cube (cells of
  // 1.9 cm).
  constexpr float kRadius = 0.02f;
  constexpr float kStepTravel = 0.0085f;
  for (const Eigen::Vector3f& half : {Eigen::Vector3f(0.4f, 0.4f, 0.05f), Eigen::Vector3f(0.5f, 0.5f, 0.5f)}) {
    SCOPED_TRACE(testing::Message() << "box half extents " << half.transpose());
    const Landing primitive = drop_on_box(half, false, kRadius, 0.15f, 1.5f);
    const Landing cooked = drop_on_box(half, true, kRadius, 0.15f, 1.5f);
    for (const Landing& landing : {primitive, cooked}) {
      // Found on the first step that ends in overlap.
      EXPECT_GT(landing.first_contact_depth, 0.0f);
      EXPECT_LT(landing.first_contact_depth, kStepTravel);
      // At rest on the top face after 1.5 s.
      EXPECT_LT(landing.final_depth, 0.002f);
      EXPECT_GT(landing.final_depth, -0.001f);
      EXPECT_LT(std::abs(landing.final_vertical_speed), 0.02f);
    }
    // The soft contact lets the ball in as far as on the primitive box, and no farther.
    EXPECT_LT(cooked.deepest, primitive.deepest + 0.001f);
  }
}

TEST(SdfCollider, ABallLandedOnACookedBoxStaysInContactAndComesToRestAsOnThePrimitiveBox) {
  // The 2 cm ball of the landing above, on the slab and on the cube, stepped for 2 s.
  for (const Eigen::Vector3f& half : {Eigen::Vector3f(0.4f, 0.4f, 0.05f), Eigen::Vector3f(0.5f, 0.5f, 0.5f)}) {
    for (const bool cooked : {false, true}) {
      SCOPED_TRACE(testing::Message() << "box half extents " << half.transpose() << (cooked ? ", cooked" : ""));
      const Landing landing = drop_on_box(half, cooked, 0.02f, 0.15f, 2.0f);
      // In contact on every step from the landing on; resting on the top face through
      // the last second, less than 1 mm in and still.
      EXPECT_EQ(landing.steps_apart_after_landing, 0);
      EXPECT_LT(landing.deepest_last_second, 0.001f);
      EXPECT_LT(landing.fastest_last_second, 0.01f);
    }
  }
}

TEST(SdfCollider, ABallOnACookedFaceTouchesItAtItsLowestPointHoweverItIsTurned) {
  namespace tester = phys_collision::collision_tasks::sdf_pair_tester;
  namespace shape = phys_collision::shapes::shape;
  // A sphere touches a face at one point: the top face of a thin slab and of a 1 m cube
  // at z = h_z in the box's frame, the ball of radius 2 cm turned as a rolling ball is.
  struct Turn {
    float degrees;
    Eigen::Vector3f axis;
  };
  const Turn turns[] = {{0.0f, {1, 0, 0}}, {60.0f, {1, 2, 3}}, {90.0f, {1, 0, 0}}, {135.0f, {0, 1, 1}},
                        {200.0f, {3, -1, 2}}};
  constexpr float kRadius = 0.02f;
  for (const Eigen::Vector3f& half : {Eigen::Vector3f(0.4f, 0.4f, 0.05f), Eigen::Vector3f(0.5f, 0.5f, 0.5f)}) {
    const auto cooked = tarvensim_sdf_cooking::builder::build_sdf_octree_data(box_mesh(half), std::nullopt);
    ASSERT_TRUE(cooked);
    tarvensim_collision::low::model::ComplexLowCollisionShapes shapes;
    ASSERT_TRUE(shapes.add_sdf_octree(cooked->octree));
    for (const float depth : {0.0003f, 0.001f, 0.005f}) {
      for (const Turn& turn : turns) {
        SCOPED_TRACE(testing::Message() << "half " << half.transpose() << ", depth " << depth << ", turned "
                                        << turn.degrees << " about " << turn.axis.transpose());
        tester::SdfPair pair;
        pair.shape_a = shape::Sdf{shapes.sdf_ids.at(0)};
        pair.shape_b = shape::Sphere{kRadius};
        pair.orientation_a = Eigen::Quaternionf::Identity();
        pair.orientation_b = Eigen::Quaternionf(
            Eigen::AngleAxisf(turn.degrees * static_cast<float>(M_PI) / 180.0f, turn.axis.normalized()));
        const Eigen::Vector3f lowest(0.013f, -0.021f, half.z());
        pair.offset_b = lowest + Eigen::Vector3f(0.0f, 0.0f, kRadius - depth);
        pair.margin = 0.0f;
        const auto manifold = tester::test_sdf_pair(pair, &shapes.shape_sets, tester::SdfPairOptions{});
        ASSERT_EQ(manifold.count, 1u);
        const auto& contact = manifold.contacts[0];
        EXPECT_NEAR(contact.depth, depth, 1e-5f);
        EXPECT_LT((contact.normal - Eigen::Vector3f(0.0f, 0.0f, -1.0f)).norm(), 1e-4f);
        EXPECT_LT((contact.offset - lowest).norm(), 1e-4f) << contact.offset.transpose();
      }
    }
  }
}

TEST(SdfCollider, ABallPressedIntoACookedBoxTouchesItsTopFaceAtTheOverlapDepth) {
  namespace tester = phys_collision::collision_tasks::sdf_pair_tester;
  namespace shape = phys_collision::shapes::shape;
  // A thin slab (cells of 1.9 mm across the top face) and a 1 m cube (cells of 1.9 cm),
  // top faces at z = h_z in the box's frame.
  for (const Eigen::Vector3f& half : {Eigen::Vector3f(0.5f, 0.5f, 0.05f), Eigen::Vector3f(0.5f, 0.5f, 0.5f)}) {
    const auto cooked = tarvensim_sdf_cooking::builder::build_sdf_octree_data(box_mesh(half), std::nullopt);
    ASSERT_TRUE(cooked);
    tarvensim_collision::low::model::ComplexLowCollisionShapes shapes;
    ASSERT_TRUE(shapes.add_sdf_octree(cooked->octree));
    for (const float radius : {0.02f, 0.05f}) {
      for (const float depth : {0.001f, 0.005f, 0.01f, 0.02f}) {
        // A turned ball: its box in the box's frame is larger than the ball.
        for (const float turn : {0.0f, 37.0f}) {
          SCOPED_TRACE(testing::Message() << "half " << half.transpose() << ", radius " << radius << ", depth "
                                          << depth << ", turned " << turn);
          tester::SdfPair pair;
          pair.shape_a = shape::Sdf{shapes.sdf_ids.at(0)};
          pair.shape_b = shape::Sphere{radius};
          pair.orientation_a = Eigen::Quaternionf::Identity();
          pair.orientation_b = Eigen::Quaternionf(
              Eigen::AngleAxisf(turn * static_cast<float>(M_PI) / 180.0f, Eigen::Vector3f(1, 2, 3).normalized()));
          pair.offset_b = Eigen::Vector3f(0.013f, -0.021f, half.z() + radius - depth);
          pair.margin = 0.0f;
          const auto manifold = tester::test_sdf_pair(pair, &shapes.shape_sets, tester::SdfPairOptions{});
          ASSERT_GE(manifold.count, 1u);
          // The deepest contact: the ball's lowest point, the overlap deep, the normal
          // from the ball (B) toward the box (A) straight down.
          EXPECT_NEAR(manifold.contacts[0].depth, depth, 5e-4f);
          EXPECT_GT(-manifold.contacts[0].normal.z(), 0.99f);
          for (std::size_t i = 0; i < manifold.count; ++i) {
            EXPECT_LE(manifold.contacts[i].depth, depth + 5e-4f);
            EXPECT_GT(-manifold.contacts[i].normal.z(), 0.95f);
          }
        }
      }
    }
  }
}

TEST(SdfCollider, AnOctreeTheFieldRefusesLeavesTheShapesUnchanged) {
  // A leaf with a NaN corner.
  auto octree = *morton_octree::octree::MortonOctree<phys_collision::shapes::sdf::SdfCornerValues>::from_leaves(
      phys_geom::aabb3::Aabb3{Eigen::Vector3f::Zero(), Eigen::Vector3f::Ones()}, 1,
      {{morton_octree::key::MortonKey::root(), {0, 0, 0, 0, 0, 0, 0, std::nanf("")}}});
  tarvensim_collision::low::model::ComplexLowCollisionShapes shapes;
  const auto added = shapes.add_sdf_octree(octree);
  ASSERT_FALSE(added);
  EXPECT_EQ(added.error().message(), "failed to create backend SDF octree field: SDF leaf contains non-finite corner value");
  EXPECT_TRUE(shapes.sdf_ids.empty());
  EXPECT_FALSE(shapes.shape_sets.contains(phys_collision::shapes::container::SDF_SET_KEY));
}

}  // namespace
