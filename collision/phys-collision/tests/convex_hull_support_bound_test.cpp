// A hull's support bound from its supports along the cube's directions lies at or above
// the support (beyond rounding) and on it along those directions; a depth search handed
// the hulls stops the lanes it stops without them, and leaves every other lane's result as
// it was, bit for bit. Each lane's bound is its formula's, bit for bit, in any mix of
// hulls and directions.

#include <array>
#include <bit>
#include <cfloat>
#include <cstdint>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "hull_fixtures.hpp"
#include "polygon_hulls.hpp"
#include "phys_collision/collision_tasks/common.hpp"
#include "phys_collision/collision_tasks/tootbird.hpp"
#include "phys_collision/shapes/convex_hull.hpp"
#include "phys_collision/shapes/convex_hull_support_bound.hpp"
#include "phys_collision/shapes/convex_hull_wide.hpp"

namespace phys_collision::shapes::convex_hull::support_bound_test {
namespace {

using Eigen::Vector3f;
using wide::F32x4;
using wide::M32x4;
using wide::Vec3x4;

/// `count` points on a sphere of `radius` about `centre`.
std::vector<Vector3f> ball_points(std::mt19937& random, std::size_t count, float radius, const Vector3f& centre) {
  std::vector<Vector3f> points = test::random_sphere_points(random, count);
  for (Vector3f& p : points) p = centre + radius * p;
  return points;
}

using polygon_hulls::NamedHull;

std::vector<NamedHull> hulls() {
  std::mt19937 random(17);
  std::vector<NamedHull> out;
  out.push_back({"ball of 400 points", polygon_hulls::from_points(ball_points(random, 400, 1.0f, Vector3f::Zero()))});
  const Vector3f away(3.0f, -2.0f, 0.5f);
  out.push_back({"ball off its origin", polygon_hulls::from_points(ball_points(random, 60, 0.05f, away))});
  out.push_back({"prism of 48 sides", polygon_hulls::build(polygon_hulls::prism(48, 0.2f, 0.05f))});
  out.push_back({"thin box", polygon_hulls::build(polygon_hulls::box({0.3f, 0.001f, 0.2f}))});
  return out;
}

/// The scan's support value max_v d·v, formed as the scan forms it.
float support_value(const ConvexHull& hull, const Vector3f& d) {
  const Vector3f v = hull.support_point_by_scan(d).second;
  return (v.x() * d.x() + v.y() * d.y()) + v.z() * d.z();
}

float bound_of(const ConvexHull& hull, const Vector3f& d) {
  return support_bounds({&hull, &hull, &hull, &hull}, Vec3x4::splat(d), M32x4::all_true())[0];
}

std::vector<Vector3f> cube_directions() {
  std::vector<Vector3f> out;
  for (int x = -1; x <= 1; ++x) {
    for (int y = -1; y <= 1; ++y) {
      for (int z = -1; z <= 1; ++z) {
        if (x == 0 && y == 0 && z == 0) continue;
        out.emplace_back(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
      }
    }
  }
  return out;
}

TEST(HullSupportBound, LiesAtOrAboveTheSupportAndOnItAlongTheCubesDirections) {
  std::mt19937 random(4);
  std::normal_distribution<float> normal;
  for (const NamedHull& c : hulls()) {
    SCOPED_TRACE(c.name);
    const ConvexHull& hull = c.hull;
    for (const Vector3f& u : cube_directions()) {
      EXPECT_EQ(bound_of(hull, u), support_value(hull, u)) << u.transpose();
      // Scaled, the bound is the scaled support up to the rounding of a product.
      const Vector3f d = 0.37f * u;
      EXPECT_NEAR(bound_of(hull, d), support_value(hull, d), 4 * FLT_EPSILON * hull.vertex_extent());
    }
    for (int k = 0; k < 2000; ++k) {
      const Vector3f d(normal(random), normal(random), k % 5 == 0 ? 0.0f : normal(random));
      const float rounding = 4 * FLT_EPSILON * hull.vertex_extent() * d.cwiseAbs().maxCoeff();
      ASSERT_GE(bound_of(hull, d), support_value(hull, d) - rounding) << d.transpose();
    }
  }
}

/// On a ball the bound is L·a·r, a the sorted magnitudes: at most |L|·r = 1.128·r.
TEST(HullSupportBound, IsWithinThirteenPercentOfABallsRadius) {
  std::mt19937 random(8);
  std::normal_distribution<float> normal;
  const ConvexHull ball = polygon_hulls::from_points(ball_points(random, 400, 1.0f, Vector3f::Zero()));
  float worst = 0.0f;
  for (int k = 0; k < 5000; ++k) {
    const Vector3f d = Vector3f(normal(random), normal(random), normal(random)).normalized();
    worst = std::fmax(worst, bound_of(ball, d));
  }
  EXPECT_GT(worst, 1.1f);
  EXPECT_LE(worst, 1.1282f);
}

/// The bound of one direction as its formula reads: the magnitudes sorted largest first,
/// a swap only where one is strictly below the next, each sign choosing its slot.
float bound_by_formula(const ConvexHull& hull, const Vector3f& d) {
  std::array<float, 3> a{std::fabs(d.x()), std::fabs(d.y()), std::fabs(d.z())};
  std::array<int, 3> t{d.x() < 0.0f ? -9 : 9, d.y() < 0.0f ? -3 : 3, d.z() < 0.0f ? -1 : 1};
  for (const auto& [i, j] : {std::pair{0, 1}, std::pair{1, 2}, std::pair{0, 1}}) {
    if (a[i] < a[j]) {
      std::swap(a[i], a[j]);
      std::swap(t[i], t[j]);
    }
  }
  const auto& s = hull.cube_supports();
  return ((a[0] - a[1]) * s[13 + t[0]] + (a[1] - a[2]) * s[13 + t[0] + t[1]]) + a[2] * s[13 + t[0] + t[1] + t[2]];
}

TEST(HullSupportBound, EachLaneIsItsOwnHullsFormulaBitForBit) {
  const std::vector<NamedHull> named = hulls();
  const std::array<const ConvexHull*, 4> four{&named[0].hull, &named[1].hull, &named[2].hull, &named[3].hull};
  // Ties of magnitude, signed zeros and every order of the axes, four to a call.
  const std::vector<Vector3f> directions = {
      {1, 1, 1},       {-1, 1, -1},    {0.5f, -0.5f, 0.25f}, {-0.0f, 0.0f, -0.0f}, {0.3f, -0.7f, 0.7f},
      {-0.2f, 0, 0.9f}, {2, -3, 1},    {-3, 2, -1},          {1, -2, 3},           {-1, 3, -2},
      {0, -0.0f, 4},   {-5, 0, 0},     {0.1f, 0.1f, -0.3f},  {-0.6f, -0.6f, -0.6f}, {7, -0.0f, 7},
      {1e-30f, -1e-30f, 2e-30f}};
  std::mt19937 random(9);
  std::normal_distribution<float> normal;
  std::vector<Vector3f> cases = directions;
  for (int k = 0; k < 400; ++k) cases.emplace_back(normal(random), normal(random), normal(random));
  for (std::size_t first = 0; first + 4 <= cases.size(); first += 4) {
    Vec3x4 d;
    for (std::size_t lane = 0; lane < 4; ++lane) d.set_lane(lane, cases[first + lane]);
    const F32x4 bounds = support_bounds(four, d, M32x4::all_true());
    for (std::size_t lane = 0; lane < 4; ++lane) {
      const Vector3f& u = cases[first + lane];
      ASSERT_EQ(std::bit_cast<std::uint32_t>(bounds[lane]), std::bit_cast<std::uint32_t>(bound_by_formula(*four[lane], u)))
          << named[lane].name << ": " << u.transpose();
    }
  }
}

TEST(HullSupportBound, IsNanAlongADirectionThatIsNotFiniteAndZeroOutsideItsLanes) {
  const ConvexHull box = polygon_hulls::build(polygon_hulls::box({0.3f, 0.1f, 0.2f}));
  Vec3x4 d = Vec3x4::splat(Vector3f(1.0f, 2.0f, 3.0f));
  d.set_lane(0, Vector3f(NAN, 1.0f, 0.0f));
  d.set_lane(1, Vector3f(0.0f, INFINITY, 0.0f));
  const F32x4 bounds = support_bounds({&box, &box, &box, nullptr}, d, M32x4::from_lanes(true, true, true, false));
  EXPECT_TRUE(std::isnan(bounds[0]));
  EXPECT_TRUE(std::isnan(bounds[1]));
  EXPECT_FLOAT_EQ(bounds[2], 0.3f + 0.2f + 0.6f);
  EXPECT_EQ(bounds[3], 0.0f);
}

/// Depth searches of random poses of two hulls, from overlapping to a clear gap, with and
/// without the hulls handed over: the same lanes end below the minimum, and every other
/// lane's depth, normal and witness are the same bits.
TEST(HullPairSearch, StopsOnItsBoundWhereTheClimbsWouldAndChangesNoOtherLane) {
  polygon_hulls::Hulls set;
  std::mt19937 random(21);
  const std::array<ShapeId, 3> ids = {
      set.container.set_mut<ConvexHull>().insert(
          polygon_hulls::from_points(ball_points(random, 400, 0.1f, Vector3f::Zero()))),
      set.add(polygon_hulls::prism(48, 0.08f, 0.2f)),
      set.add(polygon_hulls::box({0.15f, 0.02f, 0.1f}))};
  std::normal_distribution<float> normal;
  std::uniform_real_distribution<float> gap(0.0f, 0.7f);
  std::size_t bounded = 0, separated = 0, overlapping = 0;
  for (int call = 0; call < 300; ++call) {
    ConvexHullWide a, b;
    tootbird::HullPairLanes lanes;
    wide::QuatX4 orientation;
    Vec3x4 offset;
    for (std::size_t lane = 0; lane < 4; ++lane) {
      a.ids[lane] = ids[(call + lane) % 3];
      b.ids[lane] = ids[(call / 3 + 2 * lane) % 3];
      lanes.a[lane] = &set.get(a.ids[lane]);
      lanes.b[lane] = &set.get(b.ids[lane]);
      orientation.set_lane(lane, Eigen::Quaternionf(normal(random), normal(random), normal(random), normal(random))
                                     .normalized());
      offset.set_lane(lane, gap(random) * Vector3f(normal(random), normal(random), normal(random)).normalized());
    }
    const tootbird::RelativePose<collision_tasks::common::Mat3x4> pose{
        offset, collision_tasks::common::Mat3x4::from_quaternion(orientation)};
    const float margin = call % 2 == 0 ? 0.0f : 0.01f;
    const tootbird::TootbirdConfig config{std::nullopt, M32x4(), F32x4::splat(-margin), F32x4::splat(1e-6f), 25,
                                          &set.container, false};
    const Vec3x4 initial = collision_tasks::common::normalize_or(offset, 1e-8f, Vec3x4::splat(Vector3f::UnitX()));
    const tootbird::TootbirdResult climbed = tootbird::find_minimum_depth(a, b, pose, initial, config);
    const tootbird::TootbirdResult with_bounds = tootbird::find_minimum_depth(a, b, pose, initial, config, &lanes);
    for (std::size_t lane = 0; lane < 4; ++lane) {
      SCOPED_TRACE(testing::Message() << "call " << call << " lane " << lane);
      const bool stops = climbed.depth[lane] <= -margin;
      ASSERT_EQ(with_bounds.depth[lane] <= -margin, stops);
      if (stops) {
        ++separated;
        bounded += with_bounds.depth[lane] != climbed.depth[lane];
        continue;
      }
      ++overlapping;
      ASSERT_EQ(with_bounds.depth[lane], climbed.depth[lane]);
      ASSERT_EQ(with_bounds.normal.lane(lane), climbed.normal.lane(lane));
      ASSERT_EQ(with_bounds.witness_on_a.lane(lane), climbed.witness_on_a.lane(lane));
    }
  }
  std::printf("%zu separated lanes, %zu of them stopped on the bound; %zu overlapping\n", separated, bounded,
              overlapping);
  EXPECT_GT(bounded, separated / 2);
  EXPECT_GT(overlapping, 100u);
}

}  // namespace
}  // namespace phys_collision::shapes::convex_hull::support_bound_test
