// Cooked hulls become closed collision hulls: their faces come from quickhull's own
// half-edge mesh, slivers join a neighbour, and the volume is the cooked hull's.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "phys_collision/shapes/convex_hull.hpp"
#include "phys_collision/shapes/convex_hull_polygons.hpp"
#include "phys_collision_testing/hull_checks.hpp"
#include "tarvensim_collision/low/model/hull_faces.hpp"
#include "tarvensim_collision/low/model/prepared_convex_hulls.hpp"
#include "tarvensim_mesh_cooking/toolkit/single_convex.hpp"

namespace {

using Eigen::Vector3f;
using phys_collision::shapes::convex_hull::ConvexHull;
using tarvensim_collision::low::model::add_prepared_convex_hulls;
using tarvensim_collision::low::model::ComplexLowCollisionShapes;
using tarvensim_collision::low::model::hull_faces;
using tarvensim_mesh_cooking::convex::ConvexHullData;
using tarvensim_mesh_cooking::pipeline::artifact::PreparedCollisionArtifacts;

std::vector<Vector3f> cube_corners(float h) {
  std::vector<Vector3f> corners;
  for (int k = 0; k < 8; ++k) corners.emplace_back((k & 1) ? h : -h, (k & 2) ? h : -h, (k & 4) ? h : -h);
  return corners;
}

/// The hull of `points` as mesh cooking makes it.
ConvexHullData cooked(const std::vector<Vector3f>& points) {
  namespace single_convex = tarvensim_mesh_cooking::toolkit::single_convex;
  auto mesh = single_convex::build_convex_mesh(points);
  EXPECT_TRUE(mesh.has_value());
  auto data = single_convex::convex_mesh_to_hull_data(std::move(mesh->first));
  EXPECT_TRUE(data.has_value());
  return std::move(*data);
}

/// Σ p0·(p1 × p2)/6 over the cooked triangles, in double precision.
double cooked_volume(const ConvexHullData& hull) {
  double volume = 0.0;
  for (const auto& t : hull.triangles()) {
    const Eigen::Vector3d a = hull.vertices()[t[0]].cast<double>();
    const Eigen::Vector3d b = hull.vertices()[t[1]].cast<double>();
    const Eigen::Vector3d c = hull.vertices()[t[2]].cast<double>();
    volume += a.dot(b.cross(c)) / 6.0;
  }
  return std::abs(volume);
}

/// The run-time hull built from `hull` by the contact model's compile step.
const ConvexHull& built(ComplexLowCollisionShapes& shapes, const ConvexHullData& hull) {
  PreparedCollisionArtifacts cooked;
  cooked.hulls.push_back(hull);
  const auto added = add_prepared_convex_hulls(shapes, cooked);
  EXPECT_TRUE(added.has_value()) << added.error();
  return *shapes.shape_sets.find_set<ConvexHull>()->get(shapes.convex_hull_ids.back());
}

// A unit cube with one more point 2⁻²⁴ above the top face and 2⁻²⁴ behind the front
// face: quickhull caps the cube with a fan from that point, whose triangle on the front
// top edge is 2⁻²⁴ high and has no usable direction in single precision. It joins the
// front face, so the faces still close and the hull builds.
TEST(HullFaces, SliverFaceJoinsItsNeighbour) {
  std::vector<Vector3f> points = cube_corners(0.5f);
  const float ulp = std::ldexp(1.0f, -24);
  points.emplace_back(0.0f, -0.5f + ulp, 0.5f + ulp);
  const auto faces = hull_faces(points);
  ASSERT_TRUE(faces.has_value());
  EXPECT_EQ(faces->vertices.size(), 9u);
  // Bottom, back, left and right squares, three top triangles round the point, and
  // the front square with the sliver joined: a pentagon through the point (vertex 8).
  ASSERT_EQ(faces->face_starts.size(), 8u);
  std::vector<std::size_t> sizes;
  for (std::size_t f = 0; f < 8; ++f) {
    const std::size_t end = f + 1 < 8 ? faces->face_starts[f + 1] : faces->indices.size();
    sizes.push_back(end - faces->face_starts[f]);
    if (sizes.back() == 5) {
      const auto first = faces->indices.begin() + faces->face_starts[f];
      EXPECT_NE(std::find(first, first + 5, 8u), first + 5);
    }
  }
  EXPECT_EQ(std::count(sizes.begin(), sizes.end(), 3), 3);
  EXPECT_EQ(std::count(sizes.begin(), sizes.end(), 4), 4);
  EXPECT_EQ(std::count(sizes.begin(), sizes.end(), 5), 1);

  ComplexLowCollisionShapes shapes;
  const ConvexHull& hull = built(shapes, *ConvexHullData::create(points, {{0, 1, 2}}));
  const auto facts = phys_collision_testing::hull_facts(hull);
  EXPECT_TRUE(facts.edges_pair_up);
  EXPECT_EQ(facts.euler, 2);
  EXPECT_LE(facts.plane_excess, 1e-6f);
  EXPECT_NEAR(hull.volume(), 1.0f, 1e-6f);
}

/// `count` directions drawn from a normal distribution.
std::vector<Vector3f> random_directions(int count) {
  std::mt19937 random(5);
  std::normal_distribution<float> normal;
  std::vector<Vector3f> out;
  for (int k = 0; k < count; ++k) out.emplace_back(normal(random), normal(random), normal(random));
  return out;
}

/// The corners of polygon face `f`.
std::vector<std::uint32_t> face_of(const tarvensim_collision::low::model::HullPolygons& p, std::size_t f) {
  const std::size_t end = f + 1 < p.face_starts.size() ? p.face_starts[f + 1] : p.indices.size();
  return {p.indices.begin() + p.face_starts[f], p.indices.begin() + static_cast<std::ptrdiff_t>(end)};
}

// Eight vertices of a humanoid's hull (metres) at the rim of its flat top, z = 0.033:
// quickhull merges a sliver into the face beside the rim, whose ring (7, 0, 4, 3) then
// turns back at vertex 4, a corner of the top and of no other face, whose ring edges go to
// 0 and 3 alone while 7 lies above it along many directions. The turning face joins all
// its corners, so no vertex stops a climb below the top.
TEST(HullFaces, AFaceWhoseRingTurnsBackJoinsAllItsCorners) {
  const std::vector<Vector3f> points{
      {-5.23518562e-10f, 0.029282704f, 0.015215883f},  {-5.23518562e-10f, -2.99761149e-09f, -0.0329999961f},
      {0.0550000072f, -0.0350000001f, 0.0329999998f},  {0.0562894046f, 0.0319926664f, 0.0329999998f},
      {0.0562894046f, 0.0319999978f, 0.0329999998f},   {0.0999863595f, -0.0350000001f, 0.000639425707f},
      {0.0953404903f, 0.0350000001f, 0.0108662061f},   {0.0562940538f, 0.0321239755f, 0.0329974368f}};
  const auto faces = hull_faces(points);
  ASSERT_TRUE(faces.has_value());
  ASSERT_EQ(faces->vertices.size(), 8u);
  std::size_t turning = 0;
  for (std::size_t f = 0; f < faces->face_starts.size(); ++f) {
    const std::vector<std::uint32_t> face = face_of(*faces, f);
    Vector3f normal = Vector3f::Zero();
    for (std::size_t j = 1; j + 1 < face.size(); ++j) {
      normal += (points[face[j]] - points[face[0]]).cross(points[face[j + 1]] - points[face[0]]);
    }
    for (std::size_t j = 0; j < face.size(); ++j) {
      const Vector3f& a = points[face[(j + face.size() - 1) % face.size()]];
      const Vector3f& b = points[face[j]];
      const Vector3f& c = points[face[(j + 1) % face.size()]];
      if ((b - a).cross(c - b).dot(normal) < 0.0f) {
        ++turning;
        EXPECT_EQ(face[j], 4u);
      }
    }
  }
  EXPECT_EQ(turning, 1u);

  const auto polygons = phys_collision::shapes::convex_hull::build_hull_from_convex_polygons(
      faces->vertices, faces->face_starts, faces->indices);
  ASSERT_TRUE(polygons.has_value());
  const ConvexHull& hull = polygons->first;
  const auto facts = phys_collision_testing::hull_facts(hull);
  EXPECT_TRUE(facts.edges_pair_up);
  EXPECT_EQ(facts.euler, 2);
  const auto ring = hull.vertex_neighbours(4);
  EXPECT_NE(std::ranges::find(ring, 7u), ring.end());
  const std::vector<Vector3f> directions = random_directions(2000);
  EXPECT_EQ(phys_collision_testing::climb_traps(hull, directions), 0u);

  // The compile step's hull of a cooked hull of those points: the same faces and edges.
  ComplexLowCollisionShapes shapes;
  EXPECT_EQ(phys_collision_testing::climb_traps(built(shapes, *ConvexHullData::create(points, {{0, 1, 2}})), directions),
            0u);
}

// Points that span no volume have no faces. A cooked hull without volume keeps its
// own triangles, as the triangle builder takes them: a two-sided square builds (with
// the state VolumeTooSmall), a one-sided one has too few triangles and fails the
// compile step with the construction error's name and the mesh whose cooking made it.
TEST(HullFaces, FlatHullsKeepTheirTrianglesOrFailWithTheConstructionError) {
  const std::vector<Vector3f> square{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5f, 0.5f, 0}};
  EXPECT_FALSE(hull_faces(square).has_value());
  const std::vector<Vector3f> corners = cube_corners(1.0f);
  EXPECT_FALSE(hull_faces(std::span(corners).first(3)).has_value());

