// Support points of the hulls of a public humanoid's meshes (../shared/real-robots,
// beside the repository), built as the engine builds them: the climb over a hull's
// edges answers the vertex the scan over all vertices answers, for random directions
// and for the axes, where faces and edges tie.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "phys_collision/shapes/convex_hull_polygons.hpp"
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

TEST(RealHullSupport, TheClimbAnswersTheScansVertexOnEveryHullOfTheHumanoid) {
  const std::filesystem::path folder = humanoid_meshes();
  if (!std::filesystem::is_directory(folder))
    GTEST_SKIP() << "the real robots are not there: " << folder << " (../shared/real-robots beside the repository)";
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path());
  std::ranges::sort(files);
  const std::vector<Vector3f> queries = directions();
  std::size_t climbing = 0;
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::vector<Vector3f> corners = stl_corners(file);
    ASSERT_GE(corners.size(), 4u);
    const auto polygons = tarvensim_collision::low::model::hull_faces(corners);
    ASSERT_TRUE(polygons.has_value());
    const auto built = phys_collision::shapes::convex_hull::build_hull_from_convex_polygons(
        polygons->vertices, polygons->face_starts, polygons->indices);
    ASSERT_TRUE(built.has_value());
    const ConvexHull& hull = built->first;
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

}  // namespace
