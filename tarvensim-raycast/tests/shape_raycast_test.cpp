// A ray against one placed collider shape, in world coordinates.

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "phys_collision/height_field/shape.hpp"
#include "phys_collision/shapes/convex_hull_polygons.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_raycast/shape_raycast/shape_raycast_ext.hpp"

namespace {

using Eigen::Quaternionf;
using Eigen::Vector3f;
using tarvensim_broadphase::interface::Pose;
using tarvensim_collision::low::model::ComplexLowCollisionShapes;
using tarvensim_core::model::collider::Shape;
using tarvensim_raycast::shape_raycast::Ray;
using tarvensim_raycast::shape_raycast::ray_cast;
using tarvensim_raycast::shape_raycast::ray_cast_vec;

// The axis may have any non-zero length, as it is normalised here. Turns are right-handed: 90
// degrees about z takes x to y, and 90 degrees about x takes z to -y.
Quaternionf turn(float degrees, const Vector3f& axis) {
  return Quaternionf(Eigen::AngleAxisf(degrees * std::numbers::pi_v<float> / 180.0f, axis.normalized()));
}

/// A unit cube (half extent 0.5) as a convex hull.
phys_collision::shapes::convex_hull::ConvexHull unit_cube_hull() {
  // Vertices 0 to 3 go round the bottom at z = -0.5, and 4 to 7 lie directly above them in the
  // same order.
  const std::vector<Vector3f> v = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f},
                                   {-0.5f, 0.5f, -0.5f},  {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f},
                                   {0.5f, 0.5f, 0.5f},    {-0.5f, 0.5f, 0.5f}};
  // Offsets into the index list at which each face begins; the last face runs from 20 to the end
  // of the 24 indices.
  const std::vector<std::uint32_t> starts = {0, 4, 8, 12, 16, 20};
  // Each face winds counter-clockwise seen from outside. For 0, 3, 2 the edges +y and +x have the
  // cross product -z, which points out of the bottom.
  const std::vector<std::uint32_t> faces = {0, 3, 2, 1, 4, 5, 6, 7, 0, 1, 5, 4, 3, 7, 6, 2, 0, 4, 7, 3, 1, 2, 6, 5};
  auto built = phys_collision::shapes::convex_hull::build_hull_from_convex_polygons(v, starts, faces);
  if (!built) ADD_FAILURE() << "cube hull";
  return std::move(built->first);
}

/// Hull 0 is the unit cube, hull 1 a stale id of the same set; height field 0 is
/// a flat 2 × 2 field at height 0.5, height field 1 names a set that is missing.
ComplexLowCollisionShapes complex_shapes() {
  ComplexLowCollisionShapes complex;
  namespace hf = phys_collision::height_field::shape;
  using phys_collision::shapes::convex_hull::ConvexHull;
  const auto hull = complex.shape_sets.set_mut<ConvexHull>().insert(unit_cube_hull());
  // Flipping bit 32 keeps the low 32 bits equal to the live id, so a lookup that compared only
  // those would wrongly find the cube.
  complex.convex_hull_ids = {hull, hull ^ (std::uint64_t{1} << 32)};
  // One height for each of the 3 × 3 samples; three samples at spacing 1 span two cells per side.
  const std::vector<float> heights(9, 0.5f);
  auto field = hf::HeightField::new_basic(3, 3, heights, 1.0f, 1.0f);
  if (!field) ADD_FAILURE() << "flat height field";
  complex.hfield_ids[0] = complex.shape_sets.set_mut<hf::HeightField>().insert(std::move(*field));
  return complex;
}

struct Case {
  const char* name;
  Shape shape;
  Pose pose;
  // Index of the local axis (0 = x, 1 = y, 2 = z) along which capsules, cylinders and plane
  // normals lie before the pose turns them. Capsule{1, 0.5} met from z = 5 gives 5 - 1 - 0.5 = 3.5
  // with axis 2, but 5 - 0.5 = 4.5 with axis 1.
  std::uint64_t shape_axis;
  Ray ray;
  bool ignore_inside;
  float max_distance;
  // Empty when a miss is expected; the normal is then left at zero and not compared.
  std::optional<float> distance;
  Vector3f normal = Vector3f::Zero();
};

