/*
 * Checks the axis-aligned boxes that colliders report for their shapes, the faults raised for bad
 * sizes or ids, and a few small pieces beside them. The tests build a model with model_with, wrap
 * a shape and pose with collider, and compare corners through expect_box. compute_local_bound
 * applies the collider's own rotation and translation, while local_bounds_of_colliders leaves the
 * pose out and walks the scene's collider list. Shape ids index the height fields, hull bounds and
 * SDF bounds stored as modules in the model, so those modules must be added before a bound is
 * asked for.
 */
#include "tarvensim_core/model/collider/collider.hpp"

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tarven_testing/fault_message.hpp"
#include "tarven_utils/asset.hpp"
#include "tarvensim_core/model/asset/convex/runtime_convex_hull_index.hpp"
#include "tarvensim_core/model/asset/sdf/runtime_sdf_octree_bounds.hpp"
#include "tarvensim_core/model/collider/local_bounds.hpp"
#include "tarvensim_core/model/hfield/hfield.hpp"
#include "tarvensim_core/model/hfield/triangles_iter.hpp"
#include "tarvensim_core/model/model.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"

namespace {

using phys_geom::aabb3::Aabb3;
using tarven_utils::asset::AssetSet;
using tarvensim_core::model::Model;
using tarvensim_core::model::asset::convex::RuntimeConvexHullIndex;
using tarvensim_core::model::asset::sdf::RuntimeSdfOctreeBounds;
using tarvensim_core::model::collider::Collider;
using tarvensim_core::model::collider::Shape;
using tarvensim_core::model::hfield::HField;
using tarvensim_core::model::hfield::TrianglesIter;
using tarvensim_core::model::scene::LowPhyScene;

// Eigen's AngleAxisf takes radians, so degrees are converted first: 90 becomes π/2. The axis must
// have unit length.
Eigen::Quaternionf about(const Eigen::Vector3f& axis, float degrees) {
  return Eigen::Quaternionf(Eigen::AngleAxisf(degrees * std::numbers::pi_v<float> / 180.0f, axis));
}

// The default pose is spelled out as identity and zero because Eigen's default constructors leave
// quaternions and vectors uninitialised.
Collider collider(Shape::Variant shape, Eigen::Quaternionf rotation = Eigen::Quaternionf::Identity(),
                  Eigen::Vector3f translation = Eigen::Vector3f::Zero()) {
  Collider c;
  c.shape.value = shape;
  c.rotation = rotation;
  c.translation = translation;
  return c;
}

/// A model with the scene's shape axis, one height field (bound (0, 0, −1) to
/// (4, 2, 1)), and, when asked, two hull bounds and one SDF bound.
Model model_with(std::uint64_t shape_axis, bool with_indices) {
  Model model;
  LowPhyScene scene;
  scene.shape_axis = shape_axis;
  model.add_module(std::move(scene));
  HField field;
  field.bound = {{0, 0, -1}, {4, 2, 1}};
  // With a single field stored, HField{0} is the one valid id and HField{1} is the first invalid
  // one.
  model.add_module(AssetSet<HField>(std::vector<HField>{field}));
  // Leaving these modules out gives the "missing" faults for hull and SDF shapes; adding them lets
  // an id past the end reach the "invalid" faults instead.
  if (with_indices) {
    // Hull 0 is centred on the origin and hull 1 on (2, 2, 2), so a wrong id or a lost centre
    // offset shows up in the result.
    model.add_module(RuntimeConvexHullIndex({{{-1, -1, -1}, {1, 1, 1}}, {{1, 1, 1}, {3, 3, 3}}}));
    model.add_module(RuntimeSdfOctreeBounds({{{0, 0, 0}, {2, 2, 2}}}));
  }
  return model;
}

void expect_box(const std::optional<Aabb3>& box, const Eigen::Vector3f& min, const Eigen::Vector3f& max) {
  // Stops before an empty optional is dereferenced. ASSERT_TRUE returns from this helper only, so
  // the calling test carries on with its next check.
  ASSERT_TRUE(box.has_value());
  // The tolerance is on the distance between corners, which absorbs float rounding from rotated
  // poses.
  EXPECT_LT((box->min - min).norm(), 1e-5f) << box->min.transpose();
  EXPECT_LT((box->max - max).norm(), 1e-5f) << box->max.transpose();
}

// One row of the table: the corners are those expected after the collider's rotation and
// translation.
struct BoundCase {
  const char* name;
  Collider collider;
  Eigen::Vector3f min, max;
};

TEST(ComputeLocalBound, EveryBoundedShape) {
  // A unit square turned 45° puts its corner (1, 1) on an axis at distance √2, which becomes the
  // half width in x and y.
  const float r2 = std::numbers::sqrt2_v<float>;
  const Eigen::Vector3f t(1, 2, 3);
  // Expected boxes follow from turning the centre and the half extents, then adding the
  // translation. The turned height field has centre (2, 1, 0) → (−1, 2, 0) → (9, 2, 0) and half
  // extents (2, 1, 1) → (1, 2, 1), giving (8, 0, −1) to (10, 4, 1). A capsule reaches half height
  // plus radius along its axis, here 1 + 0.5 = 1.5, whereas a cylinder stops at its half height.
  const BoundCase cases[] = {
      {"sphere moved to (1, 2, 3)", collider(Shape::Sphere{1}, Eigen::Quaternionf::Identity(), t), {0, 1, 2},
       {2, 3, 4}},
      {"cylinder along z", collider(Shape::Cylinder{2, 1}), {-1, -1, -2}, {1, 1, 2}},
      {"capsule of half height 0 is a sphere", collider(Shape::Capsule{0, 1}), {-1, -1, -1}, {1, 1, 1}},
      {"capsule along z", collider(Shape::Capsule{1, 0.5f}), {-0.5f, -0.5f, -1.5f}, {0.5f, 0.5f, 1.5f}},
      {"capsule turned 90° about x", collider(Shape::Capsule{1, 0.5f}, about(Eigen::Vector3f::UnitX(), 90), t),
       t + Eigen::Vector3f(-0.5f, -1.5f, -0.5f), t + Eigen::Vector3f(0.5f, 1.5f, 0.5f)},
      {"cuboid turned 45° about z", collider(Shape::Cuboid{{1, 1, 1}}, about(Eigen::Vector3f::UnitZ(), 45)),
       {-r2, -r2, -1}, {r2, r2, 1}},
      {"ellipsoid", collider(Shape::Ellipsoid{{1, 2, 3}}), {-1, -2, -3}, {1, 2, 3}},
      {"height field as stored", collider(Shape::HField{0}), {0, 0, -1}, {4, 2, 1}},
      // Off-centre box (centre (2, 1, 0)) turned 90° about z and moved by (10, 0, 0):
      // the centre offset turns with it, (x, y) → (−y, x).
      {"height field turned off-centre", collider(Shape::HField{0}, about(Eigen::Vector3f::UnitZ(), 90), {10, 0, 0}),
       {8, 0, -1}, {10, 4, 1}},
      {"convex hull 1", collider(Shape::ConvexHull{1}), {1, 1, 1}, {3, 3, 3}},
      {"convex hull 1 turned 180° about x", collider(Shape::ConvexHull{1}, about(Eigen::Vector3f::UnitX(), 180)),
       {1, -3, -3}, {3, -1, -1}},
      {"sdf 0 moved", collider(Shape::Sdf{0}, Eigen::Quaternionf::Identity(), t), {1, 2, 3}, {3, 4, 5}},
  };
  // Axis 2 lays cylinders and capsules along z, and the index modules are needed by the hull and
  // SDF rows.
  const Model model = model_with(2, true);
  for (const BoundCase& c : cases) {
    SCOPED_TRACE(c.name);
    expect_box(c.collider.compute_local_bound(model), c.min, c.max);
  }
}

TEST(ComputeLocalBound, CylindersAndCapsulesFollowTheShapeAxis) {
  // The sizes are chosen so both shapes share one box: the capsule reaches 2 + 1 = 3 along the
  // axis because of its round ends, and the cylinder reaches 3 with flat ones.
  const std::pair<std::uint64_t, Eigen::Vector3f> axes[] = {{0, {3, 1, 1}}, {1, {1, 3, 1}}, {2, {1, 1, 3}}};
  for (const auto& [axis, reach] : axes) {
    SCOPED_TRACE(axis);
    const Model model = model_with(axis, false);
    expect_box(collider(Shape::Capsule{2, 1}).compute_local_bound(model), -reach, reach);
    expect_box(collider(Shape::Cylinder{3, 1}).compute_local_bound(model), -reach, reach);
  }
}

// An unbounded shape is reported as an empty optional, not as a fault.
TEST(ComputeLocalBound, InfinitePlaneHasNone) {
  EXPECT_FALSE(collider(Shape::InfinitePlane{}).compute_local_bound(model_with(2, false)).has_value());
}

// Sizes are checked in order and the first bad one is named, so Cuboid{1, 0, 0} reports length[1].
// A cylinder needs a positive half height, while a capsule accepts 0 and refuses only negative
// values. Ids count from 0, so with two hulls stored id 2 is already out of range.
TEST(ComputeLocalBound, RefusesBadShapesAndIds) {
  const struct {
    Shape::Variant shape;
    bool with_indices;
    std::string message;
  } cases[] = {
      {Shape::Sphere{0}, true, "assertion failed: radius > 0.0"},
      {Shape::Cylinder{0, 1}, true, "assertion failed: half_height > 0.0"},
      {Shape::Cylinder{1, -1}, true, "assertion failed: radius > 0.0"},
      {Shape::Capsule{-1, 1}, true, "assertion failed: half_height >= 0.0"},
      {Shape::Capsule{1, 0}, true, "assertion failed: radius > 0.0"},
      {Shape::Cuboid{{0, 1, 1}}, true, "assertion failed: length[0] > 0.0"},
      {Shape::Cuboid{{1, 0, 0}}, true, "assertion failed: length[1] > 0.0"},
      {Shape::Cuboid{{1, 1, -1}}, true, "assertion failed: length[2] > 0.0"},
      {Shape::Ellipsoid{{1, 1, 0}}, true, "Ellipsoid semi-axes must be positive"},
      {Shape::HField{1}, true, "invalid hfield id"},
      {Shape::ConvexHull{7}, false, "missing runtime convex hull index for convex hull shape 7"},
      {Shape::ConvexHull{2}, true, "invalid convex hull id 2 in runtime convex hull index"},
      {Shape::Sdf{2}, false, "missing runtime SDF octree index for SDF shape 2"},
      {Shape::Sdf{1}, true, "invalid SDF octree id 1 in runtime SDF octree index"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const Model model = model_with(2, c.with_indices);
    // The whole message is compared, so a change of wording in a fault must be repeated in the
    // table.
    EXPECT_EQ(fault_message([&] { (void)collider(c.shape).compute_local_bound(model); }), c.message);
  }
}

// A sphere uses neither a height field nor the shape axis, yet the bound faults unless both
// modules are present, whatever the shape.
TEST(ComputeLocalBound, NeedsTheHeightFieldsAndTheScene) {
  Model no_fields;
  no_fields.add_module(LowPhyScene{});
  EXPECT_EQ(fault_message([&] { (void)collider(Shape::Sphere{1}).compute_local_bound(no_fields); }),
            "Type not found: \"tarven_utils::asset::AssetSet<tarvensim_core::model::hfield::HField>\"");
  Model no_scene;
  no_scene.add_module(AssetSet<HField>{});
  EXPECT_EQ(fault_message([&] { (void)collider(Shape::Sphere{1}).compute_local_bound(no_scene); }),
            "Data not found: \"tarvensim_core::model::scene::LowPhyScene\"");
}

TEST(RuntimeBounds, CopyThePreparedBoundsInOrder) {
  // The factories need only a bound() method on the element type, so a small local struct is
  // enough. Order matters because shape ids are positions in the resulting list.
  struct Prepared {
    Aabb3 box;
    Aabb3 bound() const { return box; }
  };
  const std::vector<Prepared> prepared{{{{0, 0, 0}, {1, 1, 1}}}, {{{-2, -2, -2}, {0, 0, 0}}}};
  const std::vector<Aabb3> expected{prepared[0].box, prepared[1].box};
  EXPECT_EQ(RuntimeConvexHullIndex::from_prepared_hulls(prepared).bounds, expected);
  EXPECT_EQ(RuntimeSdfOctreeBounds::from_prepared_octrees(prepared).bounds, expected);
  EXPECT_TRUE(RuntimeConvexHullIndex::from_prepared_hulls(std::vector<Prepared>{}).bounds.empty());
}

TEST(ShapeDebug, NamesTheVariantAndItsFields) {
  const std::pair<Shape::Variant, std::string> cases[] = {
      {Shape::Sphere{1}, "Sphere { radius: 1.0 }"},
      {Shape::Cylinder{0.5f, 2}, "Cylinder { half_height: 0.5, radius: 2.0 }"},
      {Shape::Capsule{1, 0.25f}, "Capsule { half_height: 1.0, radius: 0.25 }"},
      {Shape::Cuboid{{1, 2, 3}}, "Cuboid { half_extents: [1.0, 2.0, 3.0] }"},
      {Shape::Ellipsoid{{1, 2, 3}}, "Ellipsoid { half_extents: [1.0, 2.0, 3.0] }"},
      {Shape::InfinitePlane{}, "InfinitePlane"},
      {Shape::HField{3}, "HField(3)"},
      {Shape::ConvexHull{4}, "ConvexHull(4)"},
      {Shape::Sdf{5}, "Sdf(5)"},
  };
  // Tags are expected to count up from 0 along the table, so its rows must stay in tag order;
  // swapping two rows fails the check even if their texts are right.
  std::uint32_t tag = 0;
  for (const auto& [variant, text] : cases) {
    const Shape shape{variant};
    EXPECT_EQ(debug(shape), text);
    EXPECT_EQ(shape.tag(), tag++);
  }
}

// Drains the iterator until next() returns an empty optional, collecting a flat list with three
// vertex indices per triangle.
std::vector<std::uint64_t> triangles(std::uint64_t ncols, std::uint64_t nrows) {
  std::vector<std::uint64_t> out;
  TrianglesIter it(ncols, nrows);
  while (auto index = it.next()) out.push_back(*index);
  return out;
}

TEST(TrianglesIter, WalksTheCellsRowByRow) {
  const std::vector<std::uint64_t> grid = triangles(3, 3);
  // 3 × 3 points make 2 × 2 cells, each with two triangles of three indices: 4 × 6 = 24. Vertices
  // are numbered along a row first, so the first cell has corners 0, 1, 3 and 4.
  ASSERT_EQ(grid.size(), 24u);
  EXPECT_EQ(std::vector<std::uint64_t>(grid.begin(), grid.begin() + 12),
            (std::vector<std::uint64_t>{0, 1, 3, 1, 4, 3, 1, 2, 4, 2, 5, 4}));
  EXPECT_EQ(std::vector<std::uint64_t>(grid.end() - 6, grid.end()), (std::vector<std::uint64_t>{4, 5, 7, 5, 8, 7}));
  const std::pair<std::uint64_t, std::uint64_t> sizes[] = {{4, 2}, {2, 5}, {3, 1}, {1, 3}, {0, 0}, {5, 0}};
  for (const auto& [ncols, nrows] : sizes) {
    // The guard keeps the unsigned subtraction from wrapping. For 0 × 0 points, both factors would
    // become 2^64 − 1 and their product would wrap to 1, expecting six indices instead of none.
    const std::uint64_t cells = ncols < 2 || nrows < 2 ? 0 : (ncols - 1) * (nrows - 1);
    EXPECT_EQ(triangles(ncols, nrows).size(), 6 * cells) << ncols << " x " << nrows;
  }
}

}  // namespace

namespace {

using tarvensim_core::model::collider::local_bounds_of_colliders;

TEST(LocalBoundsOfColliders, ShapeFrameBoxesInColliderOrderWithThePlaneFlagged) {
  Model model = model_with(2, true);
  // A reference into the stored scene, so each push_back changes the model that is measured below.
  auto& scene = model.store_mut().try_get_mut<LowPhyScene>()->colliders;
  // The local pose is not applied: a turned, moved capsule keeps its shape box.
  scene.push_back(collider(Shape::Capsule{1, 0.5f}, about(Eigen::Vector3f::UnitX(), 90), {5, 5, 5}));
  scene.push_back(collider(Shape::InfinitePlane{}, about(Eigen::Vector3f::UnitY(), 30)));
  scene.push_back(collider(Shape::ConvexHull{1}, Eigen::Quaternionf::Identity(), {1, 0, 0}));

  const auto bounds = local_bounds_of_colliders(model);

  // The plane keeps its place in the result, so entries still line up with the scene's colliders.
  ASSERT_EQ(bounds.size(), 3u);
  EXPECT_EQ(bounds[0].index, 0u);
  EXPECT_FALSE(bounds[0].infinite);
  expect_box(bounds[0].bound, {-0.5f, -0.5f, -1.5f}, {0.5f, 0.5f, 1.5f});
  EXPECT_TRUE(bounds[1].infinite);
  // The plane's box is all zero and means nothing by itself; callers must look at the infinite
  // flag first.
  expect_box(bounds[1].bound, Eigen::Vector3f::Zero(), Eigen::Vector3f::Zero());
  EXPECT_EQ(bounds[2].index, 2u);
  // The collider's shift of (1, 0, 0) is left out; with it the box would run from (2, 1, 1) to (4,
  // 3, 3).
  expect_box(bounds[2].bound, {1, 1, 1}, {3, 3, 3});
}

TEST(LocalBoundsOfColliders, CapsuleAlongTheXAxisSelector) {
  Model model = model_with(0, false);
  model.store_mut().try_get_mut<LowPhyScene>()->colliders.push_back(collider(Shape::Capsule{1, 0.5f}));
  // Axis 0 puts the long reach of 1 + 0.5 on x, leaving the radius 0.5 on y and z.
  expect_box(local_bounds_of_colliders(model)[0].bound, {-1.5f, -0.5f, -0.5f}, {1.5f, 0.5f, 0.5f});
}

// The fault raised for one collider ends the whole call instead of skipping that entry.
TEST(LocalBoundsOfColliders, MissingIndexFaultsWithItsMessage) {
  Model model = model_with(2, false);
  model.store_mut().try_get_mut<LowPhyScene>()->colliders.push_back(collider(Shape::Sdf{0}));
  EXPECT_EQ(fault_message([&] { (void)local_bounds_of_colliders(model); }),
            "missing runtime SDF octree index for SDF shape 0");
}

}  // namespace
