/*
 * Checks the generated primitives by their geometry (vertex counts, distance from the true
 * surface, winding, normals and tangents), then how Mesh refuses unusable input and interleaves
 * its vertices. The helpers carry the checks the shapes share: corners flattens the index list,
 * expect_outward uses it to compare each triangle with a point inside the shape, and
 * expect_tangent_frames compares tangents with normals. Expected counts are worked out from the
 * tessellation.
 */
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <string>

#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include "app_framework/mesh/mesh.hpp"
#include "app_framework/mesh/primitives.hpp"

namespace {

using namespace app_framework::mesh;

// Copies the 16-bit or 32-bit indices into one 32-bit list, so callers need not visit the variant.
// The mesh must have indices, as the optional is dereferenced unchecked.
std::vector<std::uint32_t> corners(const Mesh& mesh) {
  std::vector<std::uint32_t> out;
  std::visit([&](const auto& list) { out.assign(list.begin(), list.end()); }, *mesh.indices);
  return out;
}

/// Every triangle faces away from `inside(p)`, the shape's axis or centre nearest p,
/// and every vertex normal points outwards too.
void expect_outward(const Mesh& mesh, const std::function<Eigen::Vector3f(const Eigen::Vector3f&)>& inside) {
  const auto c = corners(mesh);
  // The loop reads three corners at a time, so a partial triangle would run past the end. A failed
  // assertion leaves only this helper; the calling test goes on.
  ASSERT_EQ(c.size() % 3, 0u);
  // Counted and reported once, so a mesh with reversed winding gives one failure and not one for
  // every triangle.
  int wrong = 0;
  for (std::size_t t = 0; t < c.size(); t += 3) {
    const Eigen::Vector3f &a = mesh.positions[c[t]], &b = mesh.positions[c[t + 1]], &d = mesh.positions[c[t + 2]];
    const Eigen::Vector3f n = (b - a).cross(d - a);
    // A triangle without area has a normal of about zero, whose dot product would count as wrong
    // below whichever way it faces.
    if (n.norm() < 1e-9f) continue;  // the poles' slivers
    const Eigen::Vector3f centroid = (a + b + d) / 3;
    wrong += n.dot(centroid - inside(centroid)) <= 0;
  }
  EXPECT_EQ(wrong, 0) << "inward triangles";
  for (std::size_t i = 0; i < mesh.positions.size(); ++i)
    EXPECT_GT(mesh.normals[i].dot(mesh.positions[i] - inside(mesh.positions[i])), 0) << "vertex " << i;
}

void expect_tangent_frames(const Mesh& mesh) {
  // Asserted first because the loop indexes the tangents by position.
  ASSERT_EQ(mesh.tangents.size(), mesh.positions.size());
  for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
    const Eigen::Vector3f t = mesh.tangents[i].head<3>();
    EXPECT_NEAR(t.norm(), 1.0f, 1e-5f);
    EXPECT_NEAR(t.dot(mesh.normals[i]), 0.0f, 1e-5f);
    // w holds only a sign, the handedness of the frame, so it is compared exactly; either sign is
    // accepted here.
    EXPECT_EQ(std::abs(mesh.tangents[i].w()), 1.0f);
  }
}

TEST(MeshPrimitives, ACuboidHasFourVerticesPerFaceOutwardNormalsAndTangentsAlongU) {
  const Mesh mesh = cuboid({1.0f, 2.0f, 0.5f});
  // 6 faces × 4 corners: the 8 corners of the box cannot be shared, since each face needs its own
  // normal. Two triangles a face give 6 × 2 × 3 = 36 indices.
  EXPECT_EQ(mesh.positions.size(), 24u);
  EXPECT_EQ(mesh.element_count(), 36u);
  EXPECT_TRUE(std::holds_alternative<std::vector<std::uint16_t>>(*mesh.indices));
  const Aabb box = *mesh.compute_aabb();
  EXPECT_EQ(box.center, Eigen::Vector3f::Zero());
  // The argument holds half extents, so they come back from the box unchanged.
  EXPECT_EQ(box.half_extents, Eigen::Vector3f(1.0f, 2.0f, 0.5f));
  expect_outward(mesh, [](const Eigen::Vector3f&) { return Eigen::Vector3f::Zero(); });
  expect_tangent_frames(mesh);
  // On the +Z face (vertices 16–19) U runs along +X and V down along −Y: tangent +X,
  // and w = −1 because (n × t) = +Y points against the direction V grows.
  EXPECT_EQ(mesh.normals[16], Eigen::Vector3f::UnitZ());
  EXPECT_LT((mesh.tangents[16].head<3>() - Eigen::Vector3f::UnitX()).norm(), 1e-6f);
  EXPECT_EQ(mesh.tangents[16].w(), -1.0f);
  // Position, normal, UV and tangent: 48 bytes a vertex.
  EXPECT_EQ(mesh.layout_key().stride(), 12u + 12u + 8u + 16u);
}