  ComplexLowCollisionShapes shapes;
  const auto two_sided_data = ConvexHullData::create(square, {{0, 1, 2}, {0, 2, 3}, {0, 2, 1}, {0, 3, 2}});
  const ConvexHull& two_sided = built(shapes, *two_sided_data);
  EXPECT_EQ(two_sided.face_count(), 4u);
  EXPECT_NEAR(two_sided.volume(), 0.0f, 1e-7f);

  PreparedCollisionArtifacts one_sided;
  const auto cube = one_sided.insert_single_convex_instance(0, cooked(cube_corners(1.0f)));
  const auto square_hull = one_sided.insert_single_convex_instance(1, *ConvexHullData::create(square, {{0, 1, 2}, {0, 2, 3}}));
  one_sided.insert_name_instance_ids({{}, "cube", false}, {*cube});
  one_sided.insert_name_instance_ids({{}, "square", false}, {*square_hull});
  const auto added = add_prepared_convex_hulls(shapes, one_sided);
  ASSERT_FALSE(added.has_value());
  EXPECT_EQ(added.error(), "failed to create backend convex hull of mesh \"square\": Degenerate");
  EXPECT_EQ(shapes.convex_hull_ids.size(), 2u);

  // A hull no usage lists is named by its construction error alone.
  PreparedCollisionArtifacts unlisted;
  unlisted.hulls.push_back(*ConvexHullData::create(square, {{0, 1, 2}, {0, 2, 3}}));
  EXPECT_EQ(add_prepared_convex_hulls(shapes, unlisted).error(), "failed to create backend convex hull: Degenerate");
}

