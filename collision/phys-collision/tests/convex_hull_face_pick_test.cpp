// The representative face answers what the rule, visited face by face, answers
// (phys_collision_testing/face_pick_reference.hpp), ties included: over random hulls,
// coplanar triangles and polygons, points on vertices, faces and edges and off the
// surface, directions along face normals and edges, and tolerances from zero to
// everything near, negative and NaN.

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hull_fixtures.hpp"
#include "polygon_hulls.hpp"
#include "phys_collision/shapes/convex_hull.hpp"
#include "phys_collision/shapes/convex_hull_polygons.hpp"
#include "phys_collision_testing/face_pick_reference.hpp"

namespace phys_collision::shapes::convex_hull {
namespace face_pick_test {

using Eigen::Vector3f;
using phys_collision_testing::reference_face_pick;

using polygon_hulls::NamedHull;

std::vector<NamedHull> hulls() {
  std::mt19937 random(17);
  std::vector<NamedHull> out;
  out.push_back({"box of six quads", polygon_hulls::build(polygon_hulls::box({0.5f, 0.5f, 0.5f}))});
  auto cube = build_hull_from_convex_mesh(test::unit_cube().vertices, test::unit_cube().indices);
  out.push_back({"unit cube, coplanar triangles", std::move(cube->first)});
  out.push_back({"prism of 64 sides", polygon_hulls::build(polygon_hulls::prism(64, 0.2f, 0.1f))});
  out.push_back({"sphere of 60 points", polygon_hulls::from_points(test::random_sphere_points(random, 60))});
  out.push_back({"sphere of 400 points", polygon_hulls::from_points(test::random_sphere_points(random, 400))});
  std::vector<Vector3f> flat = test::random_sphere_points(random, 200);
  for (Vector3f& p : flat) p.z() *= 1e-3f;
  out.push_back({"a disc 1e-3 thick", polygon_hulls::from_points(flat)});
  return out;
}

/// Each face's plane: centroid, unit normal and offset.
std::vector<FacePlane> face_planes(const ConvexHull& hull) {
  std::vector<FacePlane> out;
  for (std::uint32_t f = 0; f < hull.face_count(); ++f) {
    const auto& b = hull.bounding_planes()[f / 4];
    const std::size_t lane = f % 4;
    out.push_back({{b.centroid_x[lane], b.centroid_y[lane], b.centroid_z[lane]},
                   {b.normal_x[lane], b.normal_y[lane], b.normal_z[lane]},
                   b.offset[lane]});
  }
  return out;
}

/// Vertices (where a plane tester asks), edge midpoints, face centroids and those moved
/// off the surface by a little (where a depth search's witness lies), and random points.
std::vector<Vector3f> points(const ConvexHull& hull, std::mt19937& random) {
  std::vector<Vector3f> out;
  for (std::uint32_t k = 0; k < hull.point_count(); k += 1 + hull.point_count() / 40) {
    out.push_back(hull.vertex(k));
    for (const std::uint32_t j : hull.vertex_neighbours(k)) out.push_back(0.5f * (hull.vertex(k) + hull.vertex(j)));
  }
  const auto planes = face_planes(hull);
  for (std::uint32_t f = 0; f < hull.face_count(); f += 1 + hull.face_count() / 40) {
    for (const float off : {0.0f, 2e-5f, -2e-5f, 1e-3f, -0.05f}) {
      out.push_back(planes[f].centroid + off * planes[f].normal);
    }
  }
  std::uniform_real_distribution<float> uniform(-1.2f, 1.2f);
  for (int k = 0; k < 20; ++k) out.emplace_back(uniform(random), uniform(random), uniform(random));
  return out;
}

std::vector<Vector3f> directions(const ConvexHull& hull, std::mt19937& random) {
  std::vector<Vector3f> out = {Vector3f::UnitX(), -Vector3f::UnitY(), Vector3f::UnitZ(), Vector3f::Zero(),
                               Vector3f(1, 1, 1), Vector3f(1, 1, 0)};
  std::normal_distribution<float> normal;
  for (int k = 0; k < 6; ++k) out.emplace_back(normal(random), normal(random), normal(random));
  const auto planes = face_planes(hull);
  for (std::uint32_t f = 0; f < hull.face_count(); f += 1 + hull.face_count() / 6) {
    out.push_back(planes[f].normal);
    out.push_back(-planes[f].normal);
  }
  return out;
}

TEST(HullFacePick, TheFaceTheRuleAnswersFaceByFace) {
  constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
  const float tolerances[] = {0.0f, 1e-5f, 1e-3f, 0.05f, 10.0f, -1e-3f, NaN};
  std::mt19937 random(23);
  for (const NamedHull& c : hulls()) {
    SCOPED_TRACE(c.name);
    const ConvexHull& hull = c.hull;
    std::vector<Vector3f> at = points(hull, random);
    at.emplace_back(NaN, 0.0f, 0.0f);
    for (const Vector3f& d : directions(hull, random)) {
      for (const Vector3f& p : at) {
        for (const float eps : tolerances) {
          const auto [face, normal] = hull.pick_representative_face(d, p, eps);
          ASSERT_EQ(face, reference_face_pick(hull, d, p, eps))
              << "direction " << d.transpose() << " point " << p.transpose() << " tolerance " << eps;
          ASSERT_NEAR(normal.norm(), 1.0f, 1e-6f);
          ASSERT_TRUE(normal.isApprox(face_planes(hull)[face].normal.normalized(), 1e-6f));
        }
      }
    }
  }
}

// At the box's corner (+, +, +) the faces +x (1), +y (3) and +z (5) pass through the point
// and contain it: the direction picks the most aligned, and among the equally aligned the
// last visited (lane 3's +y over lane 1's +x and +z; in lane 1, +z over +x).
TEST(HullFacePick, TiesGoToTheLastVisitedFaceThatContainsThePoint) {
  const ConvexHull hull = polygon_hulls::build(polygon_hulls::box({0.5f, 0.5f, 0.5f}));
  struct Case {
    Vector3f direction;
    std::uint32_t face;
  };
  const Case cases[] = {
      {{1, 1, 1}, 3}, {{1, 0, 1}, 5}, {{1, 1, 0}, 3}, {{0, 1, 1}, 3}, {{1, 0.5f, 0.2f}, 1}, {{0, 0, 1}, 5},
  };
  const Vector3f corner(0.5f, 0.5f, 0.5f);
  for (const Case& c : cases) {
    EXPECT_EQ(hull.pick_representative_face(c.direction, corner, 1e-3f).first, c.face) << c.direction.transpose();
    EXPECT_EQ(reference_face_pick(hull, c.direction, corner, 1e-3f), c.face) << c.direction.transpose();
  }
}

}  // namespace face_pick_test
}  // namespace phys_collision::shapes::convex_hull
