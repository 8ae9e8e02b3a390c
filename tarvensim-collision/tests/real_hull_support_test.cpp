// Support points and representative faces of the hulls of a public humanoid's meshes
// (../shared/real-robots, beside the repository), built as the engine builds them: the
// climb over a hull's edges answers the vertex the scan over all vertices answers, for
// random directions and for the axes, where faces and edges tie; the face pick answers
// the face its rule visited face by face answers, at vertices (where a hull on a plane
// asks) and just off the surface (where a depth search's witness lies).

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "phys_collision/shapes/convex_hull_polygons.hpp"
#include "phys_collision_testing/face_pick_reference.hpp"
#include "phys_collision_testing/hull_checks.hpp"
#include "tarvensim_collision/low/model/hull_faces.hpp"

namespace {

using Eigen::Vector3f;
using phys_collision::shapes::convex_hull::ConvexHull;

constexpr int RANDOM_DIRECTIONS = 400;

std::filesystem::path humanoid_meshes() {
  const char* root = std::getenv("TARVEN_TESTDATA");
  return std::filesystem::path(root ? root : "../testdata") / ".." / ".." / "shared" / "real-robots" / "unitree_ros" /
         "robots" / "h1_2_description" / "meshes";
}

/// The distinct corners of a binary STL file's triangles: an 80-byte header, a 32-bit
/// triangle count, then per triangle a normal, three corners (floats) and 2 bytes.
std::vector<Vector3f> stl_corners(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  std::uint32_t triangles = 0;
  if (bytes.size() < 84) return {};
  std::memcpy(&triangles, bytes.data() + 80, 4);
  if (bytes.size() < 84 + std::size_t{50} * triangles) return {};
  std::vector<std::array<float, 3>> corners;
  for (std::uint32_t t = 0; t < triangles; ++t) {
    for (std::size_t k = 0; k < 3; ++k) {
      std::array<float, 3> corner;
      std::memcpy(corner.data(), bytes.data() + 84 + 50 * std::size_t{t} + 12 * (k + 1), 12);
      corners.push_back(corner);
    }
  }
  std::ranges::sort(corners);
  corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
  std::vector<Vector3f> out;
  for (const auto& [x, y, z] : corners) out.emplace_back(x, y, z);
  return out;
}

std::vector<Vector3f> directions() {
  std::vector<Vector3f> out = {Vector3f::UnitX(),  Vector3f::UnitY(),  Vector3f::UnitZ(), -Vector3f::UnitX(),
                               -Vector3f::UnitY(), -Vector3f::UnitZ(), Vector3f::Zero(),  Vector3f(1, 1, 0)};
  std::mt19937 random(7);
  std::normal_distribution<float> normal;
  for (int k = 0; k < RANDOM_DIRECTIONS; ++k) out.emplace_back(normal(random), normal(random), normal(random));
  return out;
}

struct NamedHull {
  std::string name;
  ConvexHull hull;
};

/// The hull of every mesh of the humanoid, in file order; empty when the files are not there.
std::vector<NamedHull> humanoid_hulls() {
  const std::filesystem::path folder = humanoid_meshes();
  if (!std::filesystem::is_directory(folder)) return {};
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path());
  std::ranges::sort(files);
  std::vector<NamedHull> hulls;
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::vector<Vector3f> corners = stl_corners(file);
    EXPECT_GE(corners.size(), 4u);
    const auto polygons = tarvensim_collision::low::model::hull_faces(corners);
    EXPECT_TRUE(polygons.has_value());
    if (!polygons) continue;
    auto built = phys_collision::shapes::convex_hull::build_hull_from_convex_polygons(
        polygons->vertices, polygons->face_starts, polygons->indices);
    EXPECT_TRUE(built.has_value());
    if (built) hulls.push_back({file.filename().string(), std::move(built->first)});
  }
  return hulls;
}

