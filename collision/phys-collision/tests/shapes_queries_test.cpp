/*
 * Checks the free functions that answer volume, signed distance, containment, bounds and ray
 * queries for a Shape. Primitives are answered from their own dimensions, so they are tested with
 * an empty container against closed-form values or a brute-force search. Hulls and height fields
 * carry only ids, so their test fills a container first and the query finds the geometry through
 * it. A lookup that fails there ends in a Fault with a message specific to the failure.
 */
#include "phys_collision/shapes/shape_queries.hpp"

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "hull_fixtures.hpp"
#include "phys_collision/height_field/shape.hpp"
#include "phys_collision/shapes/convex_hull.hpp"
#include "tarven_utils/fault.hpp"

namespace phys_collision::shapes::shape {
namespace shapes_queries_test {
namespace {

using Eigen::Vector3f;
// Reference values are formed in double, so their own rounding stays far below the float error
// being measured.
constexpr double PI = std::numbers::pi;

TEST(ShapeQueries, PrimitiveVolumesMatchClosedForms) {
  const container::ShapeContainer none;
  struct Case {
    const char* name;
    Shape shape;
    double volume;
  };
  // Dimensions are half sizes: the cuboid gives 8 · 1 · 2 · 3 = 48, and a half height of 1.5 makes
  // a core 3 long. The capsule adds one full sphere for its two end caps, so with zero half height
  // only the sphere remains.
  const Case cases[] = {
      {"cuboid", Cuboid{{1, 2, 3}}, 48.0},
      {"sphere", Sphere{2}, 4.0 / 3.0 * PI * 8.0},
      {"capsule", Capsule{1.5f, 0.5f}, PI * 0.25 * 3.0 + 4.0 / 3.0 * PI * 0.125},
      {"capsule of zero half height", Capsule{0, 1}, 4.0 / 3.0 * PI},
      {"cylinder", Cylinder{2, 0.5f}, PI * 0.25 * 4.0},
      {"ellipsoid", Ellipsoid{{1, 2, 3}}, 4.0 / 3.0 * PI * 6.0},
  };
  for (const Case& c : cases) {
    // The tolerance is relative because the volumes differ widely in size; for the cuboid it
    // allows 4.8e-5.
    EXPECT_NEAR(compute_volume(c.shape, none), c.volume, 1e-6 * c.volume) << c.name;
  }
  // Kept out of the table because infinity minus infinity is NaN, which would fail a tolerance
  // check.
  EXPECT_EQ(compute_volume(InfinitePlane{}, none), std::numeric_limits<float>::infinity());
}

TEST(ShapeQueries, PrimitiveSignedDistancesMatchClosedForms) {
  const container::ShapeContainer none;
  struct Case {
    const char* name;
    Shape shape;
    Vector3f point;
    float distance;
  };
  // Distances are negative inside. For the cuboid corner, (4, 5, 1) − (1, 1, 1) = (3, 4, 0), so 5.
  // Past the cylinder's rim the radial gap is 3.5 − 0.5 = 3 and the axial gap 5 − 1 = 4, again 5.
  // Inside, the nearest surface decides: the cap at 0.2 beats the side at 2, and an ellipsoid's
  // centre is its shortest semi-axis deep.
  const Case cases[] = {
      {"sphere outside", Sphere{1}, {3, 4, 0}, 4.0f},
      {"sphere centre", Sphere{1}, {0, 0, 0}, -1.0f},
      {"cuboid face", Cuboid{{1, 2, 3}}, {3, 0, 0}, 2.0f},
      {"cuboid corner", Cuboid{{1, 1, 1}}, {4, 5, 1}, 5.0f},
      {"cuboid inside nearest face", Cuboid{{1, 2, 3}}, {0.5f, 0, 0}, -0.5f},
      {"capsule side", Capsule{1, 0.5f}, {2, 0.7f, 0}, 1.5f},
      {"capsule beyond the end", Capsule{1, 0.5f}, {0, 4, 0}, 2.5f},
      {"capsule core", Capsule{1, 0.5f}, {0, -0.9f, 0}, -0.5f},
      {"cylinder side", Cylinder{1, 0.5f}, {0, 0.2f, 2}, 1.5f},
      {"cylinder above cap", Cylinder{1, 0.5f}, {0.1f, 3, 0}, 2.0f},
      {"cylinder past the rim", Cylinder{1, 0.5f}, {3.5f, 5, 0}, 5.0f},
      {"cylinder inside nearer the cap", Cylinder{1, 2}, {0, 0.8f, 0}, -0.2f},
      {"plane above", InfinitePlane{}, {5, 2, -3}, 2.0f},
      {"plane below", InfinitePlane{}, {0, -1.5f, 0}, -1.5f},
      {"ellipsoid along the long axis", Ellipsoid{{2, 1, 1}}, {5, 0, 0}, 3.0f},
      {"ellipsoid along a short axis", Ellipsoid{{2, 1, 1}}, {0, -3, 0}, 2.0f},
      {"ellipsoid centre", Ellipsoid{{2, 1, 3}}, {0, 0, 0}, -1.0f},
      {"ellipsoid inside near the tip", Ellipsoid{{2, 1, 1}}, {1.8f, 0, 0}, -0.2f},
      {"round ellipsoid", Ellipsoid{{1, 1, 1}}, {1, 1, 1}, std::sqrt(3.0f) - 1.0f},
  };
  for (const Case& c : cases) {
    const auto d = signed_distance_to_point(c.shape, none, c.point);
    // Must come before the dereference below; it ends the test at the first case without a value.
    ASSERT_TRUE(d.has_value()) << c.name;
    EXPECT_NEAR(*d, c.distance, 2e-6f) << c.name;
  }
}

TEST(ShapeQueries, OffAxisEllipsoidDistanceIsTheNearestSurfacePoint) {
  const container::ShapeContainer none;
  const Vector3f semi(3, 2, 1);
  // The point lies outside, since 2.5²/9 + 2²/4 + 0.5²/1 ≈ 1.94 exceeds 1, and no coordinate is
  // zero, so no axis or symmetry plane shortcut applies.
  const Vector3f point(2.5f, 2.0f, -0.5f);
  const float d = *signed_distance_to_point(Ellipsoid{semi}, none, point);
  // Brute force over the surface: the distance is the minimum, and no point is closer.
  float best = std::numeric_limits<float>::max();
  for (int i = 0; i <= 400; ++i) {
    for (int j = 0; j <= 800; ++j) {
      const double theta = PI * i / 400.0, phi = 2.0 * PI * j / 800.0;
      // Scaling a unit-sphere direction by the semi-axes lands on the ellipsoid, so every sample
      // is a surface point.
      const Vector3f s(semi.x() * std::sin(theta) * std::cos(phi), semi.y() * std::sin(theta) * std::sin(phi),
                       semi.z() * std::cos(theta));
      best = std::min(best, (s - point).norm());
    }
  }
  EXPECT_GT(d, 0.0f);
  // A sampled minimum can only overestimate the true distance, so d may exceed it by rounding
  // alone. The next check is looser because neighbouring samples lie up to about 0.024 apart.
  EXPECT_LE(d, best + 1e-5f);
  EXPECT_NEAR(d, best, 1e-3f);
}

TEST(ShapeQueries, ContainmentFromTheSignedDistance) {
  const container::ShapeContainer none;
  EXPECT_EQ(contains_point_with_threshold(Sphere{1}, none, {0, 0, 0}, 0.01f), PointContainment::Inside);
  // The signed distance is about 0.005, inside the 0.01 band; at 1.02 it is 0.02 and the point
  // counts as outside.
  EXPECT_EQ(contains_point_with_threshold(Sphere{1}, none, {0, 1.005f, 0}, 0.01f), PointContainment::OnBoundary);
  EXPECT_EQ(contains_point_with_threshold(Sphere{1}, none, {0, 1.02f, 0}, 0.01f), PointContainment::Outside);
  EXPECT_EQ(contains_point_with_threshold(InfinitePlane{}, none, {0, -0.5f, 0}, 0.01f), PointContainment::Inside);
  // The band also reaches inwards: the distance here is about −0.005, yet the answer is the
  // boundary, not the inside.
  EXPECT_EQ(contains_point_with_threshold(Cuboid{{1, 1, 1}}, none, {0.995f, 0, 0}, 0.01f),
            PointContainment::OnBoundary);
}

TEST(ShapeQueries, PrimitiveBounds) {
  const container::ShapeContainer none;
  struct Case {
    Shape shape;
    Vector3f max;
  };
  // The capsule's caps add its radius to the half height, 1 + 0.5 = 1.5 along y, while the
  // cylinder stops at 1. Primitive bounds match exactly, without the 0.01 that hull bounds add.
  const Case cases[] = {
      {Cuboid{{1, 2, 3}}, {1, 2, 3}},       {Sphere{2}, {2, 2, 2}},           {Capsule{1, 0.5f}, {0.5f, 1.5f, 0.5f}},
      {Cylinder{1, 0.5f}, {0.5f, 1, 0.5f}}, {Ellipsoid{{1, 2, 3}}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    const auto box = compute_aabb(c.shape, none);
    EXPECT_EQ(box.max, c.max);
    EXPECT_EQ(box.min, -c.max);
  }
  const auto plane = compute_aabb(InfinitePlane{}, none);
  EXPECT_EQ(plane.max.y(), 0.0f);
  // The half space below y = 0 is bounded by the lowest finite float, not by negative infinity.
  EXPECT_EQ(plane.min.y(), std::numeric_limits<float>::lowest());
}

TEST(ShapeQueries, ComplexKindsAskTheirSet) {
  container::ShapeContainer shapes;
  const test::Mesh cube = test::unit_cube();
  const ShapeId hull = shapes.set_mut<convex_hull::ConvexHull>().insert(
      convex_hull::build_hull_from_convex_mesh(cube.vertices, cube.indices)->first);
  // Four zero samples form a 2 × 2 grid, which is a single flat cell at height 0.
  const std::vector<float> heights(4, 0.0f);
  using height_field::shape::HeightField;
  const ShapeId terrain = shapes.set_mut<HeightField>().insert(*HeightField::new_basic(2, 2, heights, 1, 1));

  const Shape hull_shape = ConvexHull{hull};
  EXPECT_NEAR(compute_volume(hull_shape, shapes), 1.0f, 1e-6f);
  EXPECT_EQ(compute_aabb(hull_shape, shapes).max, Vector3f::Constant(0.5f + 0.01f));
  EXPECT_EQ(contains_point_with_threshold(hull_shape, shapes, {0, 0, 0}, 0.01f), PointContainment::Inside);
  EXPECT_FALSE(signed_distance_to_point(hull_shape, shapes, {0, 0, 0}).has_value());
  EXPECT_NEAR(raycast(hull_shape, shapes, {{0, 5, 0}, {0, -1, 0}}, true, 10)->distance, 4.5f, 1e-6f);

  // A height field shape names its set by key as well as its id, whereas a hull shape holds just
  // the id.
  const Shape field_shape = shape::HeightField{container::HEIGHT_FIELD_SET_KEY, terrain};
  EXPECT_EQ(compute_volume(field_shape, shapes), 0.0f);
  EXPECT_FALSE(contains_point_with_threshold(field_shape, shapes, {0, 0, 0}, 0.01f).has_value());
  // Starting one unit above the flat surface and pointing straight down gives a distance of
  // exactly 1.
  const auto hit = raycast(field_shape, shapes, {{0, 1, 0}, {0, -1, 0}}, true, 10);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->distance, 1.0f);

  // Volume serves as the probe because it has to resolve the id for each of the shapes passed
  // below.
  const auto expect_fault = [&](const Shape& shape, const char* message) {
    try {
      compute_volume(shape, shapes);
      ADD_FAILURE() << message;
    } catch (const tarven_utils::Fault& fault) {
      EXPECT_EQ(fault.message(), message);
    }
  };
  // Three lookups fail at different stages: no set under the given key, no SDF set in the
  // container, and a hull whose slot is occupied but by another generation.
  expect_fault(shape::HeightField{0x1234, terrain}, "plugin not found");
  expect_fault(Sdf{0x1'0000'0000u}, "shape set not found");
  expect_fault(ConvexHull{0x2'0000'0000u}, "invalid shape id");
}

TEST(ShapeQueries, PrimitiveRaycastDispatch) {
  const container::ShapeContainer none;
  // The ray starts at the sphere's centre. With the flag false this is a hit at distance 0 whose
  // normal is the reversed ray direction; with it true, the same ray gives no hit.
  const auto hit = raycast(Sphere{1}, none, {{0, 0, 0}, {1, 0, 0}}, false, 10);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->distance, 0.0f);
  EXPECT_EQ(hit->normal, Vector3f(-1, 0, 0));
  EXPECT_FALSE(raycast(Sphere{1}, none, {{0, 0, 0}, {1, 0, 0}}, true, 10).has_value());
}

}  // namespace
}  // namespace shapes_queries_test
}  // namespace phys_collision::shapes::shape
