/*
 * Checks hull construction from triangle meshes, then the queries that run on a finished hull:
 * support points, bounds, containment, ray casts, face picking, triangle iteration and export.
 * Points and planes are stored in bundles of four lanes, so many expectations concern padding
 * lanes, tie order and the index bundle · 4 + lane. Most tests build a tetrahedron or a unit cube
 * through `build` and compare with values that can be worked out by hand. The padding and tie
 * tests append points or planes directly to a hull instead. No test shares state with another.
 */
#include "phys_collision/shapes/convex_hull.hpp"

#include <cmath>
#include <limits>
#include <set>

#include <gtest/gtest.h>

#include "hull_fixtures.hpp"
#include "ray_cases.hpp"
#include "phys_collision/shapes/hull_export.hpp"
#include "tarven_utils/fault.hpp"

namespace phys_collision::shapes::convex_hull {
namespace {

using Eigen::Vector3f;
using ray_cases::check_rays;

// The offset expected in plane lanes that hold no face. It is the most negative finite float, not
// minus infinity.
constexpr float LOWEST = std::numeric_limits<float>::lowest();

// Also checks the construct state that comes with the hull, so a caller that passes no state
// asserts full success. The hull is moved out of the returned pair, not copied.
ConvexHull build(const test::Mesh& mesh, ConvexHullConstructState expected = ConvexHullConstructState::Success) {
  auto built = build_hull_from_convex_mesh(mesh.vertices, mesh.indices);
  EXPECT_TRUE(built.has_value());
  EXPECT_EQ(built->second, expected);
  return std::move(built->first);
}

// A face stores its corners as bundle and lane, while `vertex` takes a flat index: bundle 1, lane
// 2 is vertex 1 · 4 + 2 = 6.
Vector3f face_vertex(const ConvexHull& hull, std::uint32_t face, std::size_t k) {
  const FaceVertexIndex v = hull.face_vertices(face)[k];
  return hull.vertex(v.bundle * 4u + v.lane);
}

TEST(ConvexHullBuild, TetrahedronFacesAreOutwardAndCounterClockwise) {
  const ConvexHull hull = build(test::tetrahedron());
  ASSERT_EQ(hull.face_count(), 4u);
  const Vector3f centroid(0.25f, 0.25f, 0.25f);
  for (std::uint32_t f = 0; f < 4; ++f) {
    ASSERT_EQ(hull.face_vertices(f).size(), 3u);
    const Vector3f a = face_vertex(hull, f, 0), b = face_vertex(hull, f, 1), c = face_vertex(hull, f, 2);
    const Vector3f n = hull_plane_list(hull, f, f + 1)[0].head<3>();
    EXPECT_NEAR(n.norm(), 1.0f, 1e-6f);
    // The winding is compared with the stored normal here, and the normal with the centroid below.
    // Both are needed: a face with its winding and its normal both flipped would still pass this
    // check.
    EXPECT_GT((b - a).cross(c - a).dot(n), 0.0f) << "face " << f;
    EXPECT_GT(n.dot((a + b + c) / 3.0f - centroid), 0.0f) << "face " << f;
  }
  // Triangle 1 (0, 3, 1) was wound inwards and is stored as (0, 1, 3).
  EXPECT_EQ(face_vertex(hull, 1, 1), Vector3f(1, 0, 0));
  EXPECT_EQ(face_vertex(hull, 1, 2), Vector3f(0, 0, 1));
  // There is one start per face and no closing entry, so the last face runs from 9 to the end of
  // the index list.
  EXPECT_EQ(hull.face_starts(), (std::vector<std::uint32_t>{0, 3, 6, 9}));
  EXPECT_NEAR(hull.volume(), 1.0f / 6.0f, 1e-7f);
  // Three right triangles of area 0.5 give 1.5. The slanted face is equilateral with side √2, so
  // its area is √3/4 · 2 = √3/2.
  EXPECT_NEAR(hull.surface_area(), 1.5f + std::sqrt(3.0f) / 2.0f, 1e-6f);
  EXPECT_TRUE(hull.center_of_mass().isApprox(Vector3f(0.25f, 0.25f, 0.25f), 1e-6f));
  EXPECT_FALSE(hull.shift().has_value());
}

TEST(ConvexHullBuild, CubeVolumeAndCentre) {
  const ConvexHull hull = build(test::unit_cube());
  EXPECT_EQ(hull.face_count(), 12u);
  // Each of the twelve triangles keeps its own plane, even where two are coplanar, and 12 / 4
  // fills three bundles.
  EXPECT_EQ(hull.bounding_planes().size(), 3u);
  EXPECT_NEAR(hull.volume(), 1.0f, 1e-6f);
  EXPECT_NEAR(hull.compute_volume(), 1.0f, 1e-6f);
  EXPECT_NEAR(hull.surface_area(), 6.0f, 1e-5f);
  // The length is compared because `isApprox` is relative to the size of its operands and is of no
  // use against a zero vector.
  EXPECT_LT(hull.center_of_mass().norm(), 1e-6f);
}

TEST(ConvexHullBuild, FlatMeshIsVolumeTooSmallWithVertexMeanCentre) {
  // A 2 × 1 rectangle covered by two triangles on each side, which gives the minimum of four
  // vertices and twelve indices without enclosing any volume.
  const test::Mesh flat{{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2}};
  const ConvexHull hull = build(flat, ConvexHullConstructState::VolumeTooSmall);
  EXPECT_NEAR(hull.volume(), 0.0f, 1e-7f);
  // With no volume to weight by, the centre is the mean of the vertices: x = (0 + 2 + 2 + 0) / 4 =
  // 1 and y = (0 + 0 + 1 + 1) / 4 = 0.5.
  EXPECT_EQ(hull.center_of_mass(), Vector3f(1.0f, 0.5f, 0.0f));
}

TEST(ConvexHullBuild, RefusedMeshes) {
  const test::Mesh tet = test::tetrahedron();
  struct Case {
    const char* name;
    test::Mesh mesh;
  };
  // Thirteen indices are above the minimum of twelve, so that row is refused for divisibility
  // alone. Index 4 is the first one past four vertices. In the last row each triangle repeats a
  // vertex, so no face is left.
  const Case cases[] = {
      {"three vertices", {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, tet.indices}},
      {"eleven indices", {tet.vertices, {0, 2, 1, 0, 3, 1, 0, 3, 2, 1, 3}}},
      {"index count not a multiple of three", {tet.vertices, {0, 2, 1, 0, 3, 1, 0, 3, 2, 1, 3, 2, 0}}},
      {"index out of range", {tet.vertices, {0, 2, 1, 0, 3, 1, 0, 3, 2, 1, 3, 4}}},
      {"all triangles degenerate", {tet.vertices, {0, 0, 1, 1, 2, 2, 3, 3, 0, 2, 1, 2}}},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(build_hull_from_convex_mesh(c.mesh.vertices, c.mesh.indices).has_value()) << c.name;
  }
}

TEST(ConvexHullBuild, DegenerateTriangleIsSkipped) {
  test::Mesh mesh = test::tetrahedron();
  // Vertex 1 appears twice, so the triangle has no area. It is dropped and the four good faces
  // still make a hull; a mesh is refused only when nothing usable remains.
  mesh.indices.insert(mesh.indices.end(), {1, 1, 2});
  const ConvexHull hull = build(mesh);
  EXPECT_EQ(hull.face_count(), 4u);
}

TEST(ConvexHullBuild, RefusesVertexCountBeyondSixteenBitBundles) {
  test::Mesh mesh = test::tetrahedron();
  // 4 · 65536 vertices fill bundles 0 to 65535, the full range of a 16-bit bundle index. The added
  // points lie inside the tetrahedron and no triangle uses them, so they change only the count.
  mesh.vertices.resize(4 * 65536, Vector3f(0.1f, 0.1f, 0.1f));
  const auto largest = build_hull_from_convex_mesh(mesh.vertices, mesh.indices);
  ASSERT_TRUE(largest.has_value());
  EXPECT_EQ(largest->first.point_bundles().size(), 65536u);
  // One more vertex would need bundle 65536, which no longer fits in 16 bits.
  mesh.vertices.push_back(Vector3f(0.1f, 0.1f, 0.1f));
  EXPECT_FALSE(build_hull_from_convex_mesh(mesh.vertices, mesh.indices).has_value());
}

TEST(ConvexHullBundles, FiveVerticesPadWithTheLastVertex) {
  test::Mesh mesh = test::tetrahedron();
  mesh.vertices.push_back({0.2f, 0.2f, 0.2f});
  const ConvexHull hull = build(mesh);
  ASSERT_EQ(hull.point_bundles().size(), 2u);
  // The count covers real vertices only: two bundles have eight lanes, and the three padding lanes
  // are left out.
  EXPECT_EQ(hull.point_count(), 5u);
  const PointBundle& second = hull.point_bundles()[1];
  for (std::size_t lane = 0; lane < 4; ++lane) {
    EXPECT_EQ(Vector3f(second.x[lane], second.y[lane], second.z[lane]), Vector3f(0.2f, 0.2f, 0.2f));
  }
  // Padding lanes would be reported as indices 5 to 7. They repeat vertex 4 in higher lanes of the
  // same bundle, so they can only tie with it and lose. The zero direction makes every lane tie.
  for (const Vector3f& d : {Vector3f(1, 1, 1), Vector3f(-1, -1, -1), Vector3f(0.2f, -3, 1), Vector3f(0, 0, 0)}) {
    EXPECT_LT(hull.support_point_local_narrow(d).first, 5u);
  }
  // Planes: four faces fill one bundle exactly; the vertex list exports 0..=4.
  EXPECT_EQ(hull.bounding_planes().size(), 1u);
  EXPECT_EQ(hull_vertex_list(hull, 0, 4).back(), Vector3f(0.2f, 0.2f, 0.2f));
}

TEST(ConvexHullBundles, PlanePaddingLanes) {
  const ConvexHull hull = build(test::tetrahedron());
  ConvexHull more = hull;
  // The tetrahedron's four planes fill bundle 0, so the new plane opens bundle 1. Its offset is
  // normal · centroid = 1 · 2 = 2.
  append_bundled_planes(more, std::vector<FacePlane>{{Vector3f(1, 2, 3), Vector3f(0, 1, 0), 2.0f}});
  ASSERT_EQ(more.bounding_planes().size(), 2u);
  const PlaneBundle& b = more.bounding_planes()[1];
  EXPECT_EQ(b.offset[0], 2.0f);
  EXPECT_EQ(b.centroid_z[0], 3.0f);
  for (std::size_t lane = 1; lane < 4; ++lane) {
    EXPECT_EQ(b.offset[lane], LOWEST);
    EXPECT_EQ(b.normal_y[lane], 0.0f);
    EXPECT_EQ(b.centroid_x[lane], 0.0f);
  }
}

TEST(ConvexHullSupport, TiesGoToTheLowerLaneThenTheEarlierBundle) {
  struct Case {
    const char* name;
    std::vector<Vector3f> points;
    std::uint32_t index;
  };
  // Lanes of bundle 0 are vertices 0..3, of bundle 1 vertices 4..7; all ties are along +x.
  const Case cases[] = {
      {"lanes 1 and 2 of one bundle", {{0, 0, 0}, {1, 0, 0}, {1, 0, 3}, {0, 0, 0}}, 1},
      {"lane 1 of two bundles", {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 0, 7}}, 1},
      {"lane 0 of bundle 1 against lane 1 of bundle 0", {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 2, 0}}, 4},
      {"a strictly larger later vertex", {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {2, 0, 0}}, 5},
  };
  for (const Case& c : cases) {
    ConvexHull hull;
    // Only points are appended: the support query needs neither faces nor planes.
    append_bundled_points(hull, c.points);
    const auto [index, point] = hull.support_point_local_narrow({1, 0, 0});
    EXPECT_EQ(index, c.index) << c.name;
    // The tied points differ in y or z, so a point taken from the wrong lane shows up here even
    // though its extent along x is the same.
    EXPECT_EQ(point, c.points[c.index]) << c.name;
  }
}

