/*
 * Checks the four-lane shape types: what untouched lanes hold, how fields of separate items are
 * gathered into lanes, and which corner a wide triangle returns as its support point. A gather
 * takes an iterator, a count and an accessor, and fills the lanes past the count with neutral
 * values: zero for vectors and the identity for quaternions.
 */
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "phys_collision/shapes/array_getter.hpp"
#include "phys_collision/shapes/convex_hull_wide.hpp"
#include "phys_collision/shapes/shape_wide.hpp"
#include "phys_collision/shapes/triangle_wide.hpp"

namespace phys_collision::shapes {
namespace shapes_wide_test {
namespace {

using Eigen::Quaternionf;
using Eigen::Vector3f;

struct Item {
  Vector3f offset_b;
  Quaternionf orientation_a;
  Vector3f half_extents;
};

// Three items allow gathers of up to three lanes; a count of four would read past the end.
std::vector<Item> items() {
  return {
      {{1, 2, 3}, Quaternionf(0.5f, 0.5f, 0.5f, 0.5f), {0.1f, 0.2f, 0.3f}},
      {{4, 5, 6}, Quaternionf(0, 1, 0, 0), {1, 2, 3}},
      {{7, 8, 9}, Quaternionf(0, 0, 1, 0), {4, 5, 6}},
  };
}

TEST(ShapeWide, NeutralLanes) {
  const SphereWide sphere;
  const CuboidWide cuboid;
  const CapsuleWide capsule;
  const CylinderWide cylinder;
  const ConvexHullWide hull;
  const TriangleWide triangle;
  const HFieldTriangleWide field_triangle;
  for (std::size_t lane = 0; lane < 4; ++lane) {
    EXPECT_EQ(sphere.radius[lane], 0.0f);
    EXPECT_EQ(cuboid.half_extents.lane(lane), Vector3f::Zero());
    EXPECT_EQ(capsule.half_height[lane] + capsule.radius[lane], 0.0f);
    EXPECT_EQ(cylinder.half_height[lane] + cylinder.radius[lane], 0.0f);
    // The low half, which holds the slot index, is all ones, so an unset lane cannot be taken for
    // slot 0, whose first id is 0x1'0000'0000.
    EXPECT_EQ(hull.ids[lane], 0x1ffffffffu);
    const TriangleLanes* both[] = {&triangle, &field_triangle};
    for (const TriangleLanes* t : both) {
      // Unset triangles are not zero: the three unit points span a real area, so an edge cross
      // product does not vanish.
      EXPECT_EQ(t->a.lane(lane), Vector3f(1, 0, 0));
      EXPECT_EQ(t->b.lane(lane), Vector3f(0, 1, 0));
      EXPECT_EQ(t->c.lane(lane), Vector3f(0, 0, 1));
    }
  }
}

TEST(ArrayGetter, QuaternionGatherPadsWithIdentity) {
  const auto all = items();
  const wide::QuatX4 q = ArrayGetter<1>::get_unit_quat3x4_from_iter(all.begin(), &Item::orientation_a);
  EXPECT_EQ(q.lane(0).coeffs(), Eigen::Vector4f(0.5f, 0.5f, 0.5f, 0.5f));
  // Eigen's coeffs() puts w last although its constructor takes w first, so the identity reads (0,
  // 0, 0, 1).
  for (std::size_t lane = 1; lane < 4; ++lane) EXPECT_EQ(q.lane(lane).coeffs(), Eigen::Vector4f(0, 0, 0, 1));
  const wide::QuatX4 three = ArrayGetter<3>::get_unit_quat3x4_from_iter(all.begin(), &Item::orientation_a);
  EXPECT_EQ(three.lane(2).coeffs(), Eigen::Vector4f(0, 1, 0, 0));  // (x, y, z, w) of Quaternionf(w=0, x=0, y=1, z=0)
  EXPECT_EQ(three.lane(3).coeffs(), Eigen::Vector4f(0, 0, 0, 1));
}

TEST(ArrayGetter, VectorGatherPadsWithZero) {
  const auto all = items();
  const wide::Vec3x4 v = ArrayGetter<2>::get_vec3x4_from_iter(all.begin(), [](const Item& i) { return i.offset_b; });
  EXPECT_EQ(v.lane(0), Vector3f(1, 2, 3));
  EXPECT_EQ(v.lane(1), Vector3f(4, 5, 6));
  EXPECT_EQ(v.lane(2), Vector3f::Zero());
  EXPECT_EQ(v.lane(3), Vector3f::Zero());
  // Building a whole shape follows the same padding rule, leaving a zero-sized cuboid in the
  // unused lane.
  const CuboidWide c = CreateShapeWide<CuboidWide>::create<3>(all.begin(), &Item::half_extents);
  EXPECT_EQ(c.half_extents.lane(2), Vector3f(4, 5, 6));
  EXPECT_EQ(c.half_extents.lane(3), Vector3f::Zero());
}

TEST(TriangleWide, SupportPointTiesAndDirections) {
  TriangleWide t;
  t.set_lane(0, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  t.set_lane(1, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  t.set_lane(2, {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}});
  // Corner a is moved off the origin so that choosing it can be told apart from a lane left at
  // zero.
  t.set_lane(3, {{5, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  wide::Vec3x4 d;
  d.set_lane(0, {1, 1, 0});  // da = 0, db = dc = 1: b
  d.set_lane(1, {0, 0, 0});  // all zero: a
  d.set_lane(2, {1, 1, 0});  // c is strictly largest
  d.set_lane(3, {0, 0, 1});  // all zero again: a
  const SupportResultWide r = t.support_point_local(d);
  EXPECT_EQ(r.points.lane(0), Vector3f(1, 0, 0));
  EXPECT_EQ(r.points.lane(1), Vector3f(0, 0, 0));
  EXPECT_EQ(r.points.lane(2), Vector3f(0, 2, 0));
  EXPECT_EQ(r.points.lane(3), Vector3f(5, 0, 0));
  // The index stays 0 whichever corner wins, so it does not identify the corner.
  EXPECT_EQ(r.vertex_indices, (std::array<std::uint32_t, 4>{0, 0, 0, 0}));
  HFieldTriangleWide h;
  h.set_lane(0, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  EXPECT_EQ(h.support_point_local(d).points.lane(0), Vector3f(1, 0, 0));
}

}  // namespace
}  // namespace shapes_wide_test
}  // namespace phys_collision::shapes
