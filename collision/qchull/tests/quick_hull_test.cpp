/*
 * Tests hull building from the raw points to the finished polygon mesh, along with the scale that
 * brings points to unit size. Random clouds are checked against geometric rules and against the
 * volume qhull computes, while small hand-made inputs pin exact counts, states and sizes.
 * `build_convex_face` shows how growth ended as one of several result types; `build_convex_hull`
 * turns the same input into a hull that carries the matching state. The helpers at the top are
 * shared by both kinds of test.
 */
#include "qchull/algo/quick_hull.hpp"
#include "qchull/algo/unit_scale.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "qhull_reference.hpp"

namespace qchull::algo::quick_hull {
namespace {

using Points = std::vector<Eigen::Vector3d>;

// The common starting options. Tests of the face limit lower `max_faces` on their own copy, and
// one of them also turns `validate` on.
QuickHullOptions front_door_options() {
  return {.tolerance = 2.220446049250313e-13,
          .plane_tolerance = 2.220446049250313e-13,
          .outside_tolerance = 2.220446049250313e-13,
          .max_faces = 8191,
          .auto_tolerance = true,
          .validate = false};
}

// The three low bits of k pick the signs of x, y and z: k = 5 (binary 101) gives (half, -half,
// half).
Points cube_corners(double half) {
  Points corners;
  for (int k = 0; k < 8; ++k) {
    corners.emplace_back((k & 1) ? half : -half, (k & 2) ? half : -half, (k & 4) ? half : -half);
  }
  return corners;
}

// `face_starts` holds only where each face begins in `indices`, so a face ends at the next start
// and the last one at the end of the array. A cube has starts 0, 4, ..., 20 and 24 indices, so
// face 5 takes entries 20 to 23. k must be a valid face number.
std::vector<std::uint32_t> face_of(const ConvexHull& hull, std::size_t k) {
  const std::size_t end = k + 1 < hull.face_starts.size() ? hull.face_starts[k + 1] : hull.indices.size();
  return {hull.indices.begin() + hull.face_starts[k], hull.indices.begin() + static_cast<std::ptrdiff_t>(end)};
}

/// Every face is a convex polygon lying in its plane, wound counter-clockwise seen from
/// outside, with every hull vertex on or below its plane.
void expect_convex_faces(const ConvexHull& hull, double eps) {
  for (std::size_t k = 0; k < hull.face_starts.size(); ++k) {
    const auto face = face_of(hull, k);
    // A fatal assertion only leaves this helper; the calling test goes on.
    ASSERT_GE(face.size(), 3u);
    const Eigen::Vector3d& n = hull.normals[k];
    EXPECT_NEAR(n.norm(), 1.0, 1e-12);
    // Takes three consecutive corners at a time, wrapping round with the modulo so that the
    // corners at the end of the loop are tested too.
    for (std::size_t j = 0; j < face.size(); ++j) {
      const Eigen::Vector3d& a = hull.vertices[face[j]];
      const Eigen::Vector3d& b = hull.vertices[face[(j + 1) % face.size()]];
      const Eigen::Vector3d& c = hull.vertices[face[(j + 2) % face.size()]];
      EXPECT_NEAR(n.dot(a), hull.offsets[k], eps) << "face " << k << " vertex off its plane";
      // For a counter-clockwise loop the cross product of two successive edges points along the
      // normal. Corners in a straight line give about zero, which the negative bound lets through.
      EXPECT_GE((b - a).cross(c - b).dot(n), -eps) << "face " << k << " is not convex";
    }
    for (const Eigen::Vector3d& v : hull.vertices) {
      EXPECT_LE(n.dot(v) - hull.offsets[k], eps) << "face " << k;
    }
  }
}

// Tests every point against every face plane. The assertion is fatal, so the first point outside
// ends the helper instead of reporting thousands of failures.
void expect_contains(const ConvexHull& hull, std::span<const Eigen::Vector3d> points, double eps) {
  for (const Eigen::Vector3d& p : points) {
    for (std::size_t k = 0; k < hull.normals.size(); ++k) {
      ASSERT_LE(hull.normals[k].dot(p) - hull.offsets[k], eps) << "point outside face " << k;
    }
  }
}

struct CloudCase {
  const char* name;
  // 0 box, 1 sphere surface, 2 gaussian, 3 lattice with duplicates, 4 points on the
  // faces of a cube (many coplanar), 5 cylinder rims, 6 sphere far from the origin.
  int shape;
  std::size_t count;
  // Seeds the generator afresh for each cloud, so a case does not depend on which others ran. The
  // standard fixes the output of `std::mt19937` but not that of the distributions, so another
  // standard library may produce different points.
  unsigned seed;
};

Points make_cloud(const CloudCase& c) {
  std::mt19937 rng(c.seed);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  std::normal_distribution<double> normal(0.0, 1.0);
  std::uniform_int_distribution<int> lattice(-3, 3);
  Points points;
  for (std::size_t i = 0; i < c.count; ++i) {
    switch (c.shape) {
      // A box of 6 by 2 by 1 centred at z = 10.
      case 0: points.emplace_back(uniform(rng) * 3.0, uniform(rng), uniform(rng) * 0.5 + 10.0); break;
      case 1: {
        // Normalising three independent normal values gives directions spread evenly over the
        // sphere, without the crowding towards the corners that uniform coordinates would cause.
        Eigen::Vector3d p(normal(rng), normal(rng), normal(rng));
        points.push_back(p.normalized() * 2.0);
        break;
      }
      case 2: points.emplace_back(normal(rng), normal(rng) * 0.1, normal(rng) * 5.0); break;
      // Only 7 * 7 * 7 = 343 lattice points exist, so a cloud of 600 must contain duplicates.
      case 3: points.emplace_back(lattice(rng), lattice(rng), lattice(rng)); break;
      case 4: {
        Eigen::Vector3d p(uniform(rng), uniform(rng), uniform(rng));
        // The index picks the axis and a random sign picks the side, which puts the point on one
        // of the six faces of the cube.
        p[static_cast<int>(i % 3)] = uniform(rng) > 0.0 ? 1.0 : -1.0;
        points.push_back(p);
        break;
      }
      case 5: {
        const double angle = uniform(rng) * std::numbers::pi;
        // Odd points go to the upper rim and even ones to the lower, so each cap has many coplanar
        // vertices.
        points.emplace_back(std::cos(angle), std::sin(angle), i % 2 ? 1.0 : -1.0);
        break;
      }
      default: {
        Eigen::Vector3d p(normal(rng), normal(rng), normal(rng));
        // The centre lies about 22,361 from the origin, over twenty times the radius of 1,000, so
        // rounding in the coordinates is large compared with the shape.
        points.push_back(p.normalized() * 1e3 + Eigen::Vector3d(1e4, -2e4, 0.0));
        break;
      }
    }
  }
  return points;
}

class RandomCloud : public testing::TestWithParam<CloudCase> {};

TEST_P(RandomCloud, HullHoldsEveryPointHasConvexFacesAndTheReferenceVolume) {
  const Points points = make_cloud(GetParam());
  const auto hull = build_convex_hull(points, front_door_options());
  ASSERT_TRUE(hull);
  EXPECT_EQ(hull->state, ConvexHullConstructState::Success);
  // Tolerances grow with the largest distance from the origin but never fall below 1e-10. For the
  // far sphere that distance is at most about 23,361, so eps is near 2.3e-6.
  double scale = 1.0;
  for (const Eigen::Vector3d& p : points) scale = std::max(scale, p.norm());
  const double eps = 1e-10 * scale;
  expect_contains(*hull, points, eps);
  expect_convex_faces(*hull, eps);
  const double reference = test::qhull_volume(points);
  // `qhull_volume` returns -1 on failure, which makes the tolerance negative and so fails this
  // check as well.
  EXPECT_NEAR(hull->volume, reference, 1e-9 * reference);
  // Vertices keep the input order of the points they come from (checked where the
  // points are distinct).
  std::size_t last = 0;
  // An empty span skips the lattice cloud: the search below finds the first of several equal
  // points, which need not be the one the vertex came from.
  for (const Eigen::Vector3d& v : GetParam().shape == 3 ? std::span<const Eigen::Vector3d>()
                                                          : std::span<const Eigen::Vector3d>(hull->vertices)) {
    // Compares coordinates exactly, so hull vertices must equal input points with no rounding from
    // scaling or shifting.
    const auto at = std::find(points.begin(), points.end(), v);
    ASSERT_NE(at, points.end());
    const auto index = static_cast<std::size_t>(at - points.begin());
    // The first vertex has no predecessor, and its index may be 0, which is not greater than the
    // initial `last`.
    if (&v != hull->vertices.data()) {
      EXPECT_GT(index, last);
    }
    last = index;
  }
  // Every vertex is used by some face, and Euler's formula holds on the polygon mesh.
  std::set<std::uint32_t> used(hull->indices.begin(), hull->indices.end());
  EXPECT_EQ(used.size(), hull->vertices.size());
  // Each edge borders two faces, and a face has as many edges as corners, so the index count is
  // twice the edge count. For a cube 24 / 2 = 12, and 8 + 6 = 12 + 2.
  const std::size_t edges = hull->indices.size() / 2;
  EXPECT_EQ(hull->vertices.size() + hull->face_starts.size(), edges + 2);
}

// The case name becomes part of the test name, so it must be unique here and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Clouds, RandomCloud,
                         testing::Values(CloudCase{"box", 0, 500, 1}, CloudCase{"sphere", 1, 400, 2},
                                         CloudCase{"gaussian", 2, 2000, 3}, CloudCase{"lattice", 3, 600, 4},
                                         CloudCase{"small", 0, 5, 5}, CloudCase{"sphere_many", 1, 3000, 6},
                                         CloudCase{"cube_faces", 4, 800, 8}, CloudCase{"cylinder", 5, 500, 9},
                                         CloudCase{"far_sphere", 6, 700, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(QuickHull, CubeGivesSixQuadsWithVolumeAndCentre) {
  Points corners = cube_corners(0.5);
  // Moving the cube off the origin makes the centre of mass a real check, as a centred cube would
  // give zero.
  for (auto& c : corners) c += Eigen::Vector3d(1.0, 2.0, 3.0);
  // Interior and face-centre points never become vertices.
  corners.emplace_back(1.0, 2.0, 3.0);
  corners.emplace_back(1.5, 2.0, 3.0);
  const auto hull = build_convex_hull(corners, front_door_options());
  ASSERT_TRUE(hull);
  EXPECT_EQ(hull->state, ConvexHullConstructState::Success);
  EXPECT_EQ(hull->vertices.size(), 8u);
  ASSERT_EQ(hull->face_starts.size(), 6u);
  for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(face_of(*hull, k).size(), 4u);
  EXPECT_NEAR(hull->volume, 1.0, 1e-12);
  // Twice the surface of six unit squares.
  EXPECT_NEAR(hull->double_area, 12.0, 1e-12);
  EXPECT_TRUE(hull->center_of_mass.isApprox(Eigen::Vector3d(1.0, 2.0, 3.0), 1e-12));
  expect_convex_faces(*hull, 1e-12);
}

TEST(QuickHull, TetrahedronIsCompleteAtOnce) {
  const Points points{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.1, 0.1, 0.1}};
  // The fifth point has coordinate sum 0.3, below the 1 of the slanted face, so the first
  // tetrahedron already holds everything and no growth step runs.
  auto grown = build_convex_face(points, front_door_options());
  auto* complete = std::get_if<Complete>(&grown);
  ASSERT_NE(complete, nullptr);
  EXPECT_EQ(complete->mesh.faces.len(), 4u);
  EXPECT_EQ(complete->mesh.iterations, 0u);
  // A face's `outside` list must be empty once growth is complete.
  for (const auto entry : complete->mesh.faces) EXPECT_TRUE(entry.value.outside.empty());
  const auto hull = build_convex_hull(points, front_door_options());
  ASSERT_TRUE(hull);
  EXPECT_EQ(hull->vertices.size(), 4u);
  EXPECT_NEAR(hull->volume, 1.0 / 6.0, 1e-15);
}

// One input with the state it must report and the corners of the box that replaces the hull.
struct DegenerateCase {
  const char* name;
  Points points;
  ConvexHullConstructState state;
  Eigen::Vector3d lower;
  Eigen::Vector3d upper;
};

class DegenerateInput : public testing::TestWithParam<DegenerateCase> {};

// Runs both entry points on the same points: the first must report the degenerate state, and the
// second must still return a usable hull, an axis-aligned box, with that state on it.
TEST_P(DegenerateInput, GivesTheBoxWithTheState) {
  const DegenerateCase& c = GetParam();
  const auto grown = build_convex_face(c.points, front_door_options());
  ASSERT_TRUE(std::holds_alternative<Degenerate>(grown));
  EXPECT_EQ(std::get<Degenerate>(grown).state, c.state);
  const auto hull = build_convex_hull(c.points, front_door_options());
  ASSERT_TRUE(hull);
  EXPECT_EQ(hull->state, c.state);
  ASSERT_EQ(hull->vertices.size(), 8u);
  EXPECT_EQ(hull->face_starts.size(), 6u);
  Eigen::Vector3d lower = hull->vertices.front();
  Eigen::Vector3d upper = hull->vertices.front();
  for (const auto& v : hull->vertices) {
    lower = lower.cwiseMin(v);
    upper = upper.cwiseMax(v);
  }
  // `isApprox` is relative, so against a zero vector it accepts only exact zeros; the absolute
  // distance covers expected corners at the origin.
  EXPECT_TRUE(lower.isApprox(c.lower, 1e-12) || (lower - c.lower).norm() < 1e-12) << lower.transpose();
  EXPECT_TRUE(upper.isApprox(c.upper, 1e-12) || (upper - c.upper).norm() < 1e-12) << upper.transpose();
  const Eigen::Vector3d size = c.upper - c.lower;
  EXPECT_NEAR(hull->volume, size.prod(), 1e-12);
}

// Half the box side used when the points have no extent on any axis, giving a cube 0.02 wide.
const Eigen::Vector3d kHundredth = Eigen::Vector3d::Constant(0.01);

// Fewer than four points is reported by count even when they are also flat. A flat axis gets a
// tenth of the smallest non-zero extent: `three_points` has extents 1, 2 and 0, so z runs from
// -0.05 to 0.05. The diagonal line has extent 4 on every axis, so nothing is thickened and the
// volume is 64.
INSTANTIATE_TEST_SUITE_P(
    Inputs, DegenerateInput,
    testing::Values(
        DegenerateCase{"empty", {}, ConvexHullConstructState::PointCountLessThanFour, -kHundredth, kHundredth},
        DegenerateCase{"one_point", {{1, 2, 3}}, ConvexHullConstructState::PointCountLessThanFour,
                       Eigen::Vector3d(1, 2, 3) - kHundredth, Eigen::Vector3d(1, 2, 3) + kHundredth},
        DegenerateCase{"identical",
                       {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}},
                       ConvexHullConstructState::VolumeTooSmall,
                       Eigen::Vector3d(1, 2, 3) - kHundredth,
                       Eigen::Vector3d(1, 2, 3) + kHundredth},
        DegenerateCase{"three_points",
                       {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}},
                       ConvexHullConstructState::PointCountLessThanFour,
                       {0, 0, -0.05},
                       {1, 2, 0.05}},
        DegenerateCase{"flat_square",
                       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
                       ConvexHullConstructState::VolumeTooSmall,
                       {0, 0, -0.05},
                       {1, 1, 0.05}},
        DegenerateCase{"collinear",
                       {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {4, 4, 4}, {3, 3, 3}},
                       ConvexHullConstructState::VolumeTooSmall,
                       {0, 0, 0},
                       {4, 4, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QuickHull, CollinearPointsThickenEveryAxisThatHasNoExtent) {
  // Extents 4, 0, 0: the smallest significant extent is 4, so y and z become 0.4 thick.
  const Points points{{0, 1, 2}, {1, 1, 2}, {4, 1, 2}, {2, 1, 2}};
  const auto hull = build_convex_hull(points, front_door_options());
  ASSERT_TRUE(hull);
  EXPECT_EQ(hull->state, ConvexHullConstructState::VolumeTooSmall);
  EXPECT_NEAR(hull->volume, 4.0 * 0.4 * 0.4, 1e-12);
}

TEST(QuickHull, FaceLimitStopsGrowthWithThePartialMesh) {
  // The fifth point is outside the first tetrahedron but extreme on no axis.
  const Points points{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {0.8, 0.8, 0.8}};
  QuickHullOptions options = front_door_options();
  // Exactly the face count of the first tetrahedron, so growth stops before the fifth point is
  // added. That point has coordinate sum 2.4, beyond the slanted face at 2.
  options.max_faces = 4;
  auto grown = build_convex_face(points, options);
  auto* limited = std::get_if<LimitHit>(&grown);
  ASSERT_NE(limited, nullptr);
  EXPECT_EQ(limited->state, ConvexHullConstructState::FaceCountLimitHit);
  EXPECT_EQ(limited->mesh.faces.len(), 4u);

  const auto unvalidated = build_convex_hull(points, options);
  ASSERT_TRUE(unvalidated);
  EXPECT_EQ(unvalidated->state, ConvexHullConstructState::FaceCountLimitHit);
  EXPECT_EQ(unvalidated->vertices.size(), 4u);
  // The first tetrahedron alone, with three perpendicular edges of length 2.
  EXPECT_NEAR(unvalidated->volume, 8.0 / 6.0, 1e-12);
}

TEST(QuickHull, ValidationRebuildsALimitedHullFromItsPushedOutPlanes) {
  const Points points = make_cloud({"sphere", 1, 300, 7});
  QuickHullOptions options = front_door_options();
  // A triangulated hull with all 300 sphere points as vertices would have 2 * 300 - 4 = 596 faces,
  // so 40 is reached well before the end.
  options.max_faces = 40;
  const auto partial = build_convex_hull(points, options);
  ASSERT_TRUE(partial);
  options.validate = true;
  const auto hull = build_convex_hull(points, options);
  ASSERT_TRUE(hull);
  // Validation changes the shape but must not hide that the limit was hit.
  EXPECT_EQ(hull->state, ConvexHullConstructState::FaceCountLimitHit);
  expect_convex_faces(*hull, 1e-9);
  // Every plane moved outwards to the farthest point above it.
  EXPECT_GT(hull->volume, partial->volume);
  EXPECT_GT(hull->vertices.size(), 4u);
}

TEST(QuickHull, CoplanarNeighboursMergeIntoOnePolygon) {
  // An octagonal prism: every side is a rectangle of two triangles and each cap an
  // octagon of six.
  Points points;
  for (int k = 0; k < 8; ++k) {
    const double angle = k * std::numbers::pi / 4.0;
    points.emplace_back(std::cos(angle), std::sin(angle), 0.0);
    points.emplace_back(std::cos(angle), std::sin(angle), 2.0);
  }
  const auto hull = build_convex_hull(points, front_door_options());
  ASSERT_TRUE(hull);
  // Eight sides and two caps are left of 8 * 2 + 2 * 6 = 28 triangles.
  ASSERT_EQ(hull->face_starts.size(), 10u);
  // Face order is not part of the check, so only the number of faces of each size is compared.
  std::multiset<std::size_t> sizes;
  for (std::size_t k = 0; k < 10; ++k) sizes.insert(face_of(*hull, k).size());
  EXPECT_EQ(sizes.count(4), 8u);
  EXPECT_EQ(sizes.count(8), 2u);
  expect_convex_faces(*hull, 1e-12);
}

// The scale brings the largest side of the bounding box into [1, 2) with a power of
// two; sides that are zero, infinite or NaN leave the points as they are.
TEST(QuickHull, UnitScaleIsThePowerOfTwoToUnitSize) {
  // 0.002 * 512 = 1.024 lies in the range, while 256 would give only 0.512.
  EXPECT_EQ(unit_scale(Points{{0, 0, 0}, {0.002, 0.001, 0}}), 512.0);
  // The box spans x from -3 to 1, a side of 4, and 4 * 0.25 = 1.
  EXPECT_EQ(unit_scale(Points{{-3, 0, 0}, {1, 0.5, 0}}), 0.25);
  EXPECT_EQ(unit_scale(Points{{0, 0, 0}, {1, 1, 1}}), 1.0);
  EXPECT_EQ(unit_scale(Points{{5, 5, 5}, {5, 5, 5}}), 1.0);
  EXPECT_EQ(unit_scale(Points{}), 1.0);
  EXPECT_EQ(unit_scale(Points{{0, 0, 0}, {std::numeric_limits<double>::infinity(), 0, 0}}), 1.0);
  // The NaN sits in y only; the x side of 0.5 still sets the scale, and 0.5 * 2 = 1.
  EXPECT_EQ(unit_scale(Points{{0, std::nan(""), 0}, {0.5, 0, 0}}), 2.0);
}

}  // namespace
}  // namespace qchull::algo::quick_hull
