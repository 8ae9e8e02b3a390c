/*
 * Tests canonicalize_mesh: welding equal vertices, dropping collapsed triangles and unused
 * vertices, computing bounds, and replacing a point cloud by its hull. Two parameterised suites
 * run tables of failing and succeeding meshes, built by small factory functions that pair an input
 * with its expected result. Separate tests cover point clouds, log lines and the vertex hash.
 * Those that check logging read from one shared capture, so lines logged earlier at the same level
 * matter to them.
 */
#include "tarvensim_mesh_cooking/toolkit/canonicalize.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "log_capture.hpp"

namespace tarvensim_mesh_cooking::toolkit::canonicalize {
namespace {

using Points = std::vector<Eigen::Vector3f>;
using Triangles = std::vector<Vec3u>;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

/// A unit cube as 24 vertices, four per face, each carrying its face normal.
MeshData split_cube(bool with_normals) {
  MeshData mesh;
  mesh.name = "cube";
  mesh.triangles.emplace();
  if (with_normals) mesh.normal.emplace();
  for (int axis = 0; axis < 3; ++axis) {
    for (const float side : {0.0f, 1.0f}) {
      // Index of the first vertex of this face. Faces follow in the order of axis, then side, so
      // the face y = 1 starts at 12.
      const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
      for (int corner = 0; corner < 4; ++corner) {
        Eigen::Vector3f p;
        p[axis] = side;
        p[(axis + 1) % 3] = static_cast<float>(corner & 1);
        p[(axis + 2) % 3] = static_cast<float>((corner >> 1) & 1);
        mesh.vertices.push_back(p);
        if (with_normals) mesh.normal->push_back(Eigen::Vector3f::Unit(axis) * (side > 0 ? 1.0f : -1.0f));
      }
      // Corners 0 to 3 lie at (0,0), (1,0), (0,1) and (1,1) in the face plane. Both triangles
      // share the diagonal from 0 to 3; the face y = 1 gives (12, 13, 15) and (12, 15, 14).
      mesh.triangles->emplace_back(base, base + 1, base + 3);
      mesh.triangles->emplace_back(base, base + 3, base + 2);
    }
  }
  return mesh;
}

MeshData mesh_of(Points vertices, std::optional<Triangles> triangles, std::string name = "m") {
  MeshData mesh;
  mesh.name = std::move(name);
  mesh.vertices = std::move(vertices);
  mesh.triangles = std::move(triangles);
  return mesh;
}

// The name becomes part of the generated test name, so it must be unique within the suite and use
// only letters, digits and underscores. The message is compared in full.
struct FailureCase {
  const char* name;
  MeshData mesh;
  std::string message;
};

class CanonicalizeFailure : public testing::TestWithParam<FailureCase> {};

// The meshes in several cases have more than one problem, so the expected message also fixes which
// check runs first.
TEST_P(CanonicalizeFailure, ReportsTheFirstProblemInCheckOrder) {
  const auto result = canonicalize_mesh(GetParam().mesh);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), GetParam().message);
}

