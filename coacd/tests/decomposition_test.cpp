/*
 * Runs the decomposition on small voxel and curved meshes and judges the hulls by geometry instead
 * of stored results. expect_valid_hull checks a hull by itself, while expect_covers samples the
 * input surface and bounds how far a sample may lie outside the nearest hull. The parameterised
 * suite applies them to four concave shapes; the single tests then vary options such as merging,
 * boxes, decimation or extrusion. Tolerances mostly follow the threshold times the mesh's
 * diagonal, because the default threshold is relative to size.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <utility>

#include "coacd_testing/shapes.hpp"

namespace {

using coacd_testing::Hull;
using coacd_testing::Settings;
using coacd_testing::TestMesh;
using Vec = std::array<double, 3>;

Vec sub(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double norm(const Vec& a) { return std::sqrt(dot(a, a)); }

// Adds the signed volumes of the tetrahedra from the origin to each triangle, each triple product
// being six times one of them. The origin may lie anywhere, but the mesh must be closed; inward
// triangles make the result negative.
double hull_volume(const Hull& hull) {
  double six = 0.0;
  for (const auto& t : hull.triangles) six += dot(hull.vertices[t[0]], cross(hull.vertices[t[1]], hull.vertices[t[2]]));
  return six / 6.0;
}

/// A closed, outward, convex triangle mesh: each directed edge once with its reverse,
/// every vertex behind every face plane, positive volume.
void expect_valid_hull(const Hull& hull) {
  // A failed ASSERT leaves only this helper, and the calling test carries on with its next
  // statement.
  ASSERT_GE(hull.vertices.size(), 4u);
  ASSERT_GE(hull.triangles.size(), 4u);
  std::map<std::pair<int, int>, int> edges;
  for (const auto& t : hull.triangles) {
    for (int k = 0; k < 3; ++k) {
      // The index range has to hold before the plane checks further down use these indices to read
      // vertices.
      ASSERT_GE(t[k], 0);
      ASSERT_LT(t[k], static_cast<int>(hull.vertices.size()));
      ++edges[{t[k], t[(k + 1) % 3]}];
    }
  }
  for (const auto& [edge, uses] : edges) {
    EXPECT_EQ(uses, 1);
    EXPECT_TRUE(edges.contains({edge.second, edge.first}));
  }
  double extent = 0.0;
  // Rounding errors grow with the size of the coordinates, so the convexity tolerance does too: a
  // largest coordinate of 3 allows 4e-7.
  for (const Vec& v : hull.vertices) extent = std::max({extent, std::abs(v[0]), std::abs(v[1]), std::abs(v[2])});
  for (const auto& t : hull.triangles) {
    const Vec n = cross(sub(hull.vertices[t[1]], hull.vertices[t[0]]), sub(hull.vertices[t[2]], hull.vertices[t[0]]));
    const double length = norm(n);
    // The length is twice the triangle's area. A sliver has no dependable normal to divide by, so
    // its plane is left out.
    if (!(length > 1e-12)) continue;
    for (const Vec& v : hull.vertices) {
      EXPECT_LE(dot(n, sub(v, hull.vertices[t[0]])) / length, 1e-7 * (1.0 + extent));
    }
  }
  EXPECT_GT(hull_volume(hull), 0.0);
}

/// How far `p` lies outside the nearest hull, measured by its largest face-plane distance.
double outside_distance(const std::vector<Hull>& hulls, const Vec& p) {
  // Within a hull the largest signed plane distance counts, negative for points inside; across
  // hulls the smallest wins. For the unit cube, (1.3, 1.4, 0.5) gives 0.4, a lower bound of the
  // true distance 0.5. Without hulls the result stays infinite, so a coverage check fails.
  double best = std::numeric_limits<double>::infinity();
  for (const Hull& hull : hulls) {
    double worst = -std::numeric_limits<double>::infinity();
    for (const auto& t : hull.triangles) {
      const Vec n = cross(sub(hull.vertices[t[1]], hull.vertices[t[0]]), sub(hull.vertices[t[2]], hull.vertices[t[0]]));
      const double length = norm(n);
      if (length > 1e-12) worst = std::max(worst, dot(n, sub(p, hull.vertices[t[0]])) / length);
    }
    best = std::min(best, worst);
  }
  return best;
}

Vec vertex(const TestMesh& mesh, int i) {
  return {mesh.vertices[3 * i], mesh.vertices[3 * i + 1], mesh.vertices[3 * i + 2]};
}

// Length of the diagonal of the axis-aligned bounding box; the mesh needs at least one vertex. The
// L-shape spans 3 × 3 × 1, which gives about 4.36 and, at a threshold of 0.05, a tolerance of
// about 0.22.
double diagonal(const TestMesh& mesh) {
  Vec lo = vertex(mesh, 0);
  Vec hi = lo;
  for (std::size_t i = 0; i < mesh.vertices.size() / 3; ++i) {
    const Vec v = vertex(mesh, static_cast<int>(i));
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], v[k]);
      hi[k] = std::max(hi[k], v[k]);
    }
  }
  return norm(sub(hi, lo));
}

/// Points on a barycentric grid of every input triangle.
std::vector<Vec> surface_points(const TestMesh& mesh) {
  std::vector<Vec> points;
  // Four steps give 15 points per triangle, corners and edges included.
  constexpr int kSteps = 4;
  for (std::size_t t = 0; t < mesh.triangles.size() / 3; ++t) {
    const Vec a = vertex(mesh, mesh.triangles[3 * t]);
    const Vec b = vertex(mesh, mesh.triangles[3 * t + 1]);
    const Vec c = vertex(mesh, mesh.triangles[3 * t + 2]);
    for (int i = 0; i <= kSteps; ++i) {
      for (int j = 0; i + j <= kSteps; ++j) {
        const double u = static_cast<double>(i) / kSteps;
        const double v = static_cast<double>(j) / kSteps;
        points.push_back({a[0] + u * (b[0] - a[0]) + v * (c[0] - a[0]), a[1] + u * (b[1] - a[1]) + v * (c[1] - a[1]),
                          a[2] + u * (b[2] - a[2]) + v * (c[2] - a[2])});
      }
    }
  }
  return points;
}

void expect_covers(const std::vector<Hull>& hulls, const TestMesh& mesh, double tolerance) {
  for (const Vec& p : surface_points(mesh)) {
    // Stops at the first uncovered point, so a failure prints one location and not a long list.
    ASSERT_LE(outside_distance(hulls, p), tolerance) << "point (" << p[0] << ", " << p[1] << ", " << p[2] << ")";
  }
}

// `make` is a function so that the mesh is built when a test runs, not when the suite is
// registered.
struct ShapeCase {
  std::string name;
  std::function<TestMesh()> make;
};

class ConcaveShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ConcaveShapes, PartsAreClosedConvexHullsThatCoverTheInput) {
  const TestMesh mesh = GetParam().make();
  const Settings settings;
  const std::vector<Hull> hulls = coacd_testing::run(mesh, settings);
  // These shapes are concave, so a single hull would have to fill their notch or hole.
  EXPECT_GE(hulls.size(), 2u);
  for (const Hull& hull : hulls) expect_valid_hull(hull);
  expect_covers(hulls, mesh, settings.threshold * diagonal(mesh));
}

TEST_P(ConcaveShapes, MergingRespectsTheHullLimit) {
  const TestMesh mesh = GetParam().make();
  for (const int limit : {1, 2, 3}) {
    Settings settings;
    settings.merge = true;
    settings.max_convex_hull = limit;
    const std::vector<Hull> hulls = coacd_testing::run(mesh, settings);
    // One hull is acceptable here even for a concave shape, because a limit of 1 forces it.
    EXPECT_GE(hulls.size(), 1u);
    EXPECT_LE(hulls.size(), static_cast<std::size_t>(limit));
    for (const Hull& hull : hulls) expect_valid_hull(hull);
    // Merged hulls contain their parts, so coverage holds at any limit.
    expect_covers(hulls, mesh, settings.threshold * diagonal(mesh));
  }
}

TEST_P(ConcaveShapes, TheSameSeedGivesTheSameParts) {
  const TestMesh mesh = GetParam().make();
  Settings settings;
  settings.seed = 7;
  settings.merge = true;
  const std::vector<Hull> first = coacd_testing::run(mesh, settings);
  const std::vector<Hull> second = coacd_testing::run(mesh, settings);
  // The sizes must agree before the loop indexes both lists.
  ASSERT_EQ(first.size(), second.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    // Exact comparison of doubles on purpose: the same seed must repeat the order of parts,
    // vertices and triangles as well as their values.
    EXPECT_EQ(first[i].vertices, second[i].vertices);
    EXPECT_EQ(first[i].triangles, second[i].triangles);
  }
}

// Each TEST_P above runs once per shape. The lambda puts the shape's name in the test name in
// place of an index, so the names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Shapes, ConcaveShapes,
                         ::testing::Values(ShapeCase{"LShape", coacd_testing::l_shape},
                                           ShapeCase{"UShape", coacd_testing::u_shape},
                                           ShapeCase{"Ring", coacd_testing::ring},
                                           ShapeCase{"CoarseTorus", coacd_testing::coarse_torus}),
                         [](const auto& info) { return info.param.name; });

TEST(Decomposition, ConvexInputGivesOnePart) {
  for (const TestMesh& mesh : {coacd_testing::bar(), coacd_testing::sphere(8, 12)}) {
    const std::vector<Hull> hulls = coacd_testing::run(mesh, Settings{});
    ASSERT_EQ(hulls.size(), 1u);
    expect_valid_hull(hulls[0]);
    // A convex mesh lies within its own hull, so only rounding is allowed for and not the
    // threshold.
    expect_covers(hulls, mesh, 1e-9);
  }
}

TEST(Decomposition, MergingWithoutLimitKeepsPartsWithinThreshold) {
  // A generous threshold lets the cut pieces of the L-shape merge back.
  Settings settings;
  settings.merge = true;
  // The same value as the default used by the unmerged run, so the two runs differ only in
  // `merge`.
  settings.threshold = 0.05;
  const TestMesh mesh = coacd_testing::l_shape();
  const std::vector<Hull> unmerged = coacd_testing::run(mesh, Settings{});
  const std::vector<Hull> merged = coacd_testing::run(mesh, settings);
  EXPECT_LE(merged.size(), unmerged.size());
  // A single hull would pass about 1.41 from the inner corner (1, 1) across the notch, far more
  // than 0.05 of the diagonal, about 0.22.
  EXPECT_GE(merged.size(), 2u);
}

TEST(Decomposition, BoxModeReturnsBoxes) {
  Settings settings;
  settings.apx_mode = apx_box;
  const TestMesh mesh = coacd_testing::u_shape();
  const std::vector<Hull> boxes = coacd_testing::run(mesh, settings);
  ASSERT_GE(boxes.size(), 2u);
  for (const Hull& box : boxes) {
    expect_valid_hull(box);
    EXPECT_EQ(box.vertices.size(), 8u);
    // Six faces of two triangles each.
    EXPECT_EQ(box.triangles.size(), 12u);
  }
  expect_covers(boxes, mesh, settings.threshold * diagonal(mesh));
}

TEST(Decomposition, DecimationBoundsTheVertexCount) {
  Settings settings;
  settings.decimate = true;
  settings.max_ch_vertex = 10;
  // This sphere has 9 · 16 + 2 = 146 vertices, well above the limit of 10, so the hull has to lose
  // most of them.
  const std::vector<Hull> hulls = coacd_testing::run(coacd_testing::sphere(10, 16), settings);
  ASSERT_EQ(hulls.size(), 1u);
  expect_valid_hull(hulls[0]);
  // The volume floor below is a quarter of the unit ball's 4.19, about 1.05, which a collapsed or
  // flat hull would miss.
  EXPECT_LE(hulls[0].vertices.size(), 10u);
  // The farthest corners are kept: the hull still spans the sphere.
  EXPECT_GT(hull_volume(hulls[0]), 0.5 * (4.0 / 3.0) * M_PI * 0.5);
}

TEST(Decomposition, ExtrusionGrowsHullsAcrossCuts) {
  const TestMesh mesh = coacd_testing::l_shape();
  Settings settings;
  // Both runs share the seed, so their cuts should match and the hulls can be compared as wholes.
  settings.seed = 3;
  const std::vector<Hull> plain = coacd_testing::run(mesh, settings);
  settings.extrude = true;
  settings.extrude_margin = 0.1;
  const std::vector<Hull> extruded = coacd_testing::run(mesh, settings);
  ASSERT_EQ(plain.size(), extruded.size());
  double plain_volume = 0.0;
  double extruded_volume = 0.0;
  for (std::size_t i = 0; i < plain.size(); ++i) {
    expect_valid_hull(extruded[i]);
    plain_volume += hull_volume(plain[i]);
    extruded_volume += hull_volume(extruded[i]);
  }
  // Compares the sums, so a single hull may keep its volume as long as the total grows.
  EXPECT_GT(extruded_volume, plain_volume);
  expect_covers(extruded, mesh, settings.threshold * diagonal(mesh));
}

TEST(Decomposition, PcaAlignsRotatedInput) {
  // The L-shape turned by 30 degrees about z: cuts along its own axes separate the arms.
  TestMesh mesh = coacd_testing::l_shape();
  const double c = std::cos(M_PI / 6.0);
  const double s = std::sin(M_PI / 6.0);
  for (std::size_t i = 0; i < mesh.vertices.size(); i += 3) {
    // Both old coordinates are read before either is overwritten; z is unchanged by the turn.
    const double x = mesh.vertices[i];
    const double y = mesh.vertices[i + 1];
    mesh.vertices[i] = c * x - s * y;
    mesh.vertices[i + 1] = s * x + c * y;
  }
  Settings settings;
  settings.pca = true;
  const std::vector<Hull> hulls = coacd_testing::run(mesh, settings);
  EXPECT_GE(hulls.size(), 2u);
  for (const Hull& hull : hulls) expect_valid_hull(hull);
  // The bounding box stays axis-aligned, so the turned mesh has a longer diagonal, about 5.23
  // instead of 4.36, and a slightly wider tolerance.
  expect_covers(hulls, mesh, settings.threshold * diagonal(mesh));
}

TEST(Decomposition, RealMetricThresholdIsInMeshUnits) {
  // In mesh units 0.2 is about 0.05 of the U-shape's diagonal; 1.5 accepts the single hull.
  const TestMesh mesh = coacd_testing::u_shape();
  Settings settings;
  settings.real_metric = true;
  settings.threshold = 1.5;
  EXPECT_EQ(coacd_testing::run(mesh, settings).size(), 1u);
  settings.threshold = 0.2;
  const std::vector<Hull> hulls = coacd_testing::run(mesh, settings);
  // A base and two arms are the fewest convex pieces that leave the slot of the U open.
  EXPECT_GE(hulls.size(), 3u);
  // The threshold is already a length here, so it is not multiplied by the diagonal.
  expect_covers(hulls, mesh, 0.2);
}

TEST(Decomposition, PreprocessingRemeshesOpenInput) {
  // A triangle soup (no shared vertices) is not a closed manifold: auto mode remeshes it.
  const TestMesh indexed = coacd_testing::l_shape();
  TestMesh soup;
  for (int index : indexed.triangles) {
    // Taken before the three coordinates are appended, so it is the index of the vertex about to
    // be added. The 44 triangles of the L-shape end up with 132 separate vertices.
    soup.triangles.push_back(static_cast<int>(soup.vertices.size() / 3));
    for (int k = 0; k < 3; ++k) soup.vertices.push_back(indexed.vertices[3 * index + k]);
  }
  for (const int mode : {preprocess_auto, preprocess_on}) {
    Settings settings;
    settings.preprocess_mode = mode;
    const std::vector<Hull> hulls = coacd_testing::run(soup, settings);
    EXPECT_GE(hulls.size(), 2u);
    for (const Hull& hull : hulls) expect_valid_hull(hull);
    // The level set rounds the surface to within about a voxel.
    const double voxel = diagonal(soup) / settings.prep_resolution;
    // For the L-shape at resolution 30 this allows about 0.22 + 0.15, or 0.36 in all.
    expect_covers(hulls, soup, settings.threshold * diagonal(soup) + voxel);
  }
}

}  // namespace
