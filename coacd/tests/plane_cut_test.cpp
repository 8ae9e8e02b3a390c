// Cutting closed meshes by planes: both sides come back closed, with the volume split exactly.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "../src/mesh.hpp"
#include "../src/plane_cut.hpp"
#include "../src/polygon_triangulation.hpp"
#include "coacd_testing/shapes.hpp"

namespace {

// Regroups flat coordinate and index arrays three at a time, so both lengths must be multiples of
// three, or the i + 2 read runs past the end. Vertex order is kept, which lets the indices carry
// over unchanged.
coacd::Mesh to_mesh(const coacd_testing::TestMesh& test) {
  coacd::Mesh mesh;
  for (std::size_t i = 0; i < test.vertices.size(); i += 3) {
    mesh.vertices.emplace_back(test.vertices[i], test.vertices[i + 1], test.vertices[i + 2]);
  }
  for (std::size_t i = 0; i < test.triangles.size(); i += 3) {
    mesh.triangles.push_back({test.triangles[i], test.triangles[i + 1], test.triangles[i + 2]});
  }
  return mesh;
}

// The plane holds the points x with normal·x = offset, and below is the side where normal·x is
// smaller. The two volumes add up to the whole shape's: 0.25 + 1.75 = 2 for the bar cut straight
// across.
struct CutCase {
  std::string name;
  std::function<coacd_testing::TestMesh()> make;
  Eigen::Vector3d normal;
  double offset;
  double below_volume;
  double above_volume;
};

TEST(PlaneCut, BothSidesAreClosedAndSplitTheVolume) {
  const CutCase cases[] = {
      // A quad cap.
      {"bar across", coacd_testing::bar, Eigen::Vector3d::UnitX(), 0.25, 0.25, 1.75},
      // Two separate caps.
      {"U through both arms", coacd_testing::u_shape, Eigen::Vector3d::UnitY(), 1.5, 4.0, 3.0},
      // An annulus: the cap has a hole.
      {"ring flat", coacd_testing::ring, Eigen::Vector3d::UnitZ(), 0.3, 2.4, 5.6},
      // A plane through vertices is moved off them by a rounding-sized step.
      {"L at its inner corner", coacd_testing::l_shape, Eigen::Vector3d::UnitX(), 1.0, 3.0, 2.0},
      // A slanted plane: non-axis caps.
      {"bar slanted", coacd_testing::bar, Eigen::Vector3d(1.0, 0.0, 1.0).normalized(), std::sqrt(0.5), 0.5, 1.5},
  };
  for (const CutCase& c : cases) {
    const coacd::Mesh mesh = to_mesh(c.make());
    const std::optional<coacd::CutResult> cut = coacd::cut_mesh(mesh, {c.normal, c.offset});
    // Must stop the test on an empty result, since the loop below dereferences it.
    ASSERT_TRUE(cut.has_value()) << c.name;
    for (const coacd::Mesh* side : {&cut->below, &cut->above}) {
      EXPECT_TRUE(coacd::is_closed_manifold(*side)) << c.name;
      // One flag per triangle: a length mismatch has to end the test before cap[t] is indexed.
      ASSERT_EQ(side->cap.size(), side->triangles.size()) << c.name;
      for (std::size_t t = 0; t < side->triangles.size(); ++t) {
        if (side->cap[t] == 0) continue;
        // Caps lie in the plane and face out of their side.
        const Eigen::Vector3d n = coacd::area_vector(*side, side->triangles[t]);
        // Two unit vectors, so ±1 for a triangle lying in the plane. Facing out of the below side
        // means pointing along the plane normal, hence +1 for its caps and −1 for those of the
        // above side.
        const double facing = n.normalized().dot(c.normal);
        EXPECT_NEAR(std::abs(facing), 1.0, 1e-9) << c.name;
        EXPECT_EQ(facing > 0.0, side == &cut->below) << c.name;
      }
    }
    EXPECT_NEAR(coacd::signed_volume(cut->below), c.below_volume, 1e-6) << c.name;
    EXPECT_NEAR(coacd::signed_volume(cut->above), c.above_volume, 1e-6) << c.name;
  }
}

// Offset 5.0 lies past one end of the bar and -1.0 before the other; both must give an empty
// result, not a cut with one empty side.
TEST(PlaneCut, PlaneMissingTheMeshGivesNothing) {
  const coacd::Mesh mesh = to_mesh(coacd_testing::bar());
  EXPECT_FALSE(coacd::cut_mesh(mesh, {Eigen::Vector3d::UnitX(), 5.0}).has_value());
  EXPECT_FALSE(coacd::cut_mesh(mesh, {Eigen::Vector3d::UnitX(), -1.0}).has_value());
}

TEST(PolygonTriangulation, RegionsWithHolesKeepTheirArea) {
  struct Case {
    std::string name;
    std::vector<Eigen::Vector2d> points;
    std::vector<std::vector<int>> loops;
    double area;
  };
  // Outer loops run counter-clockwise and holes clockwise. The expected area is the outer area
  // minus the holes, as in 3·3 − 1 = 8 for the square hole.
  const Case cases[] = {
      {"concave L", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, {{0, 1, 2, 3, 4, 5}}, 3.0},
      {"square with square hole",
       {{0, 0}, {3, 0}, {3, 3}, {0, 3}, {1, 1}, {1, 2}, {2, 2}, {2, 1}},
       {{0, 1, 2, 3}, {4, 5, 6, 7}},
       8.0},
      {"two holes",
       {{0, 0}, {5, 0}, {5, 2}, {0, 2}, {1, 0.5}, {1, 1.5}, {2, 1.5}, {2, 0.5}, {3, 0.5}, {3, 1.5}, {4, 1.5}, {4, 0.5}},
       {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}},
       8.0},
      {"collinear run", {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {0, 1}}, {{0, 1, 2, 3, 4}}, 2.0},
  };
  for (const Case& c : cases) {
    double area = 0.0;
    for (const coacd::Triangle& t : coacd::triangulate_loops(c.points, c.loops)) {
      const Eigen::Vector2d ab = c.points[t[1]] - c.points[t[0]];
      const Eigen::Vector2d ac = c.points[t[2]] - c.points[t[0]];
      const double twice = ab.x() * ac.y() - ab.y() * ac.x();
      // The cross product is positive for counter-clockwise triangles. Zero passes too, because a
      // collinear run may yield a flat triangle; a flipped one fails here even if the sum still
      // came out right.
      EXPECT_GE(twice, -1e-12) << c.name << " " << t[0] << " " << t[1] << " " << t[2];
      area += 0.5 * twice;
    }
    EXPECT_NEAR(area, c.area, 1e-12) << c.name;
  }
}

}  // namespace
