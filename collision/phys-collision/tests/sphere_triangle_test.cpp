// The closest feature of a triangle, and spheres against one-sided mesh triangles
// as a mesh plug-in would hand them to the batches.

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <Eigen/Core>
#include <gtest/gtest.h>

#include "narrow_phase_fixtures.hpp"
#include "phys_collision/collision_tasks/batches.hpp"
#include "phys_collision/collision_tasks/point_triangle_feature.hpp"

namespace sphere_triangle_test {

namespace {

using namespace phys_collision::collision_tasks;
using phys_collision::shapes::shape::Sphere;
using phys_collision::shapes::triangle::Triangle;
using phys_collision::wide::Vec3x4;
using namespace narrow_phase_fixtures;

// Its normal (b − a) × (c − a) points to −y: the front side is +y.
const Triangle GROUND{Eigen::Vector3f(0, 0, 0), Eigen::Vector3f(1, 0, 0), Eigen::Vector3f(0, 0, 1)};

// Expected feature and closest point for one query point, both measured against GROUND.
struct Classification {
  std::string name;
  Eigen::Vector3f point;
  std::uint32_t feature;
  Eigen::Vector3f closest;
};

TEST(ClassifyPointTriangleFeature, FindsTheClosestFeatureOfEveryRegion) {
  // The closest point follows from the region. For EdgeBC, (1, 0, 1) lies past the line from (1,
  // 0, 0) to (0, 0, 1) and projects onto its midpoint (0.5, 0, 0.5), a squared distance of 0.5.
  const std::vector<Classification> cases{
      {"Face", {0.25f, 0.5f, 0.25f}, FACE, {0.25f, 0, 0.25f}},
      {"VertexA", {-1, 0.5f, -1}, VERTEX_A, {0, 0, 0}},
      {"VertexB", {2, 0, -0.5f}, VERTEX_B, {1, 0, 0}},
      {"VertexC", {-0.5f, 0, 2}, VERTEX_C, {0, 0, 1}},
      {"EdgeAB", {0.5f, 0.1f, -0.2f}, EDGE_AB, {0.5f, 0, 0}},
      {"EdgeBC", {1, 0, 1}, EDGE_BC, {0.5f, 0, 0.5f}},
      {"EdgeAC", {-0.5f, 0, 0.25f}, EDGE_AC, {0, 0, 0.25f}},
      // d1 = 0 and d2 < 0: not vertex a (the test is strict), but the edge ab.
      {"OnTheLineOfVertexA", {0, 0.3f, -0.5f}, EDGE_AB, {0, 0, 0}},
  };
  // Four lanes at a time: every lane must get its own answer.
  for (std::size_t first = 0; first < cases.size(); first += 4) {
    // Every lane reads cases[first + lane], so the number of cases must stay a multiple of four;
    // the present eight fill two calls.
    Vec3x4 p;
    for (std::size_t lane = 0; lane < 4; ++lane) p.set_lane(lane, cases[first + lane].point);
    const auto result = classify_point_triangle_feature_wide(p, Vec3x4::splat(GROUND.a), Vec3x4::splat(GROUND.b),
                                                             Vec3x4::splat(GROUND.c));
    for (std::size_t lane = 0; lane < 4; ++lane) {
      const Classification& c = cases[first + lane];
      SCOPED_TRACE(c.name);
      EXPECT_EQ(result.feature[lane], c.feature);
      // Eigen's isApprox is relative to the smaller norm, so where the expected point is the
      // origin, as for VertexA, the result must be exactly zero.
      EXPECT_TRUE(result.closest.lane(lane).isApprox(c.closest, 1e-6f)) << result.closest.lane(lane).transpose();
      EXPECT_NEAR(result.distance_sq[lane], (c.point - c.closest).squaredNorm(), 1e-6f);
    }
  }
}

// One sphere placed against one triangle. An empty expected value means that no report at all may
// arrive for the case.
struct SphereTriangleCase {
  std::string name;
  float radius;
  Eigen::Vector3f centre;  // the triangle sits at the origin, unrotated
  Triangle triangle;
  float margin;
  std::optional<ConvexContactManifold> expected;
};

// Builds the expected manifold for a single contact. The contact offset runs from the sphere's
// centre to the closest triangle point, while offset_b runs from that centre to the triangle's
// origin. Fields not set here keep their defaults and are not compared.
ConvexContactManifold one_contact(Eigen::Vector3f normal, Eigen::Vector3f offset_b, Eigen::Vector3f offset, float depth,
                                  std::uint32_t feature) {
  ConvexContactManifold manifold;
  manifold.normal = normal;
  manifold.offset_b = offset_b;
  manifold.contacts[0] = {offset, depth, feature};
  manifold.count = 1;
  return manifold;
}

TEST(SphereTriangle, OneSidedContactsOfAMeshTriangle) {
  const float r = 0.3f;
  // The centre (0.5, 0.1, −0.2) is nearest to (0.5, 0, 0) on the edge, at √(0.01 + 0.04) ≈ 0.224,
  // which leaves a depth of 0.3 − 0.224 ≈ 0.076.
  const float edge_dist = std::sqrt(0.05f);
  const Eigen::Vector3f edge_normal = Eigen::Vector3f(0, 0.1f, -0.2f) / edge_dist;
  // In front of the face the depth is radius minus distance, 0.1 − 0.05 = 0.05. Behind it the
  // normal stays +y and the depth is the radius, so 0.05 and 5 behind both give 0.1. Behind an
  // edge, the normal becomes the face's but the depth still comes from the distance to the edge.
  const std::vector<SphereTriangleCase> cases{
      {"InFrontOfTheFace", 0.1f, {0.25f, 0.05f, 0.25f}, GROUND, 0.0f,
       one_contact({0, 1, 0}, {-0.25f, -0.05f, -0.25f}, {0, -0.05f, 0}, 0.05f, FACE)},
      {"BehindTheFace", 0.1f, {0.25f, -0.05f, 0.25f}, GROUND, 0.0f,
       one_contact({0, 1, 0}, {-0.25f, 0.05f, -0.25f}, {0, 0.05f, 0}, 0.1f, FACE)},
      {"FarBehindTheFace", 0.1f, {0.25f, -5.0f, 0.25f}, GROUND, 0.0f,
       one_contact({0, 1, 0}, {-0.25f, 5.0f, -0.25f}, {0, 5.0f, 0}, 0.1f, FACE)},
      {"InFrontOfAnEdge", r, {0.5f, 0.1f, -0.2f}, GROUND, 0.0f,
       one_contact(edge_normal, {-0.5f, -0.1f, 0.2f}, {0, -0.1f, 0.2f}, r - edge_dist, EDGE_AB)},
      {"BehindAnEdge", r, {0.5f, -0.1f, -0.2f}, GROUND, 0.0f,
       one_contact({0, 1, 0}, {-0.5f, 0.1f, 0.2f}, {0, 0.1f, 0.2f}, r - edge_dist, EDGE_AB)},
      // Depth −0.5 against a margin of 0.5: still a contact (depth ≥ −margin).
      {"ExactlyTheMarginAway", 0.25f, {0.25f, 0.75f, 0.25f}, GROUND, 0.5f,
       one_contact({0, 1, 0}, {-0.25f, -0.75f, -0.25f}, {0, -0.75f, 0}, -0.5f, FACE)},
      {"BeyondTheMargin", 0.25f, {0.25f, 0.75f, 0.25f}, GROUND, 0.4999f, std::nullopt},
      // No area: no normal to push along, so no contact even though the sphere
      // reaches the segment the triangle has collapsed to.
      {"DegenerateTriangle", 0.1f, {0.25f, 0.05f, 0.0f}, Triangle{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 0.0f,
       std::nullopt},
  };

  batches::Batches batches;
  auto& batch = batches.shape_batches.batch<batches::BatchKind::SphereTriangle>();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    batches::PairItem<Sphere, Triangle> item;
    item.shape_a = Sphere{cases[i].radius};
    item.shape_b = cases[i].triangle;
    // The offset runs from sphere to triangle, and the triangle sits at the origin, so it is the
    // negated centre.
    item.offset_b = -cases[i].centre;
    item.margin = cases[i].margin;
    // Using the case index as the pair id lets each report be traced back to its case below.
    item.handle = batches.reduction.create_reduction_pair(i);
    batch.push_back(item);
  }
  RecordingCallback callback;
  batches.execute(nullptr, callback);

  // Counts reports separately from cases, because a case without a contact produces none. Reports
  // are expected in the order in which the cases were pushed.
  std::size_t report = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const SphereTriangleCase& c = cases[i];
    SCOPED_TRACE(c.name);
    // Leaves the report counter alone. An unwanted report for this case would then show up as a
    // wrong pair id in a later case or as a surplus in the final count.
    if (!c.expected) continue;
    // Stops before the indexing below could run past the reports received.
    ASSERT_LT(report, callback.reports.size());
    EXPECT_EQ(callback.reports[report].pair_id, i);
    // Advances the counter, so the pair id has to be checked before this line.
    const ConvexContactManifold& actual = callback.reports[report++].convex();
    ASSERT_EQ(actual.count, 1u);
    // The difference is tested with an absolute tolerance, which still works when single
    // components are zero.
    EXPECT_TRUE((actual.normal - c.expected->normal).isZero(1e-6f)) << actual.normal.transpose();
    EXPECT_TRUE(actual.offset_b.isApprox(c.expected->offset_b, 1e-6f));
    EXPECT_TRUE((actual.contacts[0].offset - c.expected->contacts[0].offset).isZero(1e-6f))
        << actual.contacts[0].offset.transpose();
    EXPECT_NEAR(actual.contacts[0].depth, c.expected->contacts[0].depth, 1e-6f);
    EXPECT_EQ(actual.contacts[0].feature_id, c.expected->contacts[0].feature_id);
  }
  // Rules out surplus reports: six of the eight cases expect a contact, so exactly six must have
  // arrived.
  EXPECT_EQ(report, callback.reports.size());
}

}  // namespace

}  // namespace sphere_triangle_test