TEST(ConvexHullSupport, EmptyHullFaults) {
  const ConvexHull empty;
  try {
    empty.support_point_local_narrow({1, 0, 0});
    // Reached only if nothing was thrown; `FAIL` then returns from the test.
    FAIL();
  } catch (const tarven_utils::Fault& fault) {
    EXPECT_EQ(fault.message(), "index out of bounds: the len is 0 but the index is 0");
  }
}

TEST(ConvexHullBounds, UnitCubeWidenedAndShifted) {
  ConvexHull hull = build(test::unit_cube());
  // The box is widened by 0.01 on each side. The exact comparisons below hold because these bounds
  // use the same float operations in the same order: widen first, then add the shift.
  const float lo = -0.5f - 0.01f;
  const float hi = 0.5f + 0.01f;
  auto box = hull.compute_aabb();
  EXPECT_EQ(box.min, Vector3f::Constant(lo));
  EXPECT_EQ(box.max, Vector3f::Constant(hi));
  EXPECT_NEAR(box.min.x(), -0.51f, 1e-7f);
  hull.set_shift(Vector3f(1, 2, 3));
  box = hull.compute_aabb();
  EXPECT_EQ(box.min, Vector3f(lo + 1.0f, lo + 2.0f, lo + 3.0f));
  EXPECT_EQ(box.max, Vector3f(hi + 1.0f, hi + 2.0f, hi + 3.0f));
}

