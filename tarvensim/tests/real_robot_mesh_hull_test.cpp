// The meshes of a public humanoid (../shared/real-robots, beside the repository): each
// cooks into its own convex hull, never the stand-in box. The right elbow's facets are
// coplanar up to the rounding of their coordinates, and merging them left a triangle
// bordered on all three sides by one face, where the hull's growth once gave up: its
// hull holds every vertex of the mesh.

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <variant>

#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include "common_compiler/mesh/stl.hpp"
#include "tarvensim_mesh_cooking/toolkit/single_convex.hpp"

namespace {

using Eigen::Vector3f;
namespace single_convex = tarvensim_mesh_cooking::toolkit::single_convex;

std::filesystem::path humanoid_meshes() {
  const char* root = std::getenv("TARVEN_TESTDATA");
  return std::filesystem::path(root ? root : "../testdata") / ".." / ".." / "shared" / "real-robots" / "unitree_ros" /
         "robots" / "h1_2_description" / "meshes";
}

/// The largest n·p − d over the hull's triangle planes (n unit, outward) and the points p.
/// Slivers, twice their area below (10⁻⁴·`size`)², are left out: the plane of three nearly
/// collinear vertices says nothing of the face they triangulate.
float largest_plane_excess(const tarvensim_mesh_cooking::convex::ConvexHullData& hull,
                           const std::vector<Vector3f>& points, float size) {
  const float min_double_area = (1e-4f * size) * (1e-4f * size);
  float excess = -std::numeric_limits<float>::infinity();
  for (const auto& [a, b, c] : hull.triangles()) {
    const Vector3f& p0 = hull.vertices()[a];
    const Vector3f cross = (hull.vertices()[b] - p0).cross(hull.vertices()[c] - p0);
    if (cross.norm() < min_double_area) continue;
    const Vector3f normal = cross.normalized();
    for (const Vector3f& p : points) excess = std::max(excess, normal.dot(p - p0));
  }
  return excess;
}

TEST(RealRobotMeshHull, EveryMeshOfTheHumanoidCooksIntoItsOwnHullAndTheElbowsHoldsItsVertices) {
  const std::filesystem::path folder = humanoid_meshes();
  if (!std::filesystem::is_directory(folder))
    GTEST_SKIP() << "the real robots are not there: " << folder << " (../shared/real-robots beside the repository)";
  std::size_t meshes = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    SCOPED_TRACE(entry.path().filename().string());
    auto read = common_compiler::mesh::read_stl_file(entry.path());
    ASSERT_TRUE(read.has_value());
    single_convex::CanonicalMesh mesh;
    mesh.name = entry.path().filename().string();
    mesh.vertices = read->vertices;
    const single_convex::SingleConvexOutcome outcome = single_convex::build_single_convex_hull(mesh, std::nullopt);
    const auto* hull = std::get_if<single_convex::Hull>(&outcome);
    ASSERT_NE(hull, nullptr) << "not the mesh's own hull";
    if (mesh.name == "right_elbow_link.STL") {
      const float size = (hull->hull.bound().max - hull->hull.bound().min).norm();
      EXPECT_LE(largest_plane_excess(hull->hull, mesh.vertices, size), 1e-5f * size);
    }
    ++meshes;
  }
  EXPECT_GE(meshes, 50u);
}

}  // namespace