TEST(MeshPrimitives, APlaneIsOneQuadFacingUpWithUvZeroAtMinusXMinusZ) {
  const Mesh mesh = plane({2.0f, 3.0f});
  ASSERT_EQ(mesh.positions.size(), 4u);
  EXPECT_EQ(mesh.element_count(), 6u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(mesh.normals[i], Eigen::Vector3f::UnitY());
    const Eigen::Vector3f& p = mesh.positions[i];
    // The half extents are 2 and 3, so x from −2 to 2 and z from −3 to 3 each map to 0 to 1. The
    // corner (2, −3), for example, has the UV (1, 0).
    EXPECT_EQ(mesh.uvs[i], Eigen::Vector2f((p.x() + 2.0f) / 4.0f, (p.z() + 3.0f) / 6.0f)) << i;
  }
  // A plane has no inside, so the point at y = −1 below each position stands in for it, which
  // makes up the outward direction.
  expect_outward(mesh, [](const Eigen::Vector3f& p) { return Eigen::Vector3f(p.x(), -1.0f, p.z()); });
  expect_tangent_frames(mesh);
}

TEST(MeshPrimitives, IcospheresHaveTheVertexCountOfTheirSubdivisionsOnTheSphere) {
  // With n subdivisions there are 10·(n + 1)² + 2 vertices and 20·(n + 1)² triangles: n = 4 gives
  // 252 and 500.
  for (const auto& [subdivisions, vertices, triangles] :
       std::vector<std::tuple<std::uint32_t, std::size_t, std::size_t>>{{0, 12, 20}, {1, 42, 80}, {4, 252, 500}}) {
    const auto mesh = icosphere(2.0f, subdivisions);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->positions.size(), vertices) << subdivisions;
    EXPECT_EQ(mesh->element_count(), 3 * triangles) << subdivisions;
    for (const auto& p : mesh->positions) EXPECT_NEAR(p.norm(), 2.0f, 1e-5f);
    expect_outward(*mesh, [](const Eigen::Vector3f&) { return Eigen::Vector3f::Zero(); });
  }
  // The two sides of the limit: 79 subdivisions give 10 · 80² + 2 = 64,002 vertices, which 65,535
  // still allows, and 80 give 65,612.
  EXPECT_TRUE(icosphere(1.0f, 79));
  const auto too_many = icosphere(1.0f, 80);
  ASSERT_FALSE(too_many);
  EXPECT_EQ(too_many.error().message(),
            "an icosphere of 80 subdivisions has 65612 vertices, more than 65535 (at most 79 subdivisions)");
}

TEST(MeshPrimitives, ACapsuleLiesOnItsSurfaceWithVRunningDownInProportionToArcLength) {
  const float r = 0.5f, h = 1.0f;
  const Mesh mesh = capsule(r, h);
  // 8 + 1 rows on the top hemisphere, 1 for the cylinder's bottom, 8 below; 33 each.
  EXPECT_EQ(mesh.positions.size(), 18u * 33u);
  // The nearest point on the segment from −h to h on Y, which lies exactly r from any point of the
  // surface: the top pole (0, 1.5, 0) gives (0, 1, 0), 0.5 away.
  auto axis_point = [&](const Eigen::Vector3f& p) { return Eigen::Vector3f(0, std::clamp(p.y(), -h, h), 0); };
  for (const auto& p : mesh.positions) EXPECT_NEAR((p - axis_point(p)).norm(), r, 1e-5f);
  expect_outward(mesh, axis_point);
  expect_tangent_frames(mesh);
  // The top of the cylinder part is a quarter arc (πr/2) down a profile πr + 2h long.
  const float total = std::numbers::pi_v<float> * r + 2 * h;
  // Rows have 33 vertices, so 8 · 33 is the first vertex of row 8, the last of the top hemisphere.
  // Here V is 0.7854 / 3.5708, about 0.22.
  EXPECT_NEAR(mesh.uvs[8 * 33].y(), std::numbers::pi_v<float> * r / 2 / total, 1e-6f);
  EXPECT_EQ(mesh.uvs.front().y(), 0.0f);
  EXPECT_NEAR(mesh.uvs.back().y(), 1.0f, 1e-6f);
}