TEST(ConvexHullContainment, UnitCubeWithThreshold) {
  const ConvexHull hull = build(test::unit_cube());
  struct Case {
    Vector3f point;
    PointContainment expected;
  };
  // The largest signed distance to a plane decides. At x = 0.505 it is 0.005, within the threshold
  // of 0.01; at 0.495 it is −0.005, also boundary. With y = 1 the +y plane gives 0.5, so being
  // near the +x plane no longer counts.
  const Case cases[] = {
      {{0, 0, 0}, PointContainment::Inside},
      {{0.505f, 0, 0}, PointContainment::OnBoundary},
      {{0.495f, 0, 0}, PointContainment::OnBoundary},
      {{0.505f, 1.0f, 0}, PointContainment::Outside},
      {{0, 0, -0.52f}, PointContainment::Outside},
      {{0.48f, 0.48f, 0.48f}, PointContainment::Inside},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hull.contains_point_with_threshold(c.point, 0.01f), c.expected) << c.point.transpose();
  }
  // Even for the centre of a valid hull this query gives no value, so callers must handle the
  // empty result.
  EXPECT_FALSE(hull.signed_distance_to_point(Vector3f::Zero()).has_value());
}

TEST(ConvexHullRaycast, Cases) {
  const ConvexHull hull = build(test::unit_cube());
  // The flag after the ray matters for a start inside the hull: false reports distance 0 with the
  // reversed direction as normal, true reports no hit. The maximum distance is exclusive: the
  // entry at 5 − 0.5 = 4.5 is a miss when the limit is 4.5.
  check_rays(hull, {
      {"hits the -x face", {{-5, 0.2f, 0}, {1, 0, 0}}, true, 100, 4.5f, {-1, 0, 0}},
      {"hits the +y face from above", {{0.1f, 3, 0.2f}, {0, -1, 0}}, true, 100, 2.5f, {0, 1, 0}},
      {"starts inside", {{0, 0, 0}, {0, 0, 1}}, false, 100, 0.0f, {0, 0, -1}},
      {"starts inside, discarded", {{0, 0, 0}, {0, 0, 1}}, true, 100, std::nullopt, {}},
      {"parallel to a face, outside it", {{-5, 0.7f, 0}, {1, 0, 0}}, false, 100, std::nullopt, {}},
      {"points away", {{-5, 0, 0}, {-1, 0, 0}}, false, 100, std::nullopt, {}},
      {"entry at the maximum distance", {{-5, 0.2f, 0}, {1, 0, 0}}, false, 4.5f, std::nullopt, {}},
      {"misses beside the cube", {{-5, 0.2f, 0.8f}, {1, 0, 0}}, false, 100, std::nullopt, {}},
  }, {.distance = 1e-6f, .normal = 1e-6f});
}