TEST(ShapeRaycast, PlacedShapesOfEveryKind) {
  const Vector3f x = Vector3f::UnitX(), y = Vector3f::UnitY(), z = Vector3f::UnitZ();
  const Quaternionf id = Quaternionf::Identity();
  // Expected distances follow from the placed extents. The cuboid's half extent 1 along y lies
  // along x after its turn, giving 5 - 1 = 4, and the ellipsoid's radius 2 lies along y, giving 5
  // - 2 = 3. The moved sphere is 4 away, so a reach of 3.9 misses it. Starting inside a solid is a
  // miss when ignore_inside is set, otherwise a hit at distance 0 with the normal against the ray;
  // a plane started on is hit at 0 even with the flag set.
  const Case cases[] = {
      {"sphere moved", Shape{Shape::Sphere{1}}, {id, {1, 2, 3}}, 2, {{1, 2, -2}, z}, true, 100, 4.0f, -z},
      {"sphere beyond reach", Shape{Shape::Sphere{1}}, {id, {1, 2, 3}}, 2, {{1, 2, -2}, z}, true, 3.9f, std::nullopt},
      {"sphere from its centre", Shape{Shape::Sphere{1}}, {id, {1, 2, 3}}, 2, {{1, 2, 3}, x}, false, 100, 0.0f, -x},
      {"sphere from its centre, ignored", Shape{Shape::Sphere{1}}, {id, {1, 2, 3}}, 2, {{1, 2, 3}, x}, true, 100,
       std::nullopt},
      {"cuboid turned about z", Shape{Shape::Cuboid{{0.5f, 1, 2}}}, {turn(90, z), {0, 0, 0}}, 2, {{-5, 0, 0}, x}, true,
       100, 4.0f, -x},
      {"capsule top cap, z axis", Shape{Shape::Capsule{1, 0.5f}}, {id, {0, 0, 0}}, 2, {{0, 0, 5}, -z}, true, 100, 3.5f,
       z},
      {"capsule side, y axis", Shape{Shape::Capsule{1, 0.5f}}, {id, {0, 0, 0}}, 1, {{0, 0, 5}, -z}, true, 100, 4.5f, z},
      {"capsule turned onto y in a z scene", Shape{Shape::Capsule{1, 0.5f}}, {turn(-90, x), {0, 0, 0}}, 2,
       {{0, 5, 0}, -y}, true, 100, 3.5f, y},
      {"cylinder cap, x axis", Shape{Shape::Cylinder{1, 0.5f}}, {id, {0, 0, 0}}, 0, {{5, 0, 0}, -x}, true, 100, 4.0f,
       x},
      {"cylinder side, x axis", Shape{Shape::Cylinder{1, 0.5f}}, {id, {0, 0, 0}}, 0, {{0.9f, 0, 5}, -z}, true, 100,
       4.5f, z},
      {"ellipsoid turned about z", Shape{Shape::Ellipsoid{{2, 1, 1}}}, {turn(90, z), {0, 0, 0}}, 2, {{0, -5, 0}, y},
       true, 100, 3.0f, -y},
      {"plane from above", Shape{Shape::InfinitePlane{}}, {id, {0, 0, 1}}, 2, {{0, 0, 3}, -z}, true, 100, 2.0f, z},
      {"plane from below, two-sided", Shape{Shape::InfinitePlane{}}, {id, {0, 0, 1}}, 2, {{0, 0, -1}, z}, true, 100,
       2.0f, -z},
      {"plane started on", Shape{Shape::InfinitePlane{}}, {id, {0, 0, 1}}, 2, {{4, 0, 1}, x}, true, 100, 0.0f, z},
      {"plane tilted onto -y", Shape{Shape::InfinitePlane{}}, {turn(90, x), {0, 0, 0}}, 2, {{0, -3, 0}, y}, true, 100,
       3.0f, -y},
      {"plane along y in a y scene", Shape{Shape::InfinitePlane{}}, {id, {0, 0, 0}}, 1, {{0, 3, 0}, -y}, true, 100,
       3.0f, y},
      {"hull moved", Shape{Shape::ConvexHull{0}}, {id, {0, 0, 1}}, 2, {{0.2f, 0.1f, 5}, -z}, true, 100, 3.5f, z},
      {"hull from inside", Shape{Shape::ConvexHull{0}}, {id, {0, 0, 1}}, 2, {{0, 0, 1}, x}, true, 100, std::nullopt},
      {"hull with a stale id", Shape{Shape::ConvexHull{1}}, {id, {0, 0, 1}}, 2, {{0, 0, 5}, -z}, true, 100,
       std::nullopt},
      {"height field in a z scene", Shape{Shape::HField{0}}, {id, {0, 0, 0}}, 2, {{0.1f, 0.2f, 3}, -z}, true, 100, 2.5f,
       z},
  };
  const ComplexLowCollisionShapes complex = complex_shapes();
  for (const Case& c : cases) {
    const auto hit = ray_cast(c.shape, &complex, c.pose, c.shape_axis, c.ray, c.ignore_inside, c.max_distance);
    // Fatal on purpose of the dereferences below: a mismatch ends the whole test, so later cases
    // do not run.
    ASSERT_EQ(hit.has_value(), c.distance.has_value()) << c.name;
    const auto by_vectors = ray_cast_vec(c.shape, &complex, c.pose, c.shape_axis, c.ray.origin, c.ray.direction,
                                         c.ignore_inside, c.max_distance);
    ASSERT_EQ(by_vectors.has_value(), hit.has_value()) << c.name;
    // Expected misses stop here, after both entry points have agreed on them.
    if (!hit) continue;
    // The tolerance grows with distance, from 1e-5 at 0 to 5e-5 at 4.
    EXPECT_NEAR(hit->distance, *c.distance, 1e-5f * (1.0f + *c.distance)) << c.name;
    EXPECT_TRUE(hit->normal.isApprox(c.normal, 1e-5f)) << c.name << ": " << hit->normal.transpose();
    // Exact equality: passing origin and direction separately must not change the result by even
    // one bit.
    EXPECT_EQ(by_vectors->distance, hit->distance) << c.name;
  }
}

