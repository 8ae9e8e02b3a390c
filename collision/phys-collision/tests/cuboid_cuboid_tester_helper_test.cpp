// Building blocks of the cuboid testers: the face tables, the separating-axis search
// and the face clipping that proposes contact candidates.

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include <Eigen/Core>
#include <gtest/gtest.h>

#include "phys_collision/collision_tasks/cuboid_cuboid_tester_helper/cuboid_face_init_config.hpp"
#include "phys_collision/collision_tasks/cuboid_cuboid_tester_helper/face_clipping.hpp"
#include "phys_collision/collision_tasks/cuboid_cuboid_tester_helper/separating_axis.hpp"

namespace {

using namespace phys_collision::collision_tasks::cuboid_cuboid_tester_helper;
using phys_collision::collision_tasks::manifold_candidate_helper::CandidateWide;
using phys_collision::collision_tasks::manifold_candidate_helper::U32x4;
using phys_collision::wide::F32x4;
using phys_collision::wide::M32x4;
using phys_collision::wide::Vec3x4;

Vec3x4 splat(float x, float y, float z) { return Vec3x4::splat(Eigen::Vector3f(x, y, z)); }

const AxesX4 IDENTITY{splat(1, 0, 0), splat(0, 1, 0), splat(0, 0, 1)};

/// One lane's candidates: (x, y, feature id).
struct Entry {
  float x;
  float y;
  std::uint32_t id;
  bool operator==(const Entry&) const = default;
};

void PrintTo(const Entry& e, std::ostream* os) { *os << "(" << e.x << ", " << e.y << ", id " << e.id << ")"; }

std::vector<Entry> lane_entries(const FaceCandidates& list, std::size_t lane) {
  std::vector<Entry> entries;
  for (std::size_t j = 0; j < list.counts[lane]; ++j) {
    entries.push_back({list.entries[j].x[lane], list.entries[j].y[lane], list.entries[j].feature_id[lane]});
  }
  return entries;
}

TEST(CuboidFaceInitConfig, TablesSelectTangentsAndHalfSpansPerLane) {
  // Lanes 0, 1, 2: x, y and z faces; lane 3 a z face too (neither mask).
  const M32x4 x_face = M32x4::from_lanes(true, false, false, false);
  const M32x4 y_face = M32x4::from_lanes(false, true, false, false);
  const Vec3x4 half = splat(1, 2, 3);
  struct Table {
    CuboidFaceInitConfig config;
    std::array<std::array<int, 2>, 3> axes;  // (tangent_x, tangent_y) of the x, y, z faces
    float handedness;                        // tangent_x × tangent_y = handedness · face axis
  };
  const std::array<Table, 2> tables{{{CuboidFaceInitConfig::cuboid_cuboid(), {{{2, 1}, {0, 2}, {1, 0}}}, -1.0f},
                                     {CuboidFaceInitConfig::cuboid_cylinder(), {{{1, 2}, {2, 0}, {0, 1}}}, 1.0f}}};
  for (const Table& table : tables) {
    const FaceTangents tangents = table.config.get_x_y_tangent(IDENTITY, x_face, y_face);
    const FaceHalfSpan span = table.config.get_half_span_xyz(half, x_face, y_face);
    for (std::size_t lane = 0; lane < 4; ++lane) {
      const std::size_t face = std::min<std::size_t>(lane, 2);
      const Eigen::Vector3f tx = tangents.tangent_x.lane(lane);
      const Eigen::Vector3f ty = tangents.tangent_y.lane(lane);
      EXPECT_EQ(tx, Eigen::Vector3f::Unit(table.axes[face][0])) << "lane " << lane;
      EXPECT_EQ(ty, Eigen::Vector3f::Unit(table.axes[face][1])) << "lane " << lane;
      EXPECT_EQ(tx.cross(ty), table.handedness * Eigen::Vector3f::Unit(static_cast<int>(face)));
      EXPECT_EQ(span.half_x[lane], half.lane(0)[table.axes[face][0]]);
      EXPECT_EQ(span.half_y[lane], half.lane(0)[table.axes[face][1]]);
      EXPECT_EQ(span.half_n[lane], half.lane(0)[static_cast<int>(face)]);
    }
  }
}

TEST(SeparatingAxis, StackedEqualCubesTakeTheEarlierEdgeCrossOverTheFaceAxis) {
  // B 1.9 above A, both of half extent 1: overlap 0.1 along y. The cross of B's x edge
  // with ẑ, (0, −1, 0), ties A's y face axis and, tested first, wins.
  const RelativePose relative{splat(0, 1.9f, 0), IDENTITY};
  const SeparatingAxis result = calculate_separating_axis(splat(1, 1, 1), splat(1, 1, 1), relative);
  EXPECT_EQ(result.axis.lane(0), Eigen::Vector3f(0, -1, 0));
  EXPECT_NEAR(result.depth[0], 0.1f, 1e-6f);
}

TEST(SeparatingAxis, FaceAxesOfATurnedBoxAndASeparation) {
  // B turned a quarter about z (its axes (0, 1, 0), (−1, 0, 0), (0, 0, 1)), half extents
  // (1, 2, 3), centred 5 along x of A (half 1): along x B spans its y half extent 2, so
  // the gap is 5 − 1 − 2 = 2 (depth −2); lane 1 sits at 2.5 (depth 0.5).
  const AxesX4 quarter{splat(0, 1, 0), splat(-1, 0, 0), splat(0, 0, 1)};
  RelativePose relative{splat(5, 0, 0), quarter};
  relative.offset.x.set(1, 2.5f);
  const SeparatingAxis result = calculate_separating_axis(splat(1, 1, 1), splat(1, 2, 3), relative);
  EXPECT_FLOAT_EQ(result.depth[0], -2.0f);
  EXPECT_FLOAT_EQ(result.depth[1], 0.5f);
  EXPECT_EQ(std::abs(result.axis.lane(0).x()), 1.0f);
  EXPECT_EQ(std::abs(result.axis.lane(1).x()), 1.0f);
}

TEST(SeparatingAxis, EdgeCrossesOfAnAxisAlignedEdgeSkipTheDegenerateOne) {
  // Edge (1, 0, 0): e × x̂ is degenerate; e × ŷ = (0, 0, 1) and e × ẑ = (0, −1, 0).
  const RelativePose relative{splat(0, 0, 1.5f), IDENTITY};
  const SeparatingAxis result = edge_cross_shape_a_axis_test(splat(1, 1, 1), splat(1, 1, 1), splat(1, 0, 0), relative);
  // Along z: 1 + 1 − 1.5 = 0.5, along y: 2; z is taken.
  EXPECT_EQ(result.axis.lane(0), Eigen::Vector3f(0, 0, 1));
  EXPECT_FLOAT_EQ(result.depth[0], 0.5f);
  // An edge along z: e × x̂ = (0, 1, 0), e × ŷ = (−1, 0, 0), e × ẑ degenerate.
  const SeparatingAxis along_z =
      edge_cross_shape_a_axis_test(splat(1, 1, 1), splat(1, 1, 1), splat(0, 0, 1), relative);
  EXPECT_FLOAT_EQ(along_z.depth[0], 2.0f);
  EXPECT_EQ(along_z.axis.lane(0), Eigen::Vector3f(0, 1, 0));
}

/// Face in the plane y = 0 with tangents x and z, half sizes (hx, hy), centred at c.
CuboidFace flat_face(Eigen::Vector3f c, float hx, float hy) {
  CuboidFace face;
  face.centre = Vec3x4::splat(c);
  face.normal = splat(0, 1, 0);
  face.tangent_x = splat(1, 0, 0);
  face.tangent_y = splat(0, 0, 1);
  face.half_x = F32x4::splat(hx);
  face.half_y = F32x4::splat(hy);
  face.half_n = F32x4::splat(1);
  return face;
}

TEST(AddVertex, ProjectsAlongTheNormalAndKeepsBoundaryPoints) {
  const CuboidFace face = flat_face({0, 0, 0}, 1, 2);
  const Vec3x4 n = Vec3x4{F32x4(0, 0, 0, 0), F32x4(1, 1, 1, 1), F32x4(0, 0, 0, 0)};
  FaceCandidates list;
  const AddVertexContext context{face, n, list};
  // Lane 0: (1, 0.5, 2) lands exactly on the corner (|u| = hx, |w| = hy): kept.
  // Lane 1: (1.001, 0.5, 0) is outside. Lane 2: inside but masked off.
  // Lane 3: inside; the oblique projection direction (1, 1, 0) moves it by −0.5 in x.
  Vec3x4 vertex{F32x4(1, 1.001f, 0, 0.25f), F32x4::splat(0.5f), F32x4(2, 0, 0, 0)};
  Vec3x4 oblique = n;
  oblique.x.set(3, 1.0f);
  const AddVertexContext oblique_context{face, oblique, list};
  add_vertex(vertex, context, {7, 7, 7, 7}, 4, F32x4::splat(1.0f), M32x4::from_lanes(true, true, false, false));
  add_vertex(vertex, oblique_context, {8, 8, 8, 8}, 4, F32x4::splat(1.0f), M32x4::from_lanes(false, false, false, true));
  EXPECT_EQ(lane_entries(list, 0), (std::vector<Entry>{{1, 2, 7}}));
  EXPECT_TRUE(lane_entries(list, 1).empty());
  EXPECT_TRUE(lane_entries(list, 2).empty());
  EXPECT_EQ(lane_entries(list, 3), (std::vector<Entry>{{-0.25f, 0, 8}}));
}

TEST(AddVertex, AFacePerpendicularToTheNormalGetsNoProjectedVertex) {
  // The contact normal lies in the face plane: the caller passes the largest float as
  // inverse denominator, which throws every vertex off the plane out of the face.
  const CuboidFace face = flat_face({0, 0, 0}, 1, 1);
  const Vec3x4 n = splat(1, 0, 0);
  FaceCandidates list;
  add_vertex(splat(0.1f, 0.2f, 0.1f), {face, n, list}, {1, 1, 1, 1}, 4,
             F32x4::splat(std::numeric_limits<float>::max()), M32x4::all_true());
  for (std::size_t lane = 0; lane < 4; ++lane) EXPECT_TRUE(lane_entries(list, lane).empty());
}

TEST(AddVertex, StopsAtEightCandidatesPerLane) {
  const CuboidFace face = flat_face({0, 0, 0}, 1, 1);
  const Vec3x4 n = splat(0, 1, 0);
  FaceCandidates list;
  for (int i = 0; i < 9; ++i) add_vertex(splat(0, 0, 0), {face, n, list}, {1, 1, 1, 1}, 4, F32x4::splat(1), M32x4::all_true());
  EXPECT_EQ(list.counts, (U32x4{8, 8, 8, 8}));
}

TEST(AddContactsForEdge, AddsStartsStrictlyInsideAndEndsUpToTheCorner) {
  // Per lane (t_min, t_max) on an edge of half length 1, epsilon 1e-5:
  //   0: (−0.5, 0.5)       both ends;
  //   1: (0.1, 0.1 + 5e-6) shorter than epsilon: the end only;
  //   2: (−1, 1)           the start is a corner (|t_min| = 1): the end only;
  //   3: (0.6, 0.4)        empty: nothing.
  const F32x4 t_min(-0.5f, 0.1f, -1.0f, 0.6f);
  const F32x4 t_max(0.5f, 0.1f + 5e-6f, 1.0f, 0.4f);
  const EdgeEndpoints ends{{t_min, F32x4(), {1, 1, 1, 1}}, {t_max, F32x4(), {65, 65, 65, 65}}};
  FaceCandidates list;
  add_contacts_for_edge(ends, list, 4, t_min, t_max, F32x4::splat(1.0f), F32x4::splat(1e-5f), M32x4::all_true());
  EXPECT_EQ(lane_entries(list, 0), (std::vector<Entry>{{-0.5f, 0, 1}, {0.5f, 0, 65}}));
  EXPECT_EQ(lane_entries(list, 1), (std::vector<Entry>{{0.1f + 5e-6f, 0, 65}}));
  EXPECT_EQ(lane_entries(list, 2), (std::vector<Entry>{{1, 0, 65}}));
  EXPECT_TRUE(lane_entries(list, 3).empty());
}

TEST(EdgesOfFaceBClipFaceA, AnEdgeLyingOnASideOfFaceAIsKept) {
  // Face A: [−1, 1]² in x and z at the origin; face B: x ∈ [−0.5, 0.5], z ∈ [1, 3],
  // normal n = (0, 1, 0). B's first edge (along +x at z = 1) lies on A's side z = 1:
  // the parallel slab admits it (product 0), the other slab clips it to [−0.5, 0.5];
  // its start is B's corner (not strictly inside), its end (0.5, −1) is kept. The
  // second edge (z = 3) is outside. The third (along −z at x = −0.5) and the fourth
  // (along +z at x = 0.5) each reach into A only at z = 1: single-point intervals that
  // add their end point.
  const CuboidFace a = flat_face({0, 0, 0}, 1, 1);
  const CuboidFace b = flat_face({0, 0, 2}, 0.5f, 1);
  const Vec3x4 n = splat(0, 1, 0);
  EdgeInfo info;
  info.mask = M32x4::all_true();
  info.scale = F32x4::splat(1.0f);
  info.edge_ids = {U32x4{10, 10, 10, 10}, U32x4{20, 20, 20, 20}, U32x4{30, 30, 30, 30}, U32x4{40, 40, 40, 40}};
  info.pair_count = 4;
  FaceCandidates list;
  edges_of_face_b_clip_face_a({a, b, n}, face_corners(a), info, list);
  EXPECT_EQ(lane_entries(list, 0), (std::vector<Entry>{{0.5f, -1, 74}, {-0.5f, -1, 94}, {0.5f, -1, 104}}));
}

TEST(EdgesOfFaceBClipFaceA, AStripAcrossFaceAIsCutToItsWidth) {
  // Face A of half size 0.5 and face B a strip 4 long and 0.5 wide across it, both in
  // the plane y = 0, in lane 0 only: the strip's long edges are cut to A's width, its
  // short edges lie beyond A's sides.
  const CuboidFace a = flat_face({0, 0, 0}, 0.5f, 0.5f);
  const CuboidFace strip = flat_face({0, 0, 0}, 2, 0.25f);
  const Vec3x4 n = splat(0, 1, 0);
  EdgeInfo info;
  info.mask = M32x4::from_lanes(true, false, false, false);
  info.scale = F32x4::splat(1.0f);
  info.edge_ids = {U32x4{1, 1, 1, 1}, U32x4{2, 2, 2, 2}, U32x4{3, 3, 3, 3}, U32x4{4, 4, 4, 4}};
  info.pair_count = 4;
  FaceCandidates list;
  edges_of_face_b_clip_face_a({a, strip, n}, face_corners(a), info, list);
  // Edge 1 (along +x at z = −0.25) from −0.5 to 0.5; edge 2 (along −x at z = 0.25)
  // travels from x = 0.5 to −0.5; the short edges lie outside A.
  EXPECT_EQ(lane_entries(list, 0),
            (std::vector<Entry>{{-0.5f, -0.25f, 1}, {0.5f, -0.25f, 65}, {0.5f, 0.25f, 2}, {-0.5f, 0.25f, 66}}));
  EXPECT_TRUE(lane_entries(list, 1).empty());
}

}  // namespace
