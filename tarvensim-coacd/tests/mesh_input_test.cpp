/*
 * Checks two steps that bring a mesh into CoACD's form: prepare_mesh_input widens float vertices
 * to flat doubles and filters triangles, while MeshRef::create validates flat arrays and exposes
 * them through native(). Small hand-made meshes give exact expected arrays and counts. Rejections
 * are table-driven and compare whole messages, so wording and order of checks are both tested.
 */
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tarvensim_coacd/mesh_input.hpp"
#include "tarvensim_coacd/mesh_ref.hpp"

namespace tarvensim_coacd {
namespace {

using Vec3u = velkora_scene_descriptor::mesh::binary_mesh_deser::Vec3u;

// nullopt for triangles means a mesh without an index list, which is a different input from an
// empty list.
MeshData mesh_of(std::vector<Eigen::Vector3f> vertices, std::optional<std::vector<Vec3u>> triangles) {
  MeshData mesh;
  mesh.vertices = std::move(vertices);
  mesh.triangles = std::move(triangles);
  return mesh;
}

// A tetrahedron: four vertices, four faces.
MeshData tetrahedron() {
  return mesh_of({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                 std::vector<Vec3u>{{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}});
}

TEST(PrepareMeshInput, WidensVerticesAndKeepsTriangles) {
  const auto input = prepare_mesh_input(tetrahedron());
  ASSERT_TRUE(input.has_value()) << input.error().message();
  EXPECT_EQ(input->vertices, (std::vector<double>{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}));
  EXPECT_EQ(input->triangles, (std::vector<std::int32_t>{0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3}));
  EXPECT_EQ(input->input_triangle_count, 4u);
}

TEST(PrepareMeshInput, DropsDegenerateTrianglesButCountsThem) {
  MeshData mesh = tetrahedron();
  mesh.vertices.push_back({2, 0, 0});  // collinear with vertices 0 and 1
  // Three distinct indices but zero area, so comparing indices would not catch it; the next
  // triangle repeats one index. Both are dropped yet counted: 4 · 3 = 12 indices remain, while the
  // input count is 4 + 2 = 6.
  mesh.triangles->push_back({0, 1, 4});
  mesh.triangles->push_back({3, 3, 3});
  const auto input = prepare_mesh_input(mesh);
  ASSERT_TRUE(input.has_value()) << input.error().message();
  EXPECT_EQ(input->triangles.size(), 12u);
  EXPECT_EQ(input->input_triangle_count, 6u);
}

TEST(PrepareMeshInput, WithoutTriangleListTakesVertexTriples) {
  // The triples are (0, 1, 2) and (3, 4, 5); the second has coincident corners, so it is counted
  // but not kept.
  MeshData mesh = mesh_of({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}, {5, 5, 5}, {5, 5, 5}}, std::nullopt);
  const auto input = prepare_mesh_input(mesh);
  ASSERT_TRUE(input.has_value()) << input.error().message();
  EXPECT_EQ(input->triangles, (std::vector<std::int32_t>{0, 1, 2}));
  EXPECT_EQ(input->input_triangle_count, 2u);
}

TEST(PrepareMeshInput, RejectsBadMeshesWithTheirMessages) {
  // The index 1u << 31 is also past the three vertices, so its message shows that the i32 range is
  // tested first. An empty triangle list is rejected although its vertices would form a valid
  // triple; it must not be treated like nullopt.
  const struct {
    const char* label;
    MeshData mesh;
    std::string message;
  } cases[] = {
      {"index past the vertices", mesh_of({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, std::vector<Vec3u>{{0, 1, 3}}),
       "invalid input: triangle index 3 is out of bounds for 3 vertices"},
      {"index with the top bit set", mesh_of({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, std::vector<Vec3u>{{0, 1u << 31, 2}}),
       "invalid input: triangle index 2147483648 does not fit into i32"},
      {"only a collinear triangle", mesh_of({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, std::vector<Vec3u>{{0, 1, 2}}),
       "invalid input: mesh has no valid triangles after filtering degenerate triangles"},
      {"empty triangle list", mesh_of({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, std::vector<Vec3u>{}),
       "invalid input: mesh has no valid triangles after filtering degenerate triangles"},
      {"seven vertices without triangles",
       mesh_of({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}}, std::nullopt),
       "invalid input: non-indexed mesh vertex count (7) is not a multiple of 3"},
      {"no vertices", mesh_of({}, std::nullopt),
       "invalid input: mesh has no valid triangles after filtering degenerate triangles"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto input = prepare_mesh_input(c.mesh);
    ASSERT_FALSE(input.has_value());
    EXPECT_EQ(input.error().message(), c.message);
  }
}

TEST(MeshRef, ChecksLengthsAndIndicesInOrder) {
  const std::vector<double> triangle_vertices{0, 0, 0, 1, 0, 0, 0, 1, 0};
  // Some rows break two rules at once to fix which is reported: the first has both lengths at 4,
  // and the third has indices but no vertices for them.
  const struct {
    const char* label;
    std::vector<double> vertices;
    std::vector<std::int32_t> triangles;
    std::string message;
  } cases[] = {
      {"vertices length", {0, 0, 0, 1}, {0, 0, 0, 0}, "invalid input: vertices length (4) is not a multiple of 3"},
      {"triangles length", triangle_vertices, {0, 1}, "invalid input: triangles length (2) is not a multiple of 3"},
      {"no vertex", {}, {0, 1, 2}, "invalid input: mesh must contain at least one vertex"},
      {"no triangle", triangle_vertices, {}, "invalid input: mesh must contain at least one triangle"},
      {"negative index", triangle_vertices, {0, -1, 2}, "invalid input: triangle index -1 is negative"},
      {"index out of bounds", triangle_vertices, {0, 1, 3},
       "invalid input: triangle index 3 is out of bounds for 3 vertices"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto ref = MeshRef::create(c.vertices, c.triangles);
    ASSERT_FALSE(ref.has_value());
    EXPECT_EQ(ref.error().message(), c.message);
  }
  const std::vector<std::int32_t> triangles{0, 1, 2};
  const auto ref = MeshRef::create(triangle_vertices, triangles);
  ASSERT_TRUE(ref.has_value());
  // Pointer equality shows that the ref borrows the caller's arrays instead of copying them, so
  // both vectors must outlive it. The counts are in vertices and triangles, 9 / 3 and 3 / 3, not
  // in array elements.
  EXPECT_EQ(ref->native().vertices_ptr, triangle_vertices.data());
  EXPECT_EQ(ref->native().vertices_count, 3u);
  EXPECT_EQ(ref->native().triangles_ptr, triangles.data());
  EXPECT_EQ(ref->native().triangles_count, 1u);
}

}  // namespace
}  // namespace tarvensim_coacd