TEST(MeshPrimitives, ACylinderHasItsSideAndTwoCapsOnItsSurface) {
  const Mesh mesh = cylinder(0.5f, 1.0f);
  EXPECT_EQ(mesh.positions.size(), 2u * 33u + 2u * 34u);
  // The side's 2 × 33 vertices come first and must lie at the radius. The caps' vertices follow
  // and are left out here; the height check below covers all 134.
  for (std::size_t i = 0; i < 66; ++i)
    EXPECT_NEAR(Eigen::Vector2f(mesh.positions[i].x(), mesh.positions[i].z()).norm(), 0.5f, 1e-6f);
  for (const auto& p : mesh.positions) EXPECT_NEAR(std::abs(p.y()), 1.0f, 1e-6f);
  // The caps face along ±Y and the side away from the axis: all away from the centre.
  expect_outward(mesh, [](const Eigen::Vector3f&) { return Eigen::Vector3f::Zero(); });
  expect_tangent_frames(mesh);
}

TEST(Mesh, TangentsAndValidationRefuseMeshesTheyCannotUseAndChangeNothing) {
  Mesh base = plane({1, 1});
  // Emptied so that each case can show that a refused call leaves no tangents behind.
  base.tangents.clear();
  struct Case {
    std::string name;
    std::function<void(Mesh&)> spoil;
    std::string text;
  };
  // Each case spoils one thing in a valid quad. In "bad index" the message names the place in the
  // list, 2, and not the value 4, which is one past the last of the 4 vertices.
  const std::vector<Case> cases{
      {"lines", [](Mesh& m) { m.topology = MeshTopology::LineList; }, "tangents need a triangle list"},
      {"no normals", [](Mesh& m) { m.normals.clear(); }, "tangents need vertex normals"},
      {"no uvs", [](Mesh& m) { m.uvs.clear(); }, "tangents need vertex UVs"},
      {"short uvs", [](Mesh& m) { m.uvs.pop_back(); }, "the mesh has 4 positions but 3 uvs"},
      {"bad index", [](Mesh& m) { m.indices = std::vector<std::uint16_t>{0, 1, 4}; },
       "index 2 of the mesh is out of range for its 4 vertices"},
      {"partial triangle", [](Mesh& m) { m.indices = std::vector<std::uint32_t>{0, 1, 2, 0}; },
       "a triangle list of 4 corners is not whole triangles"},
  };
  for (const Case& c : cases) {
    // A new copy for each case, so that the damage does not add up.
    Mesh mesh = base;
    c.spoil(mesh);
    const auto result = mesh.generate_tangents();
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error().message(), c.text) << c.name;
    EXPECT_TRUE(mesh.tangents.empty()) << c.name;
  }
}

TEST(Mesh, TheLayoutKeyNamesItsAttributesAndInterleavesThemInOrder) {
  Mesh mesh;
  mesh.positions = {{1, 2, 3}};
  mesh.colors = {{0.25f, 0.5f, 0.75f, 1.0f}};
  const MeshVertexLayoutKey key = mesh.layout_key();
  EXPECT_TRUE(key.has(VertexAttribute::Position));
  EXPECT_TRUE(key.has(VertexAttribute::Color));
  EXPECT_FALSE(key.has(VertexAttribute::Normal));
  // 12 bytes of position and 16 of colour. Attributes the mesh lacks take no room, so the colour
  // starts right after the position, at 12.
  EXPECT_EQ(key.stride(), 28u);
  EXPECT_EQ(key.offset(VertexAttribute::Color), 12u);
  const auto bytes = mesh.interleaved_vertices();
  ASSERT_EQ(bytes.size(), 28u);
  float values[7];
  // The 28 bytes are read back as 7 floats: three of position, then four of colour.
  std::memcpy(values, bytes.data(), sizeof values);
  EXPECT_EQ(std::vector<float>(values, values + 7), (std::vector<float>{1, 2, 3, 0.25f, 0.5f, 0.75f, 1.0f}));
  EXPECT_NE(plane({1, 1}).layout_key(), key);
}

}  // namespace