class RealHullSupport : public ::testing::Test {
protected:
  void SetUp() override {
    hulls = humanoid_hulls();
    if (hulls.empty())
      GTEST_SKIP() << "the real robots are not there: " << humanoid_meshes()
                   << " (../shared/real-robots beside the repository)";
  }

  std::vector<NamedHull> hulls;
};

TEST_F(RealHullSupport, TheClimbAnswersTheScansVertexOnEveryHullOfTheHumanoid) {
  const std::vector<Vector3f> queries = directions();
  std::size_t climbing = 0;
  for (const auto& [name, hull] : hulls) {
    SCOPED_TRACE(name);
    if (hull.point_count() >= 32 && !hull.vertex_neighbours(0).empty()) ++climbing;
    for (const Vector3f& d : queries) {
      const auto climbed = hull.support_point_local_narrow(d);
      const auto scanned = hull.support_point_by_scan(d);
      ASSERT_EQ(climbed.first, scanned.first) << d.transpose();
      ASSERT_EQ(climbed.second, scanned.second) << d.transpose();
    }
  }
  EXPECT_GE(climbing, 40u);
}

// The climb's premise on every hull: along any direction a vertex below the scan's top by
// more than the rounding band has a neighbour above it, so a climb from any vertex reaches
// the scan's vertex (checked from one random start a direction too). A merged face whose
// ring turns back at a corner once left that corner with two neighbours.
TEST_F(RealHullSupport, EveryVertexBelowTheTopHasAHigherNeighbourAndClimbsToTheScansVertex) {
  std::mt19937 random(11);
  std::normal_distribution<float> normal;
  std::vector<Vector3f> queries;
  for (int k = 0; k < 2000; ++k) queries.emplace_back(normal(random), normal(random), normal(random));
  for (const auto& [name, hull] : hulls) {
    SCOPED_TRACE(name);
    if (hull.vertex_neighbours(0).empty()) continue;
    EXPECT_EQ(phys_collision_testing::climb_traps(hull, queries), 0u);
    for (const Vector3f& d : queries) {
      const auto start = static_cast<std::uint32_t>(random() % hull.point_count());
      ASSERT_EQ(hull.support_point_local_narrow_from(d, start, start).first, hull.support_point_by_scan(d).first)
          << d.transpose() << " from " << start;
    }
  }
}

TEST_F(RealHullSupport, TheFacePickAnswersTheRulesFaceOnEveryHullOfTheHumanoid) {
  const std::vector<Vector3f> queries = directions();
  std::mt19937 random(13);
  for (const auto& [name, hull] : hulls) {
    SCOPED_TRACE(name);
    const float size = std::cbrt(hull.volume());
    for (int k = 0; k < 60; ++k) {
      const Vector3f& d = queries[random() % queries.size()];
      // A plane tester's query: the support vertex of the direction, tolerance 1e-3 of a size.
      const Vector3f support = hull.support_point_local_narrow(d).second;
      ASSERT_EQ(hull.pick_representative_face(d, support, 1e-3f * size).first,
                phys_collision_testing::reference_face_pick(hull, d, support, 1e-3f * size))
          << d.transpose();
      // A hull pair's: a witness some 20 µm inside or outside, tolerance 1e-5 of a size.
      const std::uint32_t face = static_cast<std::uint32_t>(random() % hull.face_count());
      const auto& b = hull.bounding_planes()[face / 4];
      const std::size_t lane = face % 4;
      const Vector3f centroid(b.centroid_x[lane], b.centroid_y[lane], b.centroid_z[lane]);
      const Vector3f normal(b.normal_x[lane], b.normal_y[lane], b.normal_z[lane]);
      for (const float off : {-2e-5f, 2e-5f}) {
        const Vector3f witness = centroid + off * normal;
        ASSERT_EQ(hull.pick_representative_face(-d, witness, 1e-5f * size).first,
                  phys_collision_testing::reference_face_pick(hull, -d, witness, 1e-5f * size))
            << d.transpose() << " at face " << face;
      }
    }
  }
}

}  // namespace