// Both lists are wrong for 3 vertices: 2 texture coordinates and 4 normals. Only the normals may
// be reported, although the texture coordinates are set first here.
FailureCase lengths_normal_first() {
  MeshData mesh = mesh_of({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, Triangles{{0, 1, 2}});
  mesh.texcoord.emplace(2);
  mesh.normal.emplace(4);
  return {"normal_length_before_texcoord", mesh, R"(mesh "m" has inconsistent normal length: 4, expected 3)"};
}

// Empty attribute lists match a vertex count of 0, so the mesh passes the length check and is
// reported as having no vertices. A single normal fails the length check before that. In both
// variants the triangle also points at missing vertices, which must not be what is reported.
FailureCase empty_with_attributes(bool one_normal) {
  MeshData mesh = mesh_of({}, Triangles{{0, 1, 2}});
  mesh.texcoord.emplace();
  mesh.tangents.emplace();
  mesh.normal.emplace(one_normal ? 1 : 0);
  return {one_normal ? "zero_vertices_one_normal" : "zero_vertices_empty_attributes", mesh,
          one_normal ? R"(mesh "m" has inconsistent normal length: 1, expected 0)" : R"(mesh "m" has no vertices)"};
}

// Index 7 is out of range for 3 vertices, but the NaN must win: attribute values are checked
// before triangle indices.
FailureCase nan_texcoord_beats_bad_index() {
  MeshData mesh = mesh_of({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, Triangles{{0, 1, 7}});
  mesh.texcoord = std::vector<Eigen::Vector2f>{{0, 0}, {1, 0}, {kNaN, 1}};
  return {"nan_texcoord_of_last_vertex", mesh, R"(mesh "m" contains 1 non-finite vertex attribute values, the first at vertex 2)"};
}

// Triangle numbers in the message count from 0, so the fifth triangle is number 4. Its index 4
// equals the vertex count and is just out of range. The sixth triangle is worse but comes later
// and is not mentioned. The quote in the name checks that names are escaped.
FailureCase index_in_fifth_triangle() {
  Triangles triangles(4, Vec3u(0, 1, 2));
  triangles.emplace_back(0, 1, 4);
  triangles.emplace_back(9, 9, 9);
  return {"index_equal_to_vertex_count",
          mesh_of({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, triangles, "quo\"te"),
          R"(mesh "quo\"te" triangle 4 index 4 is out of range for 4 vertices)"};
}

// The infinity case counts values and not vertices: vertex 1 holds two bad values and vertex 2
// one, which makes 3. In the last case vertices 2 and 3 repeat 0 and 1, so the triangles weld to
// (0, 1, 0) and (1, 1, 0) and none is left.
INSTANTIATE_TEST_SUITE_P(
    Meshes, CanonicalizeFailure,
    testing::Values(lengths_normal_first(), empty_with_attributes(false), empty_with_attributes(true),
                    nan_texcoord_beats_bad_index(), index_in_fifth_triangle(),
                    FailureCase{"all_infinities_counted",
                                mesh_of({{0, 0, 0}, {std::numeric_limits<float>::infinity(), kNaN, 0}, {0, kNaN, 0}},
                                        Triangles{{0, 1, 2}}),
                                R"(mesh "m" contains 3 non-finite vertex attribute values, the first at vertex 1)"},
                    FailureCase{"point_cloud_non_finite", mesh_of({{0, 0, 0}, {kNaN, 0, 0}}, std::nullopt),
                                R"(mesh "m" contains 1 non-finite vertex attribute values, the first at vertex 1)"},
                    FailureCase{"every_triangle_collapses",
                                mesh_of({{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 0, 0}}, Triangles{{0, 1, 2}, {1, 3, 0}}),
                                R"(mesh "m" became empty after removing degenerate triangles)"}),
    [](const auto& info) { return std::string(info.param.name); });

struct SuccessCase {
  const char* name;
  MeshData mesh;
  Points vertices;
  Triangles triangles;
  // Listed as vertices before and after, triangles before and after, and triangles removed as
  // degenerate.
  CanonicalizeStats stats;
};

class CanonicalizeSuccess : public testing::TestWithParam<SuccessCase> {};

// Vertices and triangles are compared in order, so a case also fixes the numbering after welding.
// The bounds are recomputed from the expected vertices, which therefore must not be empty.
TEST_P(CanonicalizeSuccess, WeldsDropsAndBounds) {
  const SuccessCase& c = GetParam();
  const auto result = canonicalize_mesh(c.mesh);
  ASSERT_TRUE(result) << result.error().message();
  const auto& [mesh, stats] = *result;
  EXPECT_EQ(mesh.name, c.mesh.name);
  EXPECT_EQ(mesh.vertices, c.vertices);
  EXPECT_EQ(mesh.triangles, c.triangles);
  EXPECT_EQ(stats, c.stats);
  Eigen::Vector3f lower = c.vertices.front();
  Eigen::Vector3f upper = c.vertices.front();
  for (const auto& v : c.vertices) {
    lower = lower.cwiseMin(v);
    upper = upper.cwiseMax(v);
  }
  EXPECT_EQ(mesh.bounds.min, lower);
  EXPECT_EQ(mesh.bounds.max, upper);
  EXPECT_EQ(mesh.normal.has_value(), c.mesh.normal.has_value());
  if (mesh.normal) {
    EXPECT_EQ(mesh.normal->size(), mesh.vertices.size());
  }
}

// 0.0f and -0.0f compare equal but differ in their bits, and the vertices must stay apart.
// Comparing coordinates cannot show the sign, so it is the count of 4 vertices, not 3, and the
// untouched indices that prove it.
SuccessCase signed_zero() {
  return {"signed_zero_not_welded",
          mesh_of({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-0.0f, 0, 0}}, Triangles{{0, 1, 2}, {3, 2, 1}}),
          {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-0.0f, 0, 0}},
          {{0, 1, 2}, {3, 2, 1}},
          {4, 4, 2, 2, 0}};
}

// The old indices 0 to 4 map to 0, 1, 2, 1, 3. Triangle (0, 3, 4) therefore becomes (0, 1, 3), and
// the totals are 5 to 4 vertices and 3 to 2 triangles with 1 removed.
SuccessCase shared_position_collapses() {
  // Vertex 3 repeats vertex 1, so triangle (1, 3, 2) collapses once they weld.
  return {"shared_position_collapses",
          mesh_of({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}}, Triangles{{0, 1, 2}, {1, 3, 2}, {0, 3, 4}}),
          {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
          {{0, 1, 2}, {0, 1, 3}},
          {5, 4, 3, 2, 1}};
}

// Closing the gap renumbers the triangle from (0, 2, 3) to (0, 1, 2). No triangle is lost, so the
// removed count stays 0.
SuccessCase unused_vertex_removed() {
  // Vertex 1 is far away and unused: it goes, the rest keep their order, and the
  // bounds cover only the kept vertices.
  return {"unused_vertex_removed",
          mesh_of({{0, 0, 0}, {50, 50, 50}, {1, 0, 0}, {0, 2, 0}}, Triangles{{0, 2, 3}}),
          {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}},
          {{0, 1, 2}},
          {4, 3, 1, 1, 0}};
}