enum class Solid { Sphere, Cylinder, Capsule };

/// A point on the unit sphere, uniformly distributed.
Vector3f on_unit_sphere(std::mt19937& random) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const float z = 2.0f * unit(random) - 1.0f;
  const float angle = 2.0f * std::numbers::pi_v<float> * unit(random);
  const float ring = std::sqrt(std::max(0.0f, 1.0f - z * z));
  return {ring * std::cos(angle), ring * std::sin(angle), z};
}

/// Point `i` on the surface of a solid of overall size `size` about the origin: a
/// sphere of diameter `size`; a cylinder of that diameter and half its height with a
/// third of its points on each cap, so that many points share a plane; a capsule of
/// half that diameter with half of its points on the side.
Vector3f surface_point(Solid solid, int i, float size, std::mt19937& random) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const float r = size / 2.0f;
  const float half_height = size / 4.0f;
  const float angle = 2.0f * std::numbers::pi_v<float> * unit(random);
  if (solid == Solid::Sphere) return r * on_unit_sphere(random);
  if (solid == Solid::Cylinder) {
    const int part = i % 3;
    const float radius = part == 2 ? r : r * std::sqrt(unit(random));
    const float z = part == 0 ? half_height : part == 1 ? -half_height : half_height * (2.0f * unit(random) - 1.0f);
    return {radius * std::cos(angle), radius * std::sin(angle), z};
  }
  const float radius = r / 2.0f;
  if (i % 2 == 0) {
    return {radius * std::cos(angle), radius * std::sin(angle), half_height * (2.0f * unit(random) - 1.0f)};
  }
  Vector3f p = radius * on_unit_sphere(random);
  p.z() += p.z() > 0.0f ? half_height : -half_height;
  return p;
}

