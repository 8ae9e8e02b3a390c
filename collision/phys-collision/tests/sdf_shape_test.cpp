/*
 * Checks the sampled SDF shape against answers worked out by hand: volume, bounds, solid box,
 * distance, containment and ray casts. Most tests share one fixture, a half space whose linear
 * distance trilinear interpolation reproduces, with one octant left without samples to exercise
 * the gaps in a tree. The ray steps are tested whole and also separately, as the bisection of a
 * bracket followed by the finishing of a hit. The last test repeats some of the queries through a
 * shape container, where the shape is reached by its id.
 */
#include "phys_collision/shapes/sdf/sdf_shape.hpp"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "phys_collision/shapes/shape_queries.hpp"
#include "ray_cases.hpp"

namespace phys_collision::shapes::sdf {
namespace sdf_shape_test {
namespace {

using Eigen::Vector3f;
using raycast::Ray;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

/// The half space x ≥ 0.5 over the box [−1, 1]³ (distance 0.5 − x, exact under trilinear
/// interpolation), in a tree of depth 1 whose cell (1, 1, 1) holds no samples.
SdfShape half_space() {
  const Aabb3 bounds{Vector3f::Constant(-1), Vector3f::Constant(1)};
  std::vector<SdfLeaf> leaves;
  // Stops before code 7, the octant with x, y and z in [0, 1], which therefore gets no leaf.
  for (std::uint64_t o = 0; o < 7; ++o) {
    SdfLeaf leaf{{}, o, 1};
    // Bit 4 of the code selects the upper half in x, just as bit 4 of k selects the upper corner
    // in x below. Cells are 1 wide, so the lower ones get 1.5 and 0.5 at their corners, the upper
    // ones 0.5 and −0.5.
    const float x0 = (o & 4) != 0 ? 0.0f : -1.0f;
    for (int k = 0; k < 8; ++k) leaf.corners[k] = 0.5f - (x0 + ((k & 4) != 0 ? 1.0f : 0.0f));
    leaves.push_back(leaf);
  }
  return SdfShape(*SdfOctreeField::from_leaves(bounds, 1, leaves));
}

TEST(SdfShape, VolumeBoundsAndExpansion) {
  // At depth 0 a single leaf covers the whole box. Its zero samples do not matter to the results
  // below, which follow from the bounds: 4 · 1 · 2 = 8 for the volume.
  const SdfShape shape(*SdfOctreeField::from_leaves({{-1, 0, 2}, {3, 1, 4}}, 0, {SdfLeaf{{}, 0, 0}}));
  EXPECT_EQ(shape.compute_volume(), 8.0f);
  EXPECT_EQ(shape.compute_aabb(), (Aabb3{{-1, 0, 2}, {3, 1, 4}}));
  // The corner of the box farthest from the origin is (3, 1, 4), at √26. The origin lies outside
  // this box, and the radius is still measured from it.
  const float r = std::sqrt(9.0f + 1.0f + 16.0f);
  EXPECT_EQ(shape.max_radius_and_max_angular_expansion(), std::pair(r, r));
}

TEST(SdfShape, TheSolidBoxHoldsTheCellsThatReachTheSolid) {
  // The half space x ≥ 0.5: the three cells over x ∈ [0, 1] have corners at −0.5, the
  // cells over x ∈ [−1, 0] are positive everywhere; (1, 1, 1) holds no samples.
  EXPECT_EQ(half_space().solid_bound(), (Aabb3{{0, -1, -1}, {1, 1, 1}}));
  // A corner at exactly 0 touches the solid.
  SdfLeaf touching{{1, 1, 1, 1, 1, 1, 1, 0}, 7, 1};
  // Code 7 at depth 1 is the cell [0, 1]³, the only one with samples in the two trees below.
  const Aabb3 bounds{Vector3f::Constant(-1), Vector3f::Constant(1)};
  EXPECT_EQ(SdfShape(*SdfOctreeField::from_leaves(bounds, 1, {touching})).solid_bound(),
            (Aabb3{Vector3f::Zero(), Vector3f::Ones()}));
  // No corner ≤ 0 anywhere: the field's bounds.
  SdfLeaf outside{{1, 1, 1, 1, 1, 1, 1, 1}, 7, 1};
  // An empty solid thus falls back to a box that is too large, not to an empty or inverted one.
  EXPECT_EQ(solid_bound(*SdfOctreeField::from_leaves(bounds, 1, {outside})), bounds);
}

TEST(SdfShape, DistanceAndContainment) {
  const SdfShape shape = half_space();
  struct Case {
    std::string name;
    Vector3f point;
    float distance;
    float threshold;
    PointContainment containment;
  };
  // With distance 0.5 − x, x = 0.75 gives −0.25. The point (1, 3, −3) exceeds the box by 0, 2 and
  // 2, hence √8. Where the field gives no value, the distance is 0, so even a threshold of 0
  // reports the boundary.
  const Case cases[] = {
      {"inside", {0.75f, -0.5f, 0}, -0.25f, 0.1f, PointContainment::Inside},
      {"outside", {-0.5f, 0.2f, -0.9f}, 1.0f, 0.1f, PointContainment::Outside},
      {"|d| exactly the threshold", {0.25f, -0.2f, 0}, 0.25f, 0.25f, PointContainment::OnBoundary},
      {"beyond the bounds: distance to the box", {1, 3, -3}, std::sqrt(8.0f), 0.1f, PointContainment::Outside},
      {"in the cell without samples", {0.5f, 0.5f, 0.5f}, 0.0f, 0.0f, PointContainment::OnBoundary},
      {"NaN point", {kNaN, 0, 0}, 0.0f, 0.0f, PointContainment::OnBoundary},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(shape.signed_distance_to_point(c.point), c.distance, 1e-6f);
    EXPECT_EQ(shape.contains_point_with_threshold(c.point, c.threshold), c.containment);
  }
}

TEST(SdfShape, Raycasts) {
  // From x = −3 the surface at x = 0.5 is 3.5 away, so a limit of 3 ends short of it. The flag
  // decides what a start inside the solid yields: false gives a hit at distance 0 with the normal
  // against the ray, true ignores it, and this ray along z then meets no surface. In the last case
  // the sign change would fall in the octant without samples, so there is no hit.
  ray_cases::check_rays(half_space(), {
      {"from outside the bounds", {{-3, 0.2f, -0.3f}, {1, 0, 0}}, true, 100, 3.5f, {-1, 0, 0}},
      {"from inside the bounds", {{-0.5f, -0.5f, 0}, {1, 0, 0}}, true, 100, 1.0f, {-1, 0, 0}},
      {"too short", {{-3, 0.2f, -0.3f}, {1, 0, 0}}, true, 3.0f, std::nullopt, {}},
      {"missing the bounds", {{-3, 2, 0}, {1, 0, 0}}, false, 100, std::nullopt, {}},
      {"pointing away", {{-0.5f, 0, 0}, {-1, 0, 0}}, false, 100, std::nullopt, {}},
      {"starting inside, kept", {{0.8f, -0.5f, 0}, {0, 0, 1}}, false, 100, 0.0f, {0, 0, -1}},
      {"starting inside, discarded", {{0.8f, -0.5f, 0}, {0, 0, 1}}, true, 100, std::nullopt, {}},
      {"into the cell without samples", {{-3, 0.5f, 0.5f}, {1, 0, 0}}, true, 100, std::nullopt, {}},
  }, {.distance = 2e-4f, .normal = 1e-5f});
}

TEST(SdfShape, BisectionNarrowsASignChange) {
  const SdfShape shape = half_space();
  // Keeping y and z at −0.5 leads the ray through sampled cells only.
  const Ray ray{{-1, -0.5f, -0.5f}, {1, 0, 0}};
  // Distance along the ray: 1.5 − t, zero at t = 1.5.
  const auto found = bisect_bracket(shape.field(), ray, 1.0f, 0.5f, 1.9f, -0.4f);
  // The bracket passed in runs from t = 1 with distance 0.5 to t = 1.9 with distance −0.4; the
  // result pairs the narrowed t with the distance there.
  ASSERT_TRUE(found.has_value());
  EXPECT_NEAR(found->first, 1.5f, 1e-4f);
  EXPECT_NEAR(found->second, 0.0f, 1e-4f);
  const auto hit = finish_raycast(shape.field(), ray, found->first);
  ASSERT_TRUE(hit.has_value());
  EXPECT_TRUE(hit->normal.isApprox(Vector3f(-1, 0, 0)));
  // The point at t = 0 is x = 3, outside the bounds, so there is no field to take a normal from.
  EXPECT_FALSE(finish_raycast(shape.field(), Ray{{3, 0, 0}, {1, 0, 0}}, 0.0f).has_value());
}

// The shape answers the generic shape queries through the SDF set of a container.
TEST(SdfShape, AnswersThroughItsShapeSet) {
  container::ShapeContainer shapes;
  // The shape value below carries just this id, so the queries need the container to find the
  // field.
  const ShapeId id = shapes.set_mut<SdfShape>().insert(half_space());
  const shape::Shape sdf = shape::Sdf{id};
  EXPECT_EQ(shape::compute_volume(sdf, shapes), 8.0f);
  EXPECT_EQ(shape::compute_aabb(sdf, shapes), (Aabb3{Vector3f::Constant(-1), Vector3f::Constant(1)}));
  // Exact equality holds because the coordinates and samples involved are binary fractions, which
  // interpolate without rounding.
  EXPECT_EQ(shape::signed_distance_to_point(sdf, shapes, {0.75f, -0.5f, 0}), -0.25f);
  EXPECT_EQ(shape::contains_point_with_threshold(sdf, shapes, {0.75f, -0.5f, 0}, 0.1f), PointContainment::Inside);
  const auto hit = shape::raycast(sdf, shapes, {{-3, 0.2f, -0.3f}, {1, 0, 0}}, true, 100);
  ASSERT_TRUE(hit.has_value());
  EXPECT_NEAR(hit->distance, 3.5f, 2e-4f);
}

}  // namespace
}  // namespace sdf_shape_test
}  // namespace phys_collision::shapes::sdf
