/*
 * Tests the path from point cloud to triangle mesh by checking exact vertices, index counts,
 * bounds and enclosed volume. Separate cases cover deduplication, the boxes substituted for
 * degenerate input, the face limit, vertex order, scaling and centring. Several tests compare
 * floats exactly, which works because their coordinates are small integers or differ by a power of
 * two.
 */
#include "phys_geom/convex_hull/convex_hull.hpp"

#include <numbers>
#include <random>

#include <Eigen/Geometry>
#include <gtest/gtest.h>

namespace phys_geom::convex_hull {
namespace {

using Points = std::vector<Eigen::Vector3f>;

// Bits 0, 1 and 2 of k choose the sign on x, y and z, so corner 0 is the all-negative one and
// corner 7 the all-positive one.
Points cube_corners(float half, const Eigen::Vector3f& center = Eigen::Vector3f::Zero()) {
  Points corners;
  for (int k = 0; k < 8; ++k) {
    corners.push_back(center + Eigen::Vector3f((k & 1) ? half : -half, (k & 2) ? half : -half, (k & 4) ? half : -half));
  }
  return corners;
}

/// Signed volume of a closed triangle mesh (positive when wound counter-clockwise seen from outside).
double mesh_volume(const ConvexMesh& mesh) {
  double volume = 0.0;
  for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const Eigen::Vector3d a = mesh.vertices[mesh.indices[t]].cast<double>();
    const Eigen::Vector3d b = mesh.vertices[mesh.indices[t + 1]].cast<double>();
    const Eigen::Vector3d c = mesh.vertices[mesh.indices[t + 2]].cast<double>();
    // Each triangle spans a signed tetrahedron with the origin. On a closed mesh the parts outside
    // the solid cancel, so the mesh need not contain the origin.
    volume += a.dot(b.cross(c)) / 6.0;
  }
  return volume;
}

std::pair<Eigen::Vector3f, Eigen::Vector3f> bounds(const Points& points) {
  // Seeded from the first point, so the list must not be empty.
  Eigen::Vector3f lower = points.front();
  Eigen::Vector3f upper = points.front();
  for (const auto& p : points) {
    lower = lower.cwiseMin(p);
    upper = upper.cwiseMax(p);
  }
  return {lower, upper};
}

TEST(ConvexHull, CubeGivesEightVerticesSixQuadsTwelveTriangles) {
  const Points corners = cube_corners(1.0f, {3.0f, 0.0f, -2.0f});
  const QuickHullOptions options{.tolerance = 2.220446049250313e-13,
                                 .plane_tolerance = 2.220446049250313e-13,
                                 .outside_tolerance = 2.220446049250313e-13,
                                 .max_faces = 8191,
                                 .auto_tolerance = true};
  std::vector<Eigen::Vector3d> wide;
  for (const auto& c : corners) wide.push_back(c.cast<double>());
  // Calls the builder directly, so deduplication, centring and unit scaling take no part in this
  // half of the test.
  const auto hull = new_impl(wide, options);
  ASSERT_TRUE(hull);
  EXPECT_EQ(hull->state, ConvexHullConstructState::Success);
  EXPECT_EQ(hull->vertices, corners);
  ASSERT_EQ(hull->faces.size(), 6u);
  // Six quads of four indices each: coplanar triangles must have been merged into one face.
  EXPECT_EQ(hull->indices.size(), 24u);
  EXPECT_FLOAT_EQ(hull->volume, 8.0f);
  // Six faces of 2 × 2 have an area of 24, and the field holds twice that.
  EXPECT_FLOAT_EQ(hull->double_area, 48.0f);
  EXPECT_TRUE(hull->center_of_mass.isApprox(Eigen::Vector3f(3.0f, 0.0f, -2.0f)));
  // `new_impl` leaves the shift empty; only the mesh builders' shared path fills it in.
  EXPECT_FALSE(hull->shift);
  for (const ConvexHullFace& face : hull->faces) {
    // The averaged centre must lie on the face's own plane.
    EXPECT_FLOAT_EQ(face.normal.dot(face.center), face.offset);
    // For a unit normal the absolute components sum to 1 only when it points along an axis; any
    // tilt makes the sum larger.
    EXPECT_FLOAT_EQ(face.normal.cwiseAbs().sum(), 1.0f);
  }

  const auto mesh = build_convex_mesh(corners, false);
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->second, ConvexHullConstructState::Success);
  EXPECT_EQ(mesh->first.vertices, corners);
  // Each quad fans into two triangles, so 6 × 2 × 3 indices.
  EXPECT_EQ(mesh->first.indices.size(), 36u);
  EXPECT_NEAR(mesh_volume(mesh->first), 8.0, 1e-5);
}

TEST(ConvexHull, DuplicatedCornersGiveTheSameHull) {
  Points twice = cube_corners(0.5f);
  const Points once = twice;
  // The copies come after the originals and the earlier point of a cell is kept, so the builder
  // receives the same list both times and even the indices must agree.
  twice.insert(twice.end(), once.begin(), once.end());
  const auto a = build_convex_mesh(once, false);
  const auto b = build_convex_mesh(twice, false);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->first.vertices, b->first.vertices);
  EXPECT_EQ(a->first.indices, b->first.indices);
}

