/*
 * Tests the functions that build render meshes from plain data: vertex normals weighted by area,
 * the conversion of a canonical mesh, and the grid and surface of a height field. Two builders
 * supply the input, flat_grid a square with known normals and UVs and three_by_four a small height
 * field, so that expected values can be worked out by hand. Conversion reports bad input through
 * its result, while a height field of the wrong size throws a Fault.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tarven_log_testing/log_capture.hpp"
#include "tarvenapp/loader/render_mesh.hpp"

namespace tarvenapp::loader {
namespace {

using tarvensim_mesh_cooking::toolkit::canonicalize::CanonicalMesh;
using Vec3u = Eigen::Matrix<std::uint32_t, 3, 1>;

TEST(AreaWeightedNormals, FacesCountByTheirArea) {
  // Vertex 0 is shared by a face of area 1/2 facing +Z and one of area 2 facing +X.
  const std::vector<Eigen::Vector3f> positions{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 0, 2}};
  const std::vector<Vec3u> triangles{{0, 1, 2}, {0, 3, 4}};
  const std::vector<Eigen::Vector3f> normals = area_weighted_normals(positions, triangles);
  ASSERT_EQ(normals.size(), positions.size());
  // Twice the areas: 1 along +Z and 4 along +X.
  EXPECT_TRUE(normals[0].isApprox(Eigen::Vector3f(4, 0, 1).normalized())) << normals[0].transpose();
  // Vertices 1 and 3 belong to one face each and take its direction, whatever its area.
  EXPECT_TRUE(normals[1].isApprox(Eigen::Vector3f::UnitZ()));
  EXPECT_TRUE(normals[3].isApprox(Eigen::Vector3f::UnitX()));
}

// Three points on a line have a zero cross product, which has no direction to normalize; the
// result is exactly +Z and not NaN.
TEST(AreaWeightedNormals, DegenerateFansFallBackToUp) {
  const std::vector<Eigen::Vector3f> positions{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  EXPECT_EQ(area_weighted_normals(positions, {Vec3u(0, 1, 2)})[1], Eigen::Vector3f::UnitZ());
}

/// A unit square in the XY plane of `n` × `n` cells, with UVs.
CanonicalMesh flat_grid(std::uint32_t n) {
  // Only vertices, triangles and UVs are filled in; tests add normals and tangents as they need
  // them. `n` must be at least 1, as 0 would divide zero by zero.
  CanonicalMesh mesh;
  mesh.name = "grid";
  std::vector<Eigen::Vector2f> uvs;
  for (std::uint32_t row = 0; row <= n; ++row) {
    for (std::uint32_t col = 0; col <= n; ++col) {
      mesh.vertices.emplace_back(float(col) / float(n), float(row) / float(n), 0.0f);
      uvs.emplace_back(float(col) / float(n), float(row) / float(n));
    }
  }
  for (std::uint32_t row = 0; row < n; ++row) {
    for (std::uint32_t col = 0; col < n; ++col) {
      // Vertices lie row by row, n + 1 to a row, so a + 1 is the neighbour along X and a + n + 1
      // the one along Y. Both triangles run counter-clockwise seen from +Z and so face up; for n =
      // 1 they are (0, 1, 3) and (0, 3, 2).
      const std::uint32_t a = row * (n + 1) + col;
      mesh.triangles.emplace_back(a, a + 1, a + n + 2);
      mesh.triangles.emplace_back(a, a + n + 2, a + n + 1);
    }
  }
  mesh.texcoord = uvs;
  return mesh;
}

TEST(ConvertCanonicalMesh, KeepsWhatTheMeshHasAndFillsTheRest) {
  struct Case {
    const char* what;
    // The first three say what the input mesh carries, the last is the argument that asks for
    // tangents.
    bool with_uvs, with_normals, with_tangents, needs_tangents;
    bool tangents_out;
    // Tangents cannot be generated without UVs. That costs a warning and leaves them out, but the
    // conversion still succeeds.
    bool warns;
  };
  const std::vector<Case> cases{
      {"bare", false, false, false, false, false, false},
      {"normals kept", true, true, false, false, false, false},
      {"tangents kept", true, true, true, false, true, false},
      {"tangents generated", true, false, false, true, true, false},
      {"no uvs to generate from", false, false, false, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CanonicalMesh mesh = flat_grid(1);
    if (!c.with_uvs) mesh.texcoord.reset();
    // A unit vector other than the +Z that would be computed for a flat grid, so kept and computed
    // normals can be told apart.
    if (c.with_normals) mesh.normal = std::vector<Eigen::Vector3f>(4, Eigen::Vector3f(0, 0.6f, 0.8f));
    // The −1 in w serves the same end: the values must come through unchanged.
    if (c.with_tangents) mesh.tangents = std::vector<Eigen::Vector4f>(4, Eigen::Vector4f(1, 0, 0, -1));
    const tarven_log_testing::LogCapture log;
    auto converted = convert_canonical_mesh(mesh, false, c.needs_tangents);
    ASSERT_TRUE(converted) << converted.error().message();
    EXPECT_EQ(converted->positions, mesh.vertices);
    EXPECT_EQ(converted->indices, (app_framework::mesh::Indices{std::vector<std::uint32_t>{0, 1, 3, 0, 3, 2}}));
    EXPECT_EQ(converted->uvs.size(), c.with_uvs ? 4u : 0u);
    ASSERT_EQ(converted->normals.size(), 4u);
    const Eigen::Vector3f normal = c.with_normals ? Eigen::Vector3f(0, 0.6f, 0.8f) : Eigen::Vector3f::UnitZ();
    EXPECT_TRUE(converted->normals[0].isApprox(normal));
    EXPECT_EQ(converted->tangents.size(), c.tangents_out ? 4u : 0u);
    if (c.with_tangents) {
      EXPECT_EQ(converted->tangents[0], Eigen::Vector4f(1, 0, 0, -1));
    } else if (c.tangents_out) {
      // U grows along X in flat_grid, so a generated tangent points along +X. Its sign in w is not
      // compared.
      EXPECT_TRUE(converted->tangents[0].head<3>().isApprox(Eigen::Vector3f::UnitX()));
    }
    // The reason between the two pieces of the message is left open.
    const bool warned =
        log.text().find("warning|vsd mesh \"grid\" tangent generating failed : ") != std::string::npos &&
                        log.text().find(", normal map may not work correctly.") != std::string::npos;
    EXPECT_EQ(warned, c.warns) << log.text();
  }
}

TEST(ConvertCanonicalMesh, SimplifiesWhenAsked) {
  const CanonicalMesh mesh = flat_grid(16);
  auto full = convert_canonical_mesh(mesh, false, false);
  auto simplified = convert_canonical_mesh(mesh, true, false);
  ASSERT_TRUE(full && simplified);
  // 16 · 16 cells of two triangles have 1536 indices; the simplified mesh must stay below 1536 / 4
  // = 384, that is under 128 triangles.
  EXPECT_EQ(full->element_count(), 16u * 16u * 6u);
  EXPECT_LT(simplified->element_count(), full->element_count() / 4) << "a flat grid loses most of its triangles";
  // An empty mesh would pass the upper bound as well.
  EXPECT_GT(simplified->element_count(), 0u);
  const auto box = simplified->compute_aabb();
  ASSERT_TRUE(box);
  EXPECT_TRUE(box->half_extents.isApprox(Eigen::Vector3f(0.5f, 0.5f, 0))) << "the outline stays";
}

TEST(ConvertCanonicalMesh, WithoutTrianglesIsAnError) {
  CanonicalMesh mesh = flat_grid(1);
  mesh.triangles.clear();
  // The check has to hold on both paths, with and without simplification.
  for (const bool simplify : {false, true}) {
    auto converted = convert_canonical_mesh(mesh, simplify, false);
    ASSERT_FALSE(converted);
    EXPECT_EQ(converted.error().message(), "canonical render mesh must have explicit triangles");
  }
}

// Heights run row by row from 0 to 1.1 in steps of 0.1, so a sample's height tells its index.
// `size` holds half extents: the field is 1 wide in X and 0.5 in Y.
tarvensim_core::model::hfield::HField three_by_four() {
  tarvensim_core::model::hfield::HField field;
  field.nrow = 3;
  field.ncol = 4;
  field.size = {0.5f, 0.25f};
  for (int i = 0; i < 12; ++i) field.heights.push_back(0.1f * static_cast<float>(i));
  return field;
}

TEST(HFieldMesh, GridIsCentredWithHeightsAlongZ) {
  const app_framework::mesh::Mesh grid = hfield_grid(three_by_four());
  ASSERT_EQ(grid.positions.size(), 12u);
  ASSERT_EQ(grid.element_count(), 36u);
  // Samples 2·size/(n − 1) apart, dx = 1/3 and dy = 0.25, spanning ±size; row 2,
  // column 1: (1/3 − 0.5, 0.25·2 − 0.25, h[9]).
  EXPECT_TRUE(grid.positions[9].isApprox(Eigen::Vector3f(-1.0f / 6.0f, 0.25f, 0.9f)));
  // Half the offset from the grid's corner, (1/3, 0.5) / 2, and not the fractions of the grid,
  // which would be 1/3 and 1.
  EXPECT_TRUE(grid.uvs[9].isApprox(Eigen::Vector2f(1.0f / 6.0f, 0.25f)));
  EXPECT_FLOAT_EQ(grid.positions[11].x(), 0.5f);
  EXPECT_FLOAT_EQ(grid.positions[0].y(), -0.25f);
  // The first cell has corners 0, 1, 4 and 5, as a row holds 4 samples. It is split along the
  // diagonal from 1 to 4, and both halves run counter-clockwise seen from above.
  const auto& indices = std::get<std::vector<std::uint32_t>>(*grid.indices);
  EXPECT_EQ(std::vector<std::uint32_t>(indices.begin(), indices.begin() + 6),
            (std::vector<std::uint32_t>{0, 1, 4, 1, 5, 4}));
  const auto box = grid.compute_aabb();
  ASSERT_TRUE(box);
  // Z is left out: heights are not centred, here they run from 0 to 1.1.
  EXPECT_TRUE(box->center.head<2>().isZero(1e-6f)) << "centred in X and Y";
}

// Corners are not shared between triangles, so each can carry the normal of its own face; hence 36
// vertices and no index list.
TEST(HFieldMesh, SurfaceHasOneVertexPerCornerWithFlatNormals) {
  const app_framework::mesh::Mesh surface = hfield_mesh(three_by_four());
  ASSERT_EQ(surface.positions.size(), 36u);
  EXPECT_FALSE(surface.indices);
  EXPECT_TRUE(surface.tangents.empty());
  ASSERT_EQ(surface.normals.size(), 36u);
  // Steps over whole triangles, recomputing the face normal from the positions. The order of the
  // corners decides its sign, which the check on Z pins down.
  for (std::size_t t = 0; t < 36; t += 3) {
    const Eigen::Vector3f a = surface.positions[t], b = surface.positions[t + 1], c = surface.positions[t + 2];
    const Eigen::Vector3f face = (b - a).cross(c - a).normalized();
    for (std::size_t k = 0; k < 3; ++k) EXPECT_TRUE(surface.normals[t + k].isApprox(face)) << "triangle " << t / 3;
    EXPECT_GT(face.z(), 0.0f) << "the surface faces up";
  }
}

TEST(HFieldMesh, HeightsThatDoNotFillTheGridFault) {
  tarvensim_core::model::hfield::HField field = three_by_four();
  // Leaves 11 heights for 3 · 4 = 12 samples.
  field.heights.pop_back();
  EXPECT_THROW(hfield_grid(field), tarven_utils::Fault);
}

}  // namespace
}  // namespace tarvenapp::loader
