#include "tarvensim_mesh_cooking/toolkit/meshopt.hpp"

#include <set>

#include <gtest/gtest.h>

namespace tarvensim_mesh_cooking::toolkit::meshopt {
namespace {

/// A flat n × n grid of unit cells in z = 0 (2·n² triangles), plus one vertex no
/// triangle uses.
MeshData flat_grid(int n) {
  MeshData mesh;
  mesh.name = "robot";
  for (int y = 0; y <= n; ++y) {
    for (int x = 0; x <= n; ++x) mesh.vertices.emplace_back(static_cast<float>(x), static_cast<float>(y), 0.0f);
  }
  mesh.vertices.emplace_back(50.0f, 50.0f, 50.0f);
  mesh.triangles.emplace();
  auto at = [n](int x, int y) { return static_cast<std::uint32_t>(y * (n + 1) + x); };
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      mesh.triangles->emplace_back(at(x, y), at(x + 1, y), at(x + 1, y + 1));
      mesh.triangles->emplace_back(at(x, y), at(x + 1, y + 1), at(x, y + 1));
    }
  }
  return mesh;
}

TEST(Simplify, TargetIndexCounts) {
  const std::pair<std::size_t, std::size_t> cases[] = {{300, 45}, {30, 3}, {3, 0}, {0, 0}, {2400, 360}};
  for (const auto& [indices, target] : cases) EXPECT_EQ(target_index_count(indices), target) << indices;
}

TEST(Simplify, FlatGridShrinksToTheTargetAndKeepsItsAttributes) {
  MeshData mesh = flat_grid(20);
  mesh.tangents.emplace(mesh.vertices.size(), Eigen::Vector4f(1, 0, 0, 1));
  mesh.texcoord.emplace();
  for (const auto& v : mesh.vertices) mesh.texcoord->emplace_back(v.x() / 20, v.y() / 20);
  const std::size_t index_count = mesh.triangles->size() * 3;

  const auto simplified = simplify(mesh);
  ASSERT_TRUE(simplified) << simplified.error();
  EXPECT_EQ(simplified->name, "simplified:robot");
  ASSERT_TRUE(simplified->triangles);
  const auto& triangles = *simplified->triangles;
  ASSERT_FALSE(triangles.empty());
  EXPECT_LE(triangles.size() * 3, target_index_count(index_count));
  EXPECT_FALSE(simplified->normal);
  ASSERT_TRUE(simplified->tangents && simplified->texcoord);
  EXPECT_EQ(simplified->tangents->size(), simplified->vertices.size());
  EXPECT_EQ(simplified->texcoord->size(), simplified->vertices.size());
  // Every kept vertex is used (the stray one is gone), lies in the plane and keeps its
  // texture coordinate and tangent.
  std::set<std::uint32_t> used;
  for (const auto& t : triangles) used.insert({t[0], t[1], t[2]});
  EXPECT_EQ(used.size(), simplified->vertices.size());
  for (std::size_t i = 0; i < simplified->vertices.size(); ++i) {
    const auto& v = simplified->vertices[i];
    EXPECT_EQ(v.z(), 0.0f);
    EXPECT_EQ((*simplified->texcoord)[i], Eigen::Vector2f(v.x() / 20, v.y() / 20));
    EXPECT_EQ((*simplified->tangents)[i], Eigen::Vector4f(1, 0, 0, 1));
  }
  // The covered area stays the whole 20 × 20 square.
  float area = 0.0f;
  for (const auto& t : triangles) {
    const auto& a = simplified->vertices[t[0]];
    area += 0.5f * (simplified->vertices[t[1]] - a).cross(simplified->vertices[t[2]] - a).z();
  }
  EXPECT_NEAR(area, 400.0f, 1e-3f);
}

TEST(Simplify, OneTriangleTargetsZeroAndNormalsStay) {
  MeshData mesh;
  mesh.name = "tri";
  mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  mesh.normal.emplace(3, Eigen::Vector3f(0, 0, 1));
  mesh.triangles.emplace(1, velkora_scene_descriptor::mesh::binary_mesh_deser::Vec3u(0, 1, 2));
  const auto simplified = simplify(mesh);
  ASSERT_TRUE(simplified);
  ASSERT_TRUE(simplified->normal);
  EXPECT_EQ(simplified->normal->size(), simplified->vertices.size());
  // Whatever is kept of the triangle, no vertex outlives it.
  EXPECT_LE(simplified->triangles->size(), 1u);
  EXPECT_EQ(simplified->vertices.size(), simplified->triangles->size() * 3);
}

TEST(Simplify, Errors) {
  MeshData cloud;
  cloud.vertices = {{0, 0, 0}};
  EXPECT_EQ(simplify(cloud).error(), "canonical mesh simplification requires explicit triangles");
  MeshData bad = flat_grid(1);
  (*bad.triangles)[1][2] = 9;
  EXPECT_EQ(simplify(bad).error(), "triangle 1 references vertex 9, but vertex count is 5");
}

}  // namespace
}  // namespace tarvensim_mesh_cooking::toolkit::meshopt