TEST(ConvexHull, DedupDropsAPointInTheSameCell) {
  // Bounding-box diagonal 1, so the cell is 1e-7.
  const std::vector<Eigen::Vector3d> points{{0.0, 0.0, 0.0},
                                            {1.0 / std::sqrt(3.0), 1.0 / std::sqrt(3.0), 1.0 / std::sqrt(3.0)},
                                            {0.3, 0.3, 0.3},
                                            {0.3 + 1e-9, 0.3, 0.3},
                                            {0.3 + 1e-6, 0.3, 0.3}};
  const auto kept = dedup_close_points(points);
  ASSERT_EQ(kept.size(), 4u);
  // The fourth input shares the third one's cell and is dropped, so the fifth moves up to position
  // 3.
  EXPECT_EQ(kept[2], points[2]);
  EXPECT_EQ(kept[3], points[4]);
  // Three equal points take the zero-diagonal exit; one point or none returns before any bounds
  // are computed.
  EXPECT_EQ(dedup_close_points({{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}).size(), 1u);
  EXPECT_EQ(dedup_close_points({{1, 2, 3}}).size(), 1u);
  EXPECT_TRUE(dedup_close_points({}).empty());
}

// A degenerate input with the state and the box bounds expected for it. The name becomes part of
// the test's name, so it must be unique and made of letters, digits and underscores.
struct SubstituteCase {
  const char* name;
  Points points;
  ConvexHullConstructState state;
  Eigen::Vector3f lower;
  Eigen::Vector3f upper;
};

class Substitute : public testing::TestWithParam<SubstituteCase> {};

TEST_P(Substitute, IsTheBoxWithTheState) {
  const SubstituteCase& c = GetParam();
  const auto mesh = build_convex_mesh(c.points, false);
  // Degenerate input still yields a mesh and not an error; only the state tells the caller that it
  // is a substitute.
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->second, c.state);
  EXPECT_EQ(mesh->first.vertices.size(), 8u);
  EXPECT_EQ(mesh->first.indices.size(), 36u);
  const auto [lower, upper] = bounds(mesh->first.vertices);
  EXPECT_TRUE(lower.isApprox(c.lower, 1e-6f)) << lower.transpose();
  EXPECT_TRUE(upper.isApprox(c.upper, 1e-6f)) << upper.transpose();
}

// Six equal points shrink to one during deduplication, hence the point-count state. The flat
// squares keep four distinct points, so they pass the count and fail on volume. The small square
// also exercises the rebuild at the points' own size: a box made at unit size and scaled back
// would not keep its 1 cm thickness.
INSTANTIATE_TEST_SUITE_P(
    Inputs, Substitute,
    testing::Values(SubstituteCase{"empty", {}, ConvexHullConstructState::PointCountLessThanFour,
                                   Eigen::Vector3f::Constant(-0.01f), Eigen::Vector3f::Constant(0.01f)},
                    SubstituteCase{"all_equal",
                                   Points(6, Eigen::Vector3f(1, 2, 3)),
                                   ConvexHullConstructState::PointCountLessThanFour,
                                   {0.99f, 1.99f, 2.99f},
                                   {1.01f, 2.01f, 3.01f}},
                    SubstituteCase{"three_points",
                                   {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}},
                                   ConvexHullConstructState::PointCountLessThanFour,
                                   {0, 0, -0.05f},
                                   {1, 2, 0.05f}},
                    SubstituteCase{"flat_square",
                                   {{0, 0, 1}, {2, 0, 1}, {0, 2, 1}, {2, 2, 1}},
                                   ConvexHullConstructState::VolumeTooSmall,
                                   {0, 0, 0.9f},
                                   {2, 2, 1.1f}},
                    // At least 1 cm thick at its own size, whatever size the hull is grown at.
                    SubstituteCase{"small_flat_square",
                                   {{0, 0, 0}, {0.02f, 0, 0}, {0, 0.02f, 0}, {0.02f, 0.02f, 0}},
                                   ConvexHullConstructState::VolumeTooSmall,
                                   {0, 0, -0.005f},
                                   {0.02f, 0.02f, 0.005f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConvexHull, TooManyFacesStopsAtTheLimit) {
  // 12000 points on a sphere need far more than 8191 faces.
  std::mt19937 rng(11);
  std::normal_distribution<float> normal(0.0f, 1.0f);
  Points points;
  // Normalised Gaussian triples are spread evenly over the sphere, so practically every point is a
  // hull corner. By Euler's formula, a triangulated hull of 12000 vertices has 2 · 12000 − 4 =
  // 23996 faces.
  for (int i = 0; i < 12000; ++i) points.push_back(Eigen::Vector3f(normal(rng), normal(rng), normal(rng)).normalized());
  const auto mesh = build_convex_mesh(points, false);
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->second, ConvexHullConstructState::FaceCountLimitHit);
  EXPECT_LE(mesh->first.indices.size() / 3, 8191u);
  // Stopping early must still leave a mesh with outward winding, which a positive signed volume
  // indicates.
  EXPECT_GT(mesh_volume(mesh->first), 0.0);
}

TEST(ConvexHull, VerticesFollowTheInputOrder) {
  // The second point lies inside the tetrahedron formed by the other four, so it must vanish while
  // the rest keep their relative order.
  const Points points{{0, 0, 1}, {0.1f, 0.1f, 0.1f}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}};
  const auto mesh = build_convex_mesh(points, false);
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->first.vertices, (Points{{0, 0, 1}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}}));
}

