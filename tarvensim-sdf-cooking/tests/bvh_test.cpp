/*
 * Tests the triangle tree, the signed distance built on it, the parity ray and the overlap test
 * between a triangle and a box. Small hand-made meshes pin down exact values and edge cases, such
 * as points on the surface or a ray lying in a triangle's plane. Random voxel shapes then compare
 * distances with a slow double-precision reference and signs with voxel membership. The reference
 * helpers share no code with the distance query they check.
 */
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "tarven_utils/fault.hpp"
#include "tarvensim_sdf_cooking/bvh/sdf_build_bvh.hpp"
#include "tarvensim_sdf_cooking/bvh/signed_distance.hpp"
#include "tarvensim_sdf_cooking/bvh/triangle_aabb_overlap.hpp"
#include "tarvensim_sdf_cooking_testing/mesh_fixtures.hpp"

namespace tarvensim_sdf_cooking::bvh {
namespace {

using Eigen::Vector3d;
using Eigen::Vector3f;
using phys_geom::aabb3::Aabb3;
using test::VoxelShape;

/// Reference distance from p to a triangle, in double precision: the plane foot when it
/// lies inside the triangle, else the nearest of the three edges.
double reference_distance(const Vector3f& pf, const Triangle& t) {
  const Vector3d p = pf.cast<double>(), a = t.a.cast<double>(), b = t.b.cast<double>(), c = t.c.cast<double>();
  // The triangle needs a positive area, or the normal has no direction.
  const Vector3d n = (b - a).cross(c - a).normalized();
  const Vector3d foot = p - n * n.dot(p - a);
  // n comes from the same vertex order as the edges, so the foot tests as inside for either
  // winding.
  const auto side = [&](const Vector3d& x, const Vector3d& y) { return (y - x).cross(foot - x).dot(n) >= 0.0; };
  if (side(a, b) && side(b, c) && side(c, a)) return (p - foot).norm();
  const auto segment = [&](const Vector3d& x, const Vector3d& y) {
    // Clamping s to [0, 1] keeps the nearest point on the segment, so the ends also cover the
    // triangle's corners.
    const double s = std::clamp((p - x).dot(y - x) / (y - x).squaredNorm(), 0.0, 1.0);
    return (p - (x + s * (y - x))).norm();
  };
  return std::min({segment(a, b), segment(b, c), segment(c, a)});
}

double brute_force_distance(const Vector3f& p, const std::vector<Triangle>& triangles) {
  // An empty list would return infinity.
  double best = std::numeric_limits<double>::infinity();
  for (const Triangle& t : triangles) best = std::min(best, reference_distance(p, t));
  return best;
}

TEST(SdfBuildBvh, UnitCubeDistancesForBothWindings) {
  struct Case {
    Vector3f point;
    float expected;
  };
  const Case cases[] = {
      {{0.5f, 0.5f, 0.5f}, -0.5f}, {{0.5f, 0.5f, 2.0f}, 1.0f}, {{1.0f, 1.0f, 1.0f}, 0.0f},
      {{0.0f, 0.0f, 0.0f}, 0.0f},  {{0.25f, 0.5f, 0.5f}, -0.25f}, {{-1.0f, 0.5f, 0.5f}, 1.0f},
      {{2.0f, 2.0f, 0.5f}, std::sqrt(2.0f)},
  };
  // The expected signs are the same for both windings, so the sign must not depend on which way
  // the triangles face.
  for (const bool flip : {false, true}) {
    const SdfBuildBvh bvh = SdfBuildBvh::make(test::unit_cube(flip));
    for (const Case& c : cases) {
      EXPECT_NEAR(signed_distance_to_mesh(c.point, bvh), c.expected, 1e-6f)
          << "flip " << flip << " point " << c.point.transpose();
    }
  }
}

TEST(SdfBuildBvh, PointsWithin1em7OfTheSurfaceGiveExactlyZero) {
  const SdfBuildBvh bvh = SdfBuildBvh::make(test::unit_cube());
  // The float just below 1 is about 6e-8 away from it, which is inside the 1e-7 band and still not
  // on the face itself.
  const float just_inside = std::nextafter(1.0f, 0.0f);
  for (const Vector3f& p : {Vector3f(0.5f, 0.5f, just_inside), Vector3f(0.5f, 0.5f, 5e-8f),
                            Vector3f(0.5f, 0.5f, -5e-8f), Vector3f(0.5f, 0.5f, 1.0f),
                            Vector3f(just_inside, 0.3f, 0.7f)}) {
    EXPECT_EQ(signed_distance_to_mesh(p, bvh), 0.0f) << p.transpose();
  }
}

TEST(SdfBuildBvh, PointOutsideTheTriangleBoxIsPositiveWithoutParity) {
  // A single open triangle in the plane x = 1; the ray from the origin crosses it once,
  // but the origin lies outside the triangles' box, so the distance stays positive.
  const SdfBuildBvh bvh =
      SdfBuildBvh::make({{Vector3f(1, -10, -10), Vector3f(1, 10, -10), Vector3f(1, 0, 10)}});
  const Vector3f origin = Vector3f::Zero();
  EXPECT_EQ(parity_ray_crossings(origin, bvh), 1u);
  EXPECT_NEAR(signed_distance_to_mesh(origin, bvh), 1.0f, 1e-6f);
}

TEST(SdfBuildBvh, RayThroughASharedEdgeCountsBothTriangles) {
  // Two triangles of the plane z = 0 share the edge from the origin to (1, 0, 0). The
  // point lies two ray lengths before (0.5, 0, 0) on that edge; its offset −2·D makes
  // the edge coordinate of both hits exactly 0.
  const Vector3f a = Vector3f::Zero();
  const Vector3f c(1, 0, 0);
  const SdfBuildBvh bvh = SdfBuildBvh::make({{a, Vector3f(0, 1, 0), c}, {a, Vector3f(0, -1, 0), c}});
  const Vector3f p = Vector3f(0.5f, 0.0f, 0.0f) - 2.0f * kParityRayDirection;
  EXPECT_EQ(parity_ray_crossings(p, bvh), 2u);
}

TEST(SdfBuildBvh, TriangleContainingTheRayDirectionIsNeverCounted) {
  const Vector3f a = Vector3f::Zero();
  // Edge ab equals the ray direction, so the determinant vanishes and the triangle has to be
  // marked invalid.
  const Vector3f b = kParityRayDirection;
  const Vector3f c(1, 0, 0);
  const Triangle t{a, b, c};
  const auto data = TriangleCalcData::from(t);
  const auto ray = ParityRayData::make(data.ab, data.ac, kParityRayDirection);
  EXPECT_FALSE(ray.valid);
  EXPECT_EQ(ray.inv_det, 0.0f);
  const SdfBuildBvh bvh = SdfBuildBvh::make({t});
  // This ray does meet the triangle's edge at (0.25, 0, 0), but it runs within the plane, so the
  // hit must not be counted.
  EXPECT_EQ(parity_ray_crossings(Vector3f(0.25f, 0.0f, 0.0f) - 0.5f * kParityRayDirection, bvh), 0u);
}

TEST(SdfBuildBvh, LeavesHoldAtMostEightTriangles) {
  const std::vector<Triangle> cube = test::unit_cube();
  // Eight triangles still fit in a single leaf, which is then the root.
  const SdfBuildBvh eight = SdfBuildBvh::make({cube.begin(), cube.begin() + 8});
  ASSERT_EQ(eight.nodes().size(), 1u);
  EXPECT_EQ(std::get<BvhLeaf>(eight.nodes()[0].kind).triangles.size(), 8u);

  // The ninth triangle forces a split into 9 / 2 = 4 on the left and the remaining 5 on the right.
  // The root stays at index 0 and refers to its children by index.
  const SdfBuildBvh nine = SdfBuildBvh::make({cube.begin(), cube.begin() + 9});
  ASSERT_EQ(nine.nodes().size(), 3u);
  const auto& root = std::get<BvhInner>(nine.nodes()[0].kind);
  EXPECT_EQ(root.left, 1u);
  EXPECT_EQ(root.right, 2u);
  EXPECT_EQ(std::get<BvhLeaf>(nine.nodes()[1].kind).triangles.size(), 4u);
  EXPECT_EQ(std::get<BvhLeaf>(nine.nodes()[2].kind).triangles.size(), 5u);
}

TEST(SdfBuildBvh, EmptyTriangleListIsAFault) {
  EXPECT_THROW(SdfBuildBvh::make({}), tarven_utils::Fault);
}

TEST(SdfBuildBvh, OneOverDirectionIsTheReciprocalForTheParityRay) {
  const Vector3f inv = one_over_direction(kParityRayDirection);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(inv[i], 1.0f / kParityRayDirection[i]);
  // Covers the three cases: zero stays 0, a component below 1e-15 in size is clamped but keeps its
  // sign, and -2 is inverted normally.
  const Vector3f clamped = one_over_direction(Vector3f(0.0f, -1e-20f, -2.0f));
  EXPECT_EQ(clamped[0], 0.0f);
  EXPECT_EQ(clamped[1], -1.0f / 1e-15f);
  EXPECT_EQ(clamped[2], -0.5f);
}

/// Random non-convex closed voxel shapes: distances against brute force over every
/// triangle, signs against voxel membership.
TEST(SdfBuildBvh, RandomClosedMeshesMatchBruteForceAndMembership) {
  // The fixed seed makes the generator repeat its sequence, so a failure can be reproduced.
  std::mt19937 rng(7);
  // The range reaches half a cell beyond the grid [0, 4] on each side, so points outside the whole
  // shape are sampled too.
  std::uniform_real_distribution<float> coord(-0.5f, 4.5f);
  std::bernoulli_distribution fill(0.45);
  for (int shape_index = 0; shape_index < 6; ++shape_index) {
    VoxelShape shape{4, 1.0f, Vector3f(0.0f, 0.0f, 0.0f), std::vector<bool>(64)};
    for (std::size_t i = 0; i < shape.filled.size(); ++i) shape.filled[i] = fill(rng);
    // One cell is always filled, because an empty shape has no surface and SdfBuildBvh::make
    // throws on an empty list.
    shape.filled[0] = true;
    // Odd-numbered shapes get the reversed winding, which must not affect the results.
    const std::vector<Triangle> triangles = shape.surface(shape_index % 2 == 1);
    const SdfBuildBvh bvh = SdfBuildBvh::make(triangles);
    for (int k = 0; k < 300; ++k) {
      const Vector3f p(coord(rng), coord(rng), coord(rng));
      const double expected = brute_force_distance(p, triangles);
      const float got = signed_distance_to_mesh(p, bvh);
      // The tolerance grows with the distance, as float rounding does, but never falls below 1e-5.
      EXPECT_NEAR(std::abs(got), expected, 1e-5 * (1.0 + expected)) << p.transpose();
      // Next to the surface the query may return 0 or rounding may pick the side, so membership is
      // compared only further away.
      if (expected > 1e-4) {
        EXPECT_EQ(got < 0.0f, shape.contains(p)) << "shape " << shape_index << " point " << p.transpose();
      }
    }
  }
}

TEST(TriangleAabbOverlaps, SeparatingAxesTable) {
  const Aabb3 box{Vector3f::Zero(), Vector3f::Ones()};
  struct Case {
    const char* name;
    Triangle triangle;
    bool expected;
  };
  const Vector3f p(0.5f, 0.5f, 0.5f);
  const Vector3f far(3.0f, 3.0f, 3.0f);
  // Contact counts as overlap. The box's far corner has x + y + z = 3, so the plane with sum 3.1
  // misses it and the one with 2.9 cuts it, although both triangles' own bounds overlap the box.
  // Likewise the triangle beside the vertical edge has x + y = 2.2, where the box reaches only 2.
  const Case cases[] = {
      {"in the top face plane", {{0.2f, 0.2f, 1.0f}, {2.0f, 0.2f, 1.0f}, {0.2f, 2.0f, 1.0f}}, true},
      {"touching a corner", {{1.0f, 1.0f, 1.0f}, {2.0f, 1.0f, 1.0f}, {1.0f, 2.0f, 1.0f}}, true},
      {"every vertex above", {{0.0f, 0.0f, 1.5f}, {1.0f, 0.0f, 1.5f}, {0.0f, 1.0f, 1.01f}}, false},
      {"collapsed inside", {p, p, p}, true},
      {"collapsed outside", {far, far, far}, false},
      {"plane beyond the corner", {{3.1f, 0.0f, 0.0f}, {0.0f, 3.1f, 0.0f}, {0.0f, 0.0f, 3.1f}}, false},
      {"plane through the box", {{2.9f, 0.0f, 0.0f}, {0.0f, 2.9f, 0.0f}, {0.0f, 0.0f, 2.9f}}, true},
      {"beside a vertical box edge", {{2.2f, 0.0f, 0.5f}, {0.0f, 2.2f, 0.5f}, {0.0f, 2.2f, 0.6f}}, false},
      {"cutting through", {{-1.0f, 0.5f, -1.0f}, {2.0f, 0.5f, -1.0f}, {0.5f, 0.5f, 2.0f}}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(triangle_aabb_overlaps(c.triangle, box), c.expected) << c.name;
}

}  // namespace
}  // namespace tarvensim_sdf_cooking::bvh
