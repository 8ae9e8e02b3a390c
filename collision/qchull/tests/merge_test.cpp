/*
 * Checks how `do_adjacent_merge` joins coplanar faces and leaves convex ones alone. `mesh_from`
 * builds a half-edge mesh from vertex loops and hands back the face keys in loop order, so a test
 * can name a face by its position in the list. The tests then walk the mesh through those keys and
 * look at marks, removal lists and face geometry.
 */
#include <algorithm>
#include <array>

#include <gtest/gtest.h>

#include "qchull/algo/quick_hull.hpp"

namespace qchull::algo::quick_hull {
namespace {

using Points = std::vector<Eigen::Vector3d>;

/// Closed triangle mesh from loops listed clockwise seen from outside, twins paired.
ConvexFinalFaces mesh_from(const Points& points, std::span<const std::array<std::size_t, 3>> triangles,
                           std::vector<FaceKey>& faces) {
  ConvexFinalFaces mesh;
  std::vector<HalfEdgeKey> edges;
  for (const auto& [a, b, c] : triangles) {
    const auto [face, ab, bc, ca] = mesh.init_triangle_face(points, a, b, c);
    faces.push_back(face);
    edges.insert(edges.end(), {ab, bc, ca});
  }
  // The twin of an edge a→b is the edge b→a, which is unique in a closed mesh with consistent
  // winding. All edges must exist before this search starts; the pyramid's 6 triangles give 18
  // half-edges, or 9 pairs.
  for (const HalfEdgeKey key : edges) {
    for (const HalfEdgeKey other : edges) {
      if (mesh.edge(other).origin == mesh.edge(key).head && mesh.edge(other).head == mesh.edge(key).origin) {
        mesh.edge(key).twin = other;
      }
    }
  }
  return mesh;
}

// A square pyramid whose base is split into two coplanar triangles.
const Points kPyramid{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 1}};
const std::array<std::size_t, 3> kPyramidTriangles[] = {{0, 1, 2}, {0, 2, 3}, {1, 0, 4},
                                                          {2, 1, 4}, {3, 2, 4}, {0, 3, 4}};

TEST(FaceMerge, CoplanarTrianglesSharingAnEdgeBecomeOneQuad) {
  std::vector<FaceKey> faces;
  ConvexFinalFaces mesh = mesh_from(kPyramid, kPyramidTriangles, faces);
  const FaceKey base = faces[0];
  const FaceKey other = faces[1];
  // The shared diagonal 0-2: each centre lies in the other's plane.
  HalfEdgeKey diagonal = mesh.face(base).edge;
  while (mesh.edge(diagonal).origin != 2) diagonal = mesh.next_of(diagonal);
  // The base vertices all have z = 0, so the distance can be compared with zero exactly.
  EXPECT_EQ(mesh.opp_face_distance(diagonal), 0.0);
  EXPECT_EQ(mesh.opp_face_distance(mesh.twin_of(diagonal)), 0.0);

  EXPECT_EQ(mesh.do_adjacent_merge(base, false, kPyramid, 1e-10), kMerged);
  // Two triangles share two vertices: 3 + 3 - 2 = 4.
  EXPECT_EQ(mesh.face(base).vertex_count, 4u);
  EXPECT_EQ(mesh.face(other).mark, FaceMark::Deleted);
  EXPECT_EQ(mesh.faces_to_remove, std::vector<FaceKey>{other});
  // Both halves of the diagonal go, 0→2 and 2→0.
  EXPECT_EQ(mesh.edges_to_remove.size(), 2u);
  // Twice the area of the unit square.
  EXPECT_NEAR(mesh.face(base).double_area, 2.0, 1e-15);
  EXPECT_TRUE(mesh.face(base).normal.isApprox(Eigen::Vector3d(0, 0, -1)));
  EXPECT_TRUE(mesh.face(base).center.isApprox(Eigen::Vector3d(0.5, 0.5, 0)));
  // The merged loop runs 0 → 1 → 2 → 3 (clockwise seen from below) and owns its edges.
  std::vector<std::size_t> loop;
  HalfEdgeKey walk = mesh.face(base).edge;
  do {
    EXPECT_EQ(mesh.owner_of(walk), base);
    EXPECT_EQ(mesh.edge(mesh.next_of(walk)).origin, mesh.edge(walk).head);
    loop.push_back(mesh.edge(walk).origin);
    walk = mesh.next_of(walk);
  } while (walk != mesh.face(base).edge);
  // The face may start its loop at any edge, so the loop is turned to begin at vertex 0 before the
  // comparison.
  std::rotate(loop.begin(), std::find(loop.begin(), loop.end(), 0u), loop.end());
  EXPECT_EQ(loop, (std::vector<std::size_t>{0, 1, 2, 3}));

  // Every remaining neighbour is clearly convex: nothing more to merge, mark kept.
  EXPECT_EQ(mesh.do_adjacent_merge(base, false, kPyramid, 1e-10), kNoMerge);
  EXPECT_EQ(mesh.face(base).mark, FaceMark::Active);
}

TEST(FaceMerge, ConvexNeighboursAreLeftAlone) {
  const Points tetra{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const std::array<std::size_t, 3> loops[] = {{0, 1, 2}, {0, 3, 1}, {0, 2, 3}, {1, 3, 2}};
  std::vector<FaceKey> faces;
  ConvexFinalFaces mesh = mesh_from(tetra, loops, faces);
  for (const FaceKey face : faces) {
    // A copy, not a reference, so that the counts below compare against the state before the merge
    // attempts.
    const Face before = mesh.face(face);
    for (const bool either_side : {false, true}) {
      EXPECT_EQ(mesh.do_adjacent_merge(face, either_side, tetra, 1e-10), kNoMerge);
    }
    EXPECT_EQ(mesh.face(face).mark, FaceMark::Active);
    EXPECT_EQ(mesh.face(face).vertex_count, before.vertex_count);
    // A negative distance puts the neighbour's centre below this face's plane, which is what makes
    // the shared edge convex.
    EXPECT_LT(mesh.opp_face_distance(before.edge), 0.0);
  }
  EXPECT_TRUE(mesh.edges_to_remove.empty());
  EXPECT_TRUE(mesh.faces_to_remove.empty());
}

}  // namespace
}  // namespace qchull::algo::quick_hull