// With normals, the three copies of a corner have different normals and nothing welds, so the
// output equals the input. Without them, 24 vertices weld to 8 while all 12 triangles survive.
SuccessCase cube(bool with_normals) {
  MeshData mesh = split_cube(with_normals);
  if (with_normals) {
    Triangles triangles(mesh.triangles->begin(), mesh.triangles->end());
    Points vertices = mesh.vertices;
    return {"cube_with_normals_keeps_24", mesh, vertices, triangles, {24, 24, 12, 12, 0}};
  }
  // First appearances: the x faces give the 8 corners in their order of listing.
  Points corners;
  // The expected result is worked out by plain search on position, independently of the hash that
  // canonicalization can use.
  for (const auto& v : mesh.vertices) {
    if (std::find(corners.begin(), corners.end(), v) == corners.end()) corners.push_back(v);
  }
  Triangles triangles;
  for (const Vec3u& t : *mesh.triangles) {
    Vec3u mapped;
    for (int k = 0; k < 3; ++k) {
      mapped[k] = static_cast<std::uint32_t>(std::find(corners.begin(), corners.end(), mesh.vertices[t[k]]) -
                                             corners.begin());
    }
    triangles.push_back(mapped);
  }
  return {"cube_without_normals_welds_to_8", mesh, corners, triangles, {24, 8, 12, 12, 0}};
}

INSTANTIATE_TEST_SUITE_P(Meshes, CanonicalizeSuccess,
                         testing::Values(cube(true), cube(false), signed_zero(), shared_position_collapses(),
                                         unused_vertex_removed()),
                         [](const auto& info) { return std::string(info.param.name); });

