/*
 * Casts rays at six kinds of primitive shape and checks whether each hits, how far along the ray,
 * and with which normal. Every row of one table becomes its own test, and a single test body
 * serves them all by visiting the row's variant, which selects the `raycast` overload for the
 * shape held. No pose is passed, so rays, distances and normals are all in the shape's own frame.
 */
#include "phys_collision/raycast/primitive_raycast.hpp"

#include <optional>
#include <variant>

#include <gtest/gtest.h>

namespace phys_collision::raycast {
namespace {

using Eigen::Vector3f;
namespace sh = shapes::shape;

using Primitive = std::variant<sh::InfinitePlane, sh::Cuboid, sh::Sphere, sh::Capsule, sh::Cylinder, sh::Ellipsoid>;

struct Case {
  const char* name;
  Primitive shape;
  Ray ray;
  // A hit farther than this is expected to be dropped, not clamped: the unit sphere 4 away gives
  // none at 3.9.
  float max_distance;
  // When false, a start inside a closed shape hits at distance 0 with the normal opposite to the
  // ray's direction; when true it gives no hit. For the plane it decides whether a ray coming from
  // below hits at all.
  bool ignore_inside;
  // Empty means that no hit is expected, and the normal is then not looked at.
  std::optional<float> distance;
  // A row that expects a hit must set this, because a relative comparison with the zero default
  // cannot match a unit normal.
  Vector3f normal = Vector3f::Zero();
};

// Expected values follow from the geometry. For "capsule cap from the side" the cap is centred at
// y = 1 with radius 0.5, so at y = 1.3 the surface lies at x = −√(0.25 − 0.09) = −0.4: distance 5
// − 0.4 = 4.6, normal (−0.4, 0.3) / 0.5 = (−0.8, 0.6). In the cuboid tie the x and y faces are
// both reached at 1 / 0.7071 = 1.4142, and the x normal is the one expected.
const Case CASES[] = {
    // Sphere.
    {"sphere from -x", sh::Sphere{1}, {{-5, 0, 0}, {1, 0, 0}}, 100, true, 4.0f, {-1, 0, 0}},
    {"sphere beyond max distance", sh::Sphere{1}, {{-5, 0, 0}, {1, 0, 0}}, 3.9f, true, std::nullopt},
    {"sphere moving away", sh::Sphere{1}, {{-5, 0, 0}, {-1, 0, 0}}, 100, false, std::nullopt},
    {"sphere missed", sh::Sphere{1}, {{-5, 1.5f, 0}, {1, 0, 0}}, 100, false, std::nullopt},
    {"sphere from the centre", sh::Sphere{1}, {{0, 0, 0}, {0, 1, 0}}, 100, false, 0.0f, {0, -1, 0}},
    {"sphere from the centre, ignored", sh::Sphere{1}, {{0, 0, 0}, {0, 1, 0}}, 100, true, std::nullopt},
    {"sphere far away", sh::Sphere{2}, {{0, 0, -1e5f}, {0, 0, 1}}, 1e6f, true, 1e5f - 2.0f, {0, 0, -1}},
    // Cuboid.
    {"cuboid from -x", sh::Cuboid{{0.5f, 0.5f, 0.5f}}, {{-5, 0.2f, 0}, {1, 0, 0}}, 100, true, 4.5f, {-1, 0, 0}},
    {"cuboid from +y", sh::Cuboid{{1, 2, 3}}, {{0.3f, 7, 0}, {0, -1, 0}}, 100, true, 5.0f, {0, 1, 0}},
    {"cuboid tie goes to x", sh::Cuboid{{1, 1, 1}}, {{-2, -2, 0}, {0.70710677f, 0.70710677f, 0}}, 100, true,
     1.4142135f, {-1, 0, 0}},
    {"cuboid from the centre", sh::Cuboid{{1, 1, 1}}, {{0, 0, 0}, {0, 0, 1}}, 100, false, 0.0f, {0, 0, -1}},
    {"cuboid from the centre, ignored", sh::Cuboid{{1, 1, 1}}, {{0, 0, 0}, {0, 0, 1}}, 100, true, std::nullopt},
    {"cuboid missed", sh::Cuboid{{1, 1, 1}}, {{-5, 1.5f, 0}, {1, 0, 0}}, 100, false, std::nullopt},
    {"cuboid before max distance", sh::Cuboid{{1, 1, 1}}, {{-5, 0, 0}, {1, 0, 0}}, 3.5f, false, std::nullopt},
    // Infinite plane.
    {"plane from above", sh::InfinitePlane{}, {{0, 2, 0}, {0, -1, 0}}, 100, false, 2.0f, {0, 1, 0}},
    {"plane from below", sh::InfinitePlane{}, {{0, -2, 0}, {0, 1, 0}}, 100, false, 2.0f, {0, -1, 0}},
    {"plane from below, ignored", sh::InfinitePlane{}, {{0, -2, 0}, {0, 1, 0}}, 100, true, std::nullopt},
    {"ray in the plane", sh::InfinitePlane{}, {{3, 1e-8f, 0}, {1, 0, 0}}, 100, false, 0.0f, {0, 1, 0}},
    {"parallel above", sh::InfinitePlane{}, {{0, 1, 0}, {1, 0, 0}}, 100, false, std::nullopt},
    {"plane beyond max distance", sh::InfinitePlane{}, {{0, 2, 0}, {0, -1, 0}}, 1.5f, false, std::nullopt},
    // Capsule.
    {"capsule top cap", sh::Capsule{1, 0.5f}, {{0, 5, 0}, {0, -1, 0}}, 100, true, 3.5f, {0, 1, 0}},
    {"capsule bottom cap", sh::Capsule{1, 0.5f}, {{0, -5, 0}, {0, 1, 0}}, 100, true, 3.5f, {0, -1, 0}},
    {"capsule side", sh::Capsule{1, 0.5f}, {{-5, 0.3f, 0}, {1, 0, 0}}, 100, true, 4.5f, {-1, 0, 0}},
    {"capsule cap from the side", sh::Capsule{1, 0.5f}, {{-5, 1.3f, 0}, {1, 0, 0}}, 100, true, 4.6f, {-0.8f, 0.6f, 0}},
    {"capsule from inside along the axis", sh::Capsule{1, 0.5f}, {{0, 0, 0}, {0, 1, 0}}, 100, false, 0.0f, {0, -1, 0}},
    {"capsule from inside, ignored", sh::Capsule{1, 0.5f}, {{0.1f, 0, 0}, {1, 0, 0}}, 100, true, std::nullopt},
    // Cylinder.
    {"cylinder top cap", sh::Cylinder{1, 0.5f}, {{0, 5, 0}, {0, -1, 0}}, 100, true, 4.0f, {0, 1, 0}},
    {"cylinder side", sh::Cylinder{1, 0.5f}, {{0, 0.9f, -5}, {0, 0, 1}}, 100, true, 4.5f, {0, 0, -1}},
    {"cylinder misses over the rim", sh::Cylinder{1, 0.5f}, {{-5, 1.1f, 0}, {1, 0, 0}}, 100, true, std::nullopt},
    {"cylinder from inside", sh::Cylinder{1, 0.5f}, {{0, 0, 0}, {0, 1, 0}}, 100, false, 0.0f, {0, -1, 0}},
    {"cylinder from inside, ignored", sh::Cylinder{1, 0.5f}, {{0, 0, 0}, {0, 1, 0}}, 100, true, std::nullopt},
    // Ellipsoid.
    {"ellipsoid from -x", sh::Ellipsoid{{2, 1, 1}}, {{-5, 0, 0}, {1, 0, 0}}, 100, true, 3.0f, {-1, 0, 0}},
    {"ellipsoid from +y", sh::Ellipsoid{{2, 1, 1}}, {{0, 5, 0}, {0, -1, 0}}, 100, true, 4.0f, {0, 1, 0}},
    {"ellipsoid beyond max distance", sh::Ellipsoid{{2, 1, 1}}, {{-5, 0, 0}, {1, 0, 0}}, 2.9f, true, std::nullopt},
    {"ellipsoid behind", sh::Ellipsoid{{2, 1, 1}}, {{-5, 0, 0}, {-1, 0, 0}}, 100, false, std::nullopt},
    {"ellipsoid from inside", sh::Ellipsoid{{2, 1, 1}}, {{0, 0, 0}, {1, 0, 0}}, 100, false, 0.0f, {-1, 0, 0}},
    {"ellipsoid from inside, ignored", sh::Ellipsoid{{2, 1, 1}}, {{0, 0, 0}, {1, 0, 0}}, 100, true, std::nullopt},
};

class PrimitiveRaycast : public ::testing::TestWithParam<Case> {};

TEST_P(PrimitiveRaycast, HitDistanceAndNormal) {
  const Case& c = GetParam();
  // The generic lambda is instantiated for every alternative, so a shape added to the variant
  // needs a `raycast` overload taking these same arguments.
  const auto hit = std::visit([&](const auto& s) { return raycast(s, c.ray, c.max_distance, c.ignore_inside); }, c.shape);
  // Stops the test on a mismatch, so that the expected distance is dereferenced below only when it
  // is present.
  ASSERT_EQ(hit.has_value(), c.distance.has_value()) << c.name;
  if (!hit) return;
  // The tolerance grows with the distance, as float spacing does: 2e-6 at 0, 1e-5 at 4, and about
  // 0.2 for the sphere 1e5 away.
  EXPECT_NEAR(hit->distance, *c.distance, 2e-6f * (1.0f + *c.distance)) << c.name;
  EXPECT_TRUE(hit->normal.isApprox(c.normal, 1e-5f)) << c.name << ": " << hit->normal.transpose();
}

// Tests made this way are numbered by row, which is why the assertions print the case's name.
INSTANTIATE_TEST_SUITE_P(Shapes, PrimitiveRaycast, ::testing::ValuesIn(CASES));

}  // namespace
}  // namespace phys_collision::raycast
