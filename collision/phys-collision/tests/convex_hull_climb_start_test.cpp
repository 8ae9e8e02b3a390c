// A support climb from any two start vertices, and a search's climbs each from the last
// one's answer, answer the vertex the scan over every vertex answers: over random hulls, hulls
// with coplanar faces and duplicate vertices, and directions along edges (where two
// vertices tie) and face normals (where a face's vertices tie).

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hull_fixtures.hpp"
#include "polygon_hulls.hpp"
#include "phys_collision/shapes/convex_hull.hpp"
#include "phys_collision/shapes/convex_hull_wide.hpp"
#include "phys_geom/convex_hull/convex_hull.hpp"

namespace phys_collision::shapes::convex_hull {
namespace {

using Eigen::Vector3f;

using polygon_hulls::NamedHull;

ConvexHull from_mesh(const test::Mesh& mesh) {
  auto built = build_hull_from_convex_mesh(mesh.vertices, mesh.indices);
  EXPECT_TRUE(built.has_value());
  return built ? std::move(built->first) : ConvexHull{};
}

/// A polyhedron's faces as fans of triangles: each polygon becomes coplanar triangles.
test::Mesh fan_triangles(const polygon_hulls::Polyhedron& p) {
  test::Mesh mesh{p.vertices, {}};
  for (std::size_t f = 0; f < p.face_starts.size(); ++f) {
    const std::size_t begin = p.face_starts[f];
    const std::size_t end = f + 1 < p.face_starts.size() ? p.face_starts[f + 1] : p.indices.size();
    for (std::size_t k = begin + 2; k < end; ++k)
      mesh.indices.insert(mesh.indices.end(), {p.indices[begin], p.indices[k - 1], p.indices[k]});
  }
  return mesh;
}

test::Mesh hull_mesh(const std::vector<Vector3f>& points) {
  const auto mesh = phys_geom::convex_hull::build_convex_mesh(points, false);
  EXPECT_TRUE(mesh.has_value());
  return mesh ? test::Mesh{mesh->first.vertices, mesh->first.indices} : test::Mesh{};
}

/// The mesh over two copies of each vertex, a triangle's corners taking the copies in
/// turn: every position is two vertices.
test::Mesh with_duplicate_vertices(test::Mesh mesh) {
  const auto count = static_cast<std::uint32_t>(mesh.vertices.size());
  for (std::uint32_t k = 0; k < count; ++k) mesh.vertices.push_back(mesh.vertices[k]);
  for (std::size_t i = 0; i < mesh.indices.size(); ++i) mesh.indices[i] += i % 2 == 0 ? 0 : count;
  return mesh;
}

std::vector<NamedHull> hulls() {
  std::mt19937 random(11);
  std::vector<NamedHull> out;
  out.push_back({"sphere of 60 points", from_mesh(hull_mesh(test::random_sphere_points(random, 60)))});
  out.push_back({"sphere of 400 points", from_mesh(hull_mesh(test::random_sphere_points(random, 400)))});
  out.push_back(
      {"prism of 64 sides, coplanar triangles", from_mesh(fan_triangles(polygon_hulls::prism(64, 0.2f, 0.1f)))});
  out.push_back({"sphere with duplicate vertices",
                 from_mesh(with_duplicate_vertices(hull_mesh(test::random_sphere_points(random, 100))))});
  out.push_back({"unit cube, coplanar triangles", from_mesh(test::unit_cube())});
  out.push_back({"prism of 48 sides", polygon_hulls::build(polygon_hulls::prism(48, 0.2f, 0.05f))});
  out.push_back({"prism of 200 sides", polygon_hulls::build(polygon_hulls::prism(200, 0.2f, 0.05f))});
  return out;
}

/// Random directions, the axes and the zero vector, and per hull its face normals and its
/// edges' directions (along which two vertices tie) with their perpendiculars.
std::vector<Vector3f> directions(const ConvexHull& hull, std::mt19937& random) {
  std::vector<Vector3f> out = {Vector3f::UnitX(), -Vector3f::UnitY(), Vector3f::UnitZ(), Vector3f::Zero()};
  std::normal_distribution<float> normal;
  for (int k = 0; k < 60; ++k) out.emplace_back(normal(random), normal(random), normal(random));
  for (std::uint32_t face = 0; face < hull.face_count(); face += 1 + hull.face_count() / 30) {
    const auto& b = hull.bounding_planes()[face / 4];
    out.emplace_back(b.normal_x[face % 4], b.normal_y[face % 4], b.normal_z[face % 4]);
  }
  for (std::uint32_t k = 0; k < hull.point_count(); k += 1 + hull.point_count() / 20) {
    for (const std::uint32_t j : hull.vertex_neighbours(k)) {
      const Vector3f edge = hull.vertex(j) - hull.vertex(k);
      out.push_back(edge);
      out.push_back(edge.unitOrthogonal());
    }
  }
  return out;
}

TEST(HullClimbStart, TheClimbFromAnyStartAnswersTheScansVertex) {
  std::mt19937 random(3);
  std::size_t climbing = 0;
  for (const NamedHull& c : hulls()) {
    SCOPED_TRACE(c.name);
    const ConvexHull& hull = c.hull;
    climbing += hull.point_count() >= 32 && !hull.vertex_neighbours(0).empty();
    std::vector<std::uint32_t> starts = {NO_CLIMB_START, hull.point_count()};
    for (std::uint32_t k = 0; k < hull.point_count(); k += 7) starts.push_back(k);
    for (const Vector3f& d : directions(hull, random)) {
      const auto scanned = hull.support_point_by_scan(d);
      for (std::size_t i = 0; i < starts.size(); ++i) {
        // Each start beside none kept and beside another start.
        for (const std::uint32_t kept : {NO_CLIMB_START, starts[(5 * i + 3) % starts.size()]}) {
          const auto climbed = hull.support_point_local_narrow_from(d, starts[i], kept);
          ASSERT_EQ(climbed.first, scanned.first) << d.transpose() << " from " << starts[i] << ", " << kept;
          ASSERT_EQ(climbed.second, scanned.second) << d.transpose() << " from " << starts[i] << ", " << kept;
        }
      }
    }
  }
  // All but the cube (eight vertices) and the duplicates (a copy on no face) climb; those
  // scan.
  EXPECT_EQ(climbing, hulls().size() - 2);
}

TEST(HullClimbStart, ASearchsWarmStartedSupportsAreTheColdOnes) {
  polygon_hulls::Hulls set;
  std::mt19937 random(5);
  ConvexHullWide lanes;
  lanes.ids = {set.add(polygon_hulls::prism(48, 0.2f, 0.05f)),
               set.container.set_mut<ConvexHull>().insert(
                   from_mesh(hull_mesh(test::random_sphere_points(random, 400)))),
               NULL_SHAPE_ID, set.add(polygon_hulls::box({0.3f, 0.1f, 0.2f}))};
  ClimbStarts starts = COLD_CLIMB_STARTS;
  std::normal_distribution<float> normal;
  Vector3f turning(1.0f, 0.2f, -0.3f);
  for (int query = 0; query < 200; ++query) {
    // A direction that turns a little each query, as a search's does.
    turning += 0.2f * Vector3f(normal(random), normal(random), normal(random));
    wide::Vec3x4 d;
    for (std::size_t lane = 0; lane < 4; ++lane) d.set_lane(lane, lane == 2 ? -turning : turning);
    const wide::F32x4 skip(0, 0, 0, query % 3 == 0 ? 1.0f : 0.0f);
    const SupportResultWide cold = lanes.support_point_local_masked(d, &set.container, skip);
    const SupportResultWide warm = lanes.support_point_local_from(d, &set.container, skip, starts);
    for (std::size_t lane = 0; lane < 4; ++lane) {
      ASSERT_EQ(warm.vertex_indices[lane], cold.vertex_indices[lane]) << query << " lane " << lane;
      ASSERT_EQ(warm.points.lane(lane), cold.points.lane(lane)) << query << " lane " << lane;
    }
  }
  EXPECT_EQ(starts[2], NO_CLIMB_START) << "an empty lane keeps no start";
}

// The climb bounds its values by the vertex extent times |d|₁: a direction that is not finite,
// or so long that a value could overflow, and a hull with a vertex that is not finite, scan.
TEST(HullClimbStart, ValuesThatCouldBeNonFiniteLeaveTheQueryToTheScan) {
  constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float LARGEST = std::numeric_limits<float>::max();
  const ConvexHull prism = polygon_hulls::build(polygon_hulls::prism(48, 0.2f, 0.05f));
  std::mt19937 random(7);
  test::Mesh spoiled = hull_mesh(test::random_sphere_points(random, 60));
  spoiled.vertices[5].x() = NaN;
  const ConvexHull with_nan = from_mesh(spoiled);
  EXPECT_FALSE(prism.vertex_neighbours(0).empty());
  EXPECT_TRUE(with_nan.vertex_neighbours(0).empty());
  const std::vector<Vector3f> directions = {{NaN, 1.0f, 0.0f},         {0.0f, 0.0f, INFINITY},
                                            {LARGEST, LARGEST, 0.0f},  {LARGEST, -LARGEST, LARGEST},
                                            {LARGEST, 0.0f, 0.0f},     {1e38f, 3e37f, -2e38f},
                                            {1.0f, 0.5f, 0.2f}};
  for (const ConvexHull* hull : {&prism, &with_nan}) {
    for (const Vector3f& d : directions) {
      for (const std::uint32_t start : {NO_CLIMB_START, 0u, 17u}) {
        const auto climbed = hull->support_point_local_narrow_from(d, start, 30u);
        const auto scanned = hull->support_point_by_scan(d);
        EXPECT_EQ(climbed.first, scanned.first) << d.transpose() << " from " << start;
      }
    }
  }
}

/// A cone over a base of `sides` corners: its apex, vertex 0, has `sides` edges.
polygon_hulls::Polyhedron cone(std::uint32_t sides) {
  polygon_hulls::Polyhedron p;
  p.vertices.emplace_back(0.0f, 1.0f, 0.0f);
  p.face_starts.push_back(0);
  for (std::uint32_t k = 0; k < sides; ++k) {
    const double angle = 2.0 * std::numbers::pi * k / sides;
    p.vertices.emplace_back(static_cast<float>(std::cos(angle)), 0.0f, static_cast<float>(std::sin(angle)));
    p.indices.push_back(sides - k);  // the base, counter-clockwise seen from below
  }
  for (std::uint32_t k = 1; k <= sides; ++k) p.add_face({0, k % sides + 1, k});
  return p;
}

// A vertex's climb record counts at most 16,383 edges: a hull with a vertex of more scans.
TEST(HullClimbStart, AVertexOfMoreEdgesThanARecordCountsLeavesTheHullToTheScan) {
  for (const std::uint32_t sides : {16383u, 16384u}) {
    SCOPED_TRACE(sides);
    const ConvexHull hull = polygon_hulls::build(cone(sides));
    EXPECT_EQ(hull.vertex_neighbours(0).size(), sides < 16384u ? sides : 0u);
    for (const Vector3f& d : {Vector3f(0.0f, 1.0f, 0.0f), Vector3f(0.3f, -1.0f, 0.2f), Vector3f(1.0f, 0.1f, 0.0f)}) {
      EXPECT_EQ(hull.support_point_local_narrow(d), hull.support_point_by_scan(d)) << d.transpose();
    }
  }
}

}  // namespace
}  // namespace phys_collision::shapes::convex_hull