TEST(ConvexHullRaycast, ShiftMovesTheHull) {
  ConvexHull hull = build(test::unit_cube());
  hull.set_shift(Vector3f(1, 0, 0));
  const auto hit = hull.raycast({{-5, 0.2f, 0}, {1, 0, 0}}, true, 100);
  ASSERT_TRUE(hit.has_value());
  // The near face moves from x = −0.5 to x = 0.5, so from x = −5 the ray travels 5.5.
  EXPECT_NEAR(hit->distance, 5.5f, 1e-6f);
}

TEST(ConvexHullFaces, RepresentativeFacePrefersTheFaceContainingThePoint) {
  const ConvexHull hull = build(test::unit_cube());
  struct Case {
    Vector3f point;
    Vector3f direction;
    std::uint32_t face;
  };
  // Faces 4 and 9 are the two triangles of the +x side, split along y = z, with face 4 where y >
  // z. The rows with direction −x expect the same faces: a face that contains the point wins even
  // when its normal opposes the direction.
  const Case cases[] = {
      {{0.5f, 0.3f, -0.2f}, {1, 0, 0}, 4},  {{0.5f, -0.3f, 0.2f}, {1, 0, 0}, 9},
      {{0.5f, 0.3f, -0.2f}, {-1, 0, 0}, 4}, {{0.5f, -0.3f, 0.2f}, {-1, 0, 0}, 9},
  };
  for (const Case& c : cases) {
    const auto [face, normal] = hull.pick_representative_face(c.direction, c.point, 1e-3f);
    EXPECT_EQ(face, c.face) << c.point.transpose() << " / " << c.direction.transpose();
    EXPECT_TRUE(normal.isApprox(Vector3f(1, 0, 0), 1e-6f));
  }
  EXPECT_TRUE(hull.is_in_face_scalar({0.5f, 0.3f, -0.2f}, 4));
  EXPECT_FALSE(hull.is_in_face_scalar({0.5f, 0.3f, -0.2f}, 9));
  // On the shared diagonal: inside both.
  EXPECT_TRUE(hull.is_in_face_scalar({0.5f, 0.1f, 0.1f}, 4));
  EXPECT_TRUE(hull.is_in_face_scalar({0.5f, 0.1f, 0.1f}, 9));
}