/// `count` surface points about `centre`, each moved by up to `noise` · size along
/// every axis.
std::vector<Vector3f> surface_points(Solid solid, int count, float size, float noise, const Vector3f& centre,
                                     std::mt19937& random) {
  std::uniform_real_distribution<float> jitter(-noise * size, noise * size);
  std::vector<Vector3f> points;
  for (int i = 0; i < count; ++i) {
    const Vector3f p = surface_point(solid, i, size, random);
    points.push_back(centre + p + Vector3f(jitter(random), jitter(random), jitter(random)));
  }
  return points;
}

// Random clouds on spheres, cylinders and capsules, from metres to millimetres, with
// and without noise: the collision hull always closes, holds every vertex behind its
// face planes and has the cooked hull's volume.
TEST(HullFaces, PointCloudsGiveClosedHullsOfTheCookedVolume) {
  struct Case {
    Solid solid;
    int count;
    float size;
    float noise;
  };
  const Case cases[] = {
      {Solid::Sphere, 1000, 1.0f, 1e-6f},     {Solid::Sphere, 50000, 0.05f, 1e-6f},
      {Solid::Sphere, 5000, 0.002f, 0.0f},    {Solid::Cylinder, 1000, 1.0f, 0.0f},
      {Solid::Cylinder, 5000, 0.05f, 1e-6f},  {Solid::Cylinder, 50000, 0.3f, 1e-6f},
      {Solid::Cylinder, 20000, 0.002f, 0.0f}, {Solid::Capsule, 1000, 0.1f, 1e-6f},
      {Solid::Capsule, 20000, 1.0f, 0.0f},    {Solid::Capsule, 50000, 0.01f, 1e-6f},
  };
  std::mt19937 random(20261218);
  for (const Case& c : cases) {
    SCOPED_TRACE("solid " + std::to_string(static_cast<int>(c.solid)) + ", " + std::to_string(c.count) +
                 " points, size " + std::to_string(c.size) + ", noise " + std::to_string(c.noise));
    const Vector3f centre = Vector3f(0.3f, -0.2f, 0.5f) * c.size;
    const ConvexHullData hull = cooked(surface_points(c.solid, c.count, c.size, c.noise, centre, random));
    ComplexLowCollisionShapes shapes;
    const ConvexHull& collision = built(shapes, hull);
    const auto facts = phys_collision_testing::hull_facts(collision);
    EXPECT_TRUE(facts.edges_pair_up);
    EXPECT_EQ(facts.euler, 2);
    EXPECT_LE(facts.plane_excess, 1e-5f * facts.diagonal);
    const double volume = cooked_volume(hull);
    EXPECT_NEAR(collision.volume(), volume, 1e-4 * volume);
  }
}

}  // namespace