TEST(ConvexHull, ScaleMultipliesBeforeTheBuildAndShiftRecentres) {
  const Points corners = cube_corners(1.0f, {5.0f, 5.0f, 5.0f});
  const auto scaled = build_convex_mesh(corners, Eigen::Vector3f(2.0f, 1.0f, 0.5f), false);
  ASSERT_TRUE(scaled);
  // The cube spans 4..6 on each axis; scaled, it spans 8..12, 4..6 and 2..3, a volume of 4 · 2 ·
  // 1.
  EXPECT_NEAR(mesh_volume(scaled->first), 8.0, 1e-4);
  // The first corner, (4, 4, 4), is multiplied component by component and stays first.
  EXPECT_EQ(scaled->first.vertices.front(), Eigen::Vector3f(8.0f, 4.0f, 2.0f));

  const auto shifted = build_convex_mesh(corners, true);
  ASSERT_TRUE(shifted);
  const auto [lower, upper] = bounds(shifted->first.vertices);
  // The box centre (5, 5, 5) is subtracted, leaving −1..1 on each axis.
  EXPECT_EQ(lower, Eigen::Vector3f::Constant(-1.0f));
  EXPECT_EQ(upper, Eigen::Vector3f::Constant(1.0f));
  const auto [copy, shift] = shift_points_f64(std::vector<Eigen::Vector3d>{{0, 0, 0}, {2, 4, 6}},
                                              QuickHullOptions{.shift_to_center = true});
  ASSERT_TRUE(shift);
  EXPECT_EQ(*shift, Eigen::Vector3f(1, 2, 3));
  // (2, 4, 6) less the centre (1, 2, 3) happens to equal the centre itself.
  EXPECT_EQ(copy[1], Eigen::Vector3d(1, 2, 3));
  // Default options do not centre, so no shift is reported.
  EXPECT_FALSE(shift_points_f64(copy, QuickHullOptions{}).second);
}

// A 2 mm part is built as if it were 2 m: the same cloud times 2⁻¹⁰ gives the same
// triangles over vertices times 2⁻¹⁰ exactly, so its volume is the large one's times
// 2⁻³⁰ (built at its own size, most of its faces would fall below the growth's
// absolute area threshold and lose their normals).
TEST(ConvexHull, SmallPartsAreBuiltLikeLargeOnes) {
  std::mt19937 random(7);
  std::normal_distribution<float> normal(0.0f, 1.0f);
  Points large;
  for (int i = 0; i < 3000; ++i) {
    const Eigen::Vector3f direction(normal(random), normal(random), normal(random));
    large.push_back(direction.normalized());
  }
  Points small;
  // Multiplying by a power of two changes only the exponent here, so the small cloud has the same
  // significant digits as the large one and exact comparison is justified.
  for (const auto& p : large) small.push_back(p * 0x1p-10f);
  const auto big = build_convex_mesh(large, false);
  const auto tiny = build_convex_mesh(small, false);
  ASSERT_TRUE(big && tiny);
  // Equal index lists show that every build decision came out the same at both sizes.
  EXPECT_EQ(tiny->first.indices, big->first.indices);
  ASSERT_EQ(tiny->first.vertices.size(), big->first.vertices.size());
  for (std::size_t v = 0; v < big->first.vertices.size(); ++v) {
    EXPECT_EQ(tiny->first.vertices[v], big->first.vertices[v] * 0x1p-10f) << v;
  }
  // The hull is inscribed in the unit sphere, so its volume falls slightly short of 4π/3, about
  // 4.19; the tolerance covers that gap.
  EXPECT_NEAR(mesh_volume(big->first), 4.0 / 3.0 * std::numbers::pi, 0.02);
  EXPECT_DOUBLE_EQ(mesh_volume(tiny->first), mesh_volume(big->first) * 0x1p-30);
}

// Covers both `debug` overloads, chosen by the enum passed in; the text must match the
// enumerator's spelling.
TEST(ConvexHull, ErrorAndStateTexts) {
  EXPECT_EQ(debug(ConvexHullConstructError::Degenerate), "Degenerate");
  EXPECT_EQ(debug(ConvexHullConstructState::Success), "Success");
  EXPECT_EQ(debug(ConvexHullConstructState::PointCountLessThanFour), "PointCountLessThanFour");
  EXPECT_EQ(debug(ConvexHullConstructState::VolumeTooSmall), "VolumeTooSmall");
  EXPECT_EQ(debug(ConvexHullConstructState::FaceCountLimitHit), "FaceCountLimitHit");
}

}  // namespace
}  // namespace phys_geom::convex_hull