// An empty triangle list is treated as a point cloud. The fifth point lies inside the tetrahedron
// of the other four, so the hull keeps 4 vertices and makes 4 triangles, while the source triangle
// count stays 0.
TEST(Canonicalize, AnEmptyTriangleListMakesThePointCloudHullAndDropsAttributesWithOneWarning) {
  auto& log = test::LogCapture::installed();
  MeshData mesh = mesh_of({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.1f, 0.1f, 0.1f}}, Triangles{}, "cloud");
  // Both lists have 5 entries to match the vertices, otherwise the length check would reject the
  // mesh. No tangents are set, so the warning must name only normal and texcoord.
  mesh.normal.emplace(5, Eigen::Vector3f::UnitZ());
  mesh.texcoord.emplace(5, Eigen::Vector2f::Zero());
  const auto result = canonicalize_mesh(mesh);
  ASSERT_TRUE(result);
  const auto& [canonical, stats] = *result;
  EXPECT_EQ(canonical.vertices, (Points{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
  EXPECT_EQ(canonical.triangles.size(), 4u);
  EXPECT_FALSE(canonical.normal || canonical.texcoord || canonical.tangents);
  EXPECT_EQ(stats, (CanonicalizeStats{5, 4, 0, 4, 0}));
  EXPECT_EQ(canonical.bounds.min, Eigen::Vector3f(0, 0, 0));
  EXPECT_EQ(canonical.bounds.max, Eigen::Vector3f(1, 1, 1));
  const auto warnings = log.take(tarven_log::Level::Warn);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].target, "tarvensim_mesh_cooking::toolkit::canonicalize");
  EXPECT_EQ(warnings[0].message,
            "point-cloud mesh \"cloud\" includes normal, texcoord attribute(s), but convex hull canonicalization has "
            "no source face topology to map them onto generated hull faces; dropping these attributes");
}

// Here the triangle list is absent instead of empty. Flat points have no volume, so the hull comes
// back as a box padded along z, with 8 vertices and 12 triangles; the vertex count grows from 4 to
// 8. The state is only warned about and the result still counts as success.
TEST(Canonicalize, FourCoplanarPointsWarnWithTheStateAndKeepTheBox) {
  auto& log = test::LogCapture::installed();
  const auto result = canonicalize_mesh(mesh_of({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, std::nullopt, "flat"));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->first.vertices.size(), 8u);
  EXPECT_EQ(result->first.triangles.size(), 12u);
  EXPECT_EQ(result->second, (CanonicalizeStats{4, 8, 0, 12, 0}));
  EXPECT_FLOAT_EQ(result->first.bounds.min.z(), -0.05f);
  const auto warnings = log.take(tarven_log::Level::Warn);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].message, "point-cloud hull for mesh \"flat\" state: VolumeTooSmall");
}

TEST(Canonicalize, DebugSummaryLine) {
  auto& log = test::LogCapture::installed();
  // Takes the debug lines of earlier tests out of the shared capture, so that the count of one
  // below covers this call alone.
  log.take(tarven_log::Level::Debug);
  ASSERT_TRUE(canonicalize_mesh(split_cube(false)));
  const auto lines = log.take(tarven_log::Level::Debug);
  ASSERT_EQ(lines.size(), 1u);
  // The elapsed time changes from run to run, so only the text before it and the closing unit
  // letter are compared.
  const std::string prefix =
      "canonicalized mesh \"cube\": vertices 24 -> 8, triangles 12 -> 12, removed_degenerate_triangles=0, elapsed=";
  ASSERT_EQ(lines[0].message.substr(0, prefix.size()), prefix);
  EXPECT_EQ(lines[0].message.back(), 's');
}

// Vertices 0 and 1 are equal and must hash alike, while vertex 2 differs only in the sign of z.
// Flipping the normal of vertex 1 afterwards must change its hash too, which shows that normals
// take part.
TEST(Canonicalize, UniqueVertexHashReadsEveryWord) {
  UniqueVertices unique;
  unique.positions = {{1, 2, 3}, {1, 2, 3}, {1, 2, -3}};
  unique.normals = std::vector<Eigen::Vector3f>{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  EXPECT_EQ(hash_unique_vertex(unique, 0), hash_unique_vertex(unique, 1));
  EXPECT_NE(hash_unique_vertex(unique, 0), hash_unique_vertex(unique, 2));
  (*unique.normals)[1] = {0, 0, -1};
  EXPECT_NE(hash_unique_vertex(unique, 0), hash_unique_vertex(unique, 1));
}

}  // namespace
}  // namespace tarvensim_mesh_cooking::toolkit::canonicalize