TEST(ConvexHullFaces, RepresentativeFaceByAlignmentAmongEquallyNearFaces) {
  const ConvexHull hull = build(test::unit_cube());
  // The edge point (0.5, 0.5, 0) is on the +x and the +y planes; the direction decides.
  EXPECT_TRUE(hull.pick_representative_face({0.2f, 1, 0}, {0.5f, 0.5f, 0}, 1e-3f).second.isApprox(Vector3f(0, 1, 0)));
  // The directions are not unit length; the comparison is 1 against 0.2. Only the normal is
  // checked, since either triangle of the chosen side would do.
  EXPECT_TRUE(hull.pick_representative_face({1, 0.2f, 0}, {0.5f, 0.5f, 0}, 1e-3f).second.isApprox(Vector3f(1, 0, 0)));
}

TEST(ConvexHullFaces, Faults) {
  const ConvexHull empty;
  try {
    // An empty hull has no face to fall back on, so the call faults and does not return a made-up
    // index.
    empty.pick_representative_face({1, 0, 0}, {0, 0, 0}, 1e-3f);
    FAIL();
  } catch (const tarven_utils::Fault& fault) {
    EXPECT_EQ(fault.message(), "assertion failed: !self.bounding_planes.is_empty()");
  }
}

TEST(ConvexHullTriangles, IteratorYieldsEachFaceFan) {
  const ConvexHull hull = build(test::tetrahedron());
  ConvexHullTriangleIter iter(hull);
  for (std::uint32_t f = 0; f < 4; ++f) {
    const auto triangle = iter.next();
    ASSERT_TRUE(triangle.has_value());
    // The iterator swaps the second and third corners: face 1, stored as (0, 1, 3), comes out as
    // (0, 3, 1). Its triangles therefore run clockwise seen from outside, and a cross product of
    // their edges points inwards.
    EXPECT_EQ((*triangle)[0], face_vertex(hull, f, 0));
    EXPECT_EQ((*triangle)[1], face_vertex(hull, f, 2));
    EXPECT_EQ((*triangle)[2], face_vertex(hull, f, 1));
  }
  EXPECT_FALSE(iter.next().has_value());
}

TEST(ConvexHullExport, VertexAndPlaneLists) {
  const ConvexHull hull = build(test::unit_cube());
  // The end of a vertex range is inclusive, so 0 to 7 gives all eight vertices. The end of a plane
  // range is exclusive, so 4 to 6 below gives two planes.
  const auto vertices = hull_vertex_list(hull, 0, 7);
  EXPECT_EQ(vertices, test::unit_cube().vertices);
  const auto planes = hull_plane_list(hull, 4, 6);
  ASSERT_EQ(planes.size(), 2u);
  // The first three components are the normal and the fourth is the offset along it.
  EXPECT_TRUE(planes[0].isApprox(Eigen::Vector4f(1, 0, 0, 0.5f), 1e-6f));
  EXPECT_TRUE(planes[1].isApprox(Eigen::Vector4f(0, 1, 0, 0.5f), 1e-6f));
  try {
    // The inclusive end 8 falls in bundle 8 / 4 = 2 of a hull with two bundles, so the fault
    // message counts bundles, not vertices.
    hull_vertex_list(hull, 0, 8);
    FAIL();
  } catch (const tarven_utils::Fault& fault) {
    EXPECT_EQ(fault.message(), "index out of bounds: the len is 2 but the index is 2");
  }
  EXPECT_EQ(debug(ConvexHullConstructState::VolumeTooSmall), "VolumeTooSmall");
  EXPECT_EQ(debug(ConvexHullConstructError::Degenerate), "Degenerate");
}

}  // namespace
}  // namespace phys_collision::shapes::convex_hull