TEST(ShapeRaycast, HullsWithoutTheirSetAreNeverHit) {
  ComplexLowCollisionShapes complex;
  // An id is listed but no hull set was ever inserted. For hulls this counts as a miss, unlike the
  // height field in the next test, which faults.
  complex.convex_hull_ids = {7};
  const Ray down{{0, 0, 5}, -Vector3f::UnitZ()};
  EXPECT_FALSE(ray_cast(Shape{Shape::ConvexHull{0}}, &complex, Pose{}, 2, down, true, 100));
}

TEST(ShapeRaycast, ComplexShapesNeedTheirSets) {
  ComplexLowCollisionShapes missing_plugin;
  // Listing an id gets the lookup past the id table, so that the absent height-field set is what
  // fails.
  missing_plugin.hfield_ids[0] = 5;
  struct Case {
    Shape shape;
    const ComplexLowCollisionShapes* complex;
    const char* message;
  };
  const Case cases[] = {
      {Shape{Shape::ConvexHull{0}}, nullptr, "ComplexCollisionShapes is never None"},
      {Shape{Shape::HField{0}}, nullptr, "ComplexCollisionShapes is never None"},
      {Shape{Shape::HField{0}}, &missing_plugin, "plugin not found"},
  };
  const Ray down{{0, 0, 5}, -Vector3f::UnitZ()};
  for (const Case& c : cases) {
    try {
      ray_cast(c.shape, c.complex, Pose{}, 2, down, true, 100);
      // Reached only when the cast returns without throwing; the message tells which fault was
      // expected.
      ADD_FAILURE() << c.message;
    } catch (const tarven_utils::Fault& fault) {
      EXPECT_STREQ(fault.what(), c.message);
    }
  }
}

}  // namespace
