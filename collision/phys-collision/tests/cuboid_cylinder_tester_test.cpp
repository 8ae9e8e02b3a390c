// Cuboid against cylinder: the refined normal picks the cuboid face; on a cap the face
// is clipped against the cap circle and reduced, on the side the side line is clipped
// by the face.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <vector>

#include <Eigen/Core>
#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include "tarven_testing/fault_message.hpp"
#include "least_overlap.hpp"
#include "narrow_phase_fixtures.hpp"
#include "pair_test_runner.hpp"
#include "phys_collision/collision_tasks/cuboid_cylinder_tester.hpp"
#include "phys_collision/collision_tasks/pair_item.hpp"
#include "phys_collision/collision_tasks/pairs.hpp"

namespace cuboid_cylinder_tester_test {

namespace {

using namespace phys_collision::shapes::shape;
using namespace pair_test_runner;
using phys_collision::collision_tasks::batches::PairItem;
using phys_collision::collision_tasks::pairs::StandardPairWide;
using phys_collision::convex_contact_manifold::ConvexContactManifold;
namespace shapes = phys_collision::shapes;

using Item = PairItem<Cuboid, Cylinder>;
using Record = StandardPairWide<shapes::CuboidWide, shapes::CylinderWide>;

/// A at `centre`, both unturned (B's frame is the world).
Item pair(const Eigen::Vector3f& half_extents, const Cylinder& b, const Eigen::Vector3f& centre) {
  Item item;
  item.shape_a = Cuboid{half_extents};
  item.shape_b = b;
  item.offset_b = -centre;
  return item;
}

struct Case {
  std::string name;
  Item item;
  Eigen::Vector3f normal;
  /// Points on B (offset + depth·normal from A's centre, in B's frame) by feature id, all
  /// at depth 0.01.
  std::map<std::uint32_t, Eigen::Vector3f> on_b;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CuboidCylinderTester : public testing::TestWithParam<Case> {};

TEST_P(CuboidCylinderTester, Contacts) {
  const Case& c = GetParam();
  const ConvexContactManifold m = run_one<Record>(c.item, 4);
  ASSERT_EQ(m.count, c.on_b.size());
  EXPECT_TRUE(m.normal.isApprox(c.normal, 1e-5f)) << m.normal.transpose();
  for (std::size_t k = 0; k < m.count; ++k) {
    const auto& contact = m.contacts[k];
    ASSERT_TRUE(c.on_b.contains(contact.feature_id)) << contact.feature_id;
    EXPECT_NEAR(contact.depth, 0.01f, 1e-5f) << contact.feature_id;
    const Eigen::Vector3f on_b = -c.item.offset_b + contact.offset + contact.depth * m.normal;
    EXPECT_LT((on_b - c.on_b.at(contact.feature_id)).norm(), 1e-4f) << contact.feature_id << ": " << on_b.transpose();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CuboidCylinderTester,
    testing::Values(
        // The face covers the cap: the four interior (axis) rim points of the cap.
        Case{"FaceLargerThanTheCap",
             pair({1.0f, 0.5f, 1.0f}, {0.5f, 0.5f}, {0, 0.99f, 0}),
             {0, 1, 0},
             {{8, {0.5f, 0.5f, 0}}, {9, {-0.5f, 0.5f, 0}}, {10, {0, 0.5f, 0.5f}}, {11, {0, 0.5f, -0.5f}}}},
        // The face inside the cap: its corners, each the end (σ+ = 1) of the edge that
        // ends there. The face's tangents are −z and x; its corners in loop order are
        // (−0.2, 0.1), (−0.2, −0.1), (0.2, −0.1), (0.2, 0.1) in (x, z).
        Case{"FaceInsideTheCap",
             pair({0.2f, 0.5f, 0.1f}, {0.5f, 1.0f}, {0, 0.99f, 0}),
             {0, 1, 0},
             {{4, {-0.2f, 0.5f, -0.1f}}, {5, {0.2f, 0.5f, -0.1f}}, {6, {0.2f, 0.5f, 0.1f}}, {7, {-0.2f, 0.5f, 0.1f}}}},
        // Against the side: the side line clipped by the face's edges along its
        // tangents, from height 0.1 − 0.3 to 0.1 + 0.3.
        Case{"FaceAgainstTheSide",
             pair({0.2f, 0.3f, 0.4f}, {1.0f, 0.5f}, {0.69f, 0.1f, 0}),
             {1, 0, 0},
             {{0, {0.5f, -0.2f, 0}}, {1, {0.5f, 0.4f, 0}}}}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(CuboidCylinderTesterLimits, NoLaneWithinTheMarginClearsTheMasks) {
  std::vector<Item> items(4, pair({0.5f, 0.5f, 0.5f}, {0.5f, 0.5f}, {0, 3, 0}));
  Record record;
  phys_collision::collision_tasks::pairs::write_wide(record, items.begin(), 4);
  const phys_collision::collision_tasks::traits::PairTestContext context{
      record.margin, 4, nullptr, record.offset_b, record.orientation_a, record.orientation_b};
  phys_collision::convex_contact_manifold::Convex4ContactManifoldWide manifold;
  for (auto& mask : manifold.contact_exists) mask = phys_collision::wide::M32x4::all_true();
  phys_collision::collision_tasks::traits::PairWideTest<shapes::CuboidWide, shapes::CylinderWide>::test(
      record.shape_a, record.shape_b, context, manifold);
  for (const auto& mask : manifold.contact_exists) EXPECT_FALSE(mask.any());
  EXPECT_EQ(manifold.normal.x[0], 1.0f);
}

TEST(CuboidCylinderTesterLimits, APairCountBeyondTheLaneIndexRangeFaults) {
  const Item item = pair({0.5f, 0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0.99f, 0});
  Record record;
  phys_collision::collision_tasks::pairs::write_wide(record, &item, 1);
  const phys_collision::collision_tasks::traits::PairTestContext context{
      record.margin, std::size_t{1} << 32, nullptr, record.offset_b, record.orientation_a, record.orientation_b};
  phys_collision::convex_contact_manifold::Convex4ContactManifoldWide manifold;
  EXPECT_EQ(fault_message([&] {
              phys_collision::collision_tasks::traits::PairWideTest<shapes::CuboidWide, shapes::CylinderWide>::test(
                  record.shape_a, record.shape_b, context, manifold);
            }),
            "pair count 4294967296 out of range");
}

TEST(CuboidCylinderTesterLimits, RandomPosesPutContactsOnTheFaceAlongTheLeastOverlap) {
  // Shallow overlaps (up to 7% of the touching distance): the normal is the least
  // overlap (the sampled estimate over-states it); every contact lies on the cuboid's
  // face and comes from the cylinder's cap plane (cap normals) or from its side line,
  // no deeper than the overlap along the normal. (A face corner outside the cap circle
  // whose edge meets the circle beyond it is a cap candidate too, so cap contacts need
  // not lie on the cylinder.)
  RandomPoses random(61);
  const auto posed_a = [](const Item& item) { return least_overlap::posed(item.shape_a, pose_a(item)); };
  const auto posed_b = [](const Item& item) { return least_overlap::posed(item.shape_b, pose_b(item)); };
  for (int call = 0; call < 16; ++call) {
    std::vector<Item> items(4);
    for (Item& item : items) {
      item.shape_a = Cuboid{{random.uniform(0.2f, 1.0f), random.uniform(0.2f, 1.0f), random.uniform(0.2f, 1.0f)}};
      item.shape_b = Cylinder{random.uniform(0.2f, 1.0f), random.uniform(0.2f, 1.0f)};
      least_overlap::place_near_touching(item, random, posed_a, posed_b, 0.93f, 1.02f);
      item.margin = 0.1f;
    }
    const std::span<const Item> chunk(items);
    expect_lanes_match_single_calls<Record>(chunk, 4);
    const auto m = run<Record>(chunk);
    for (std::size_t i = 0; i < 4; ++i) {
      const Item& item = items[i];
      const ConvexContactManifold lane_m = lane(m, item, i, 4);
      const least_overlap::Posed a = posed_a(item);
      const least_overlap::Posed b = posed_b(item);
      const double least = least_overlap::least(a, b);
      if (lane_m.count == 0) {
        EXPECT_LT(least, -item.margin + 1e-4) << call << " " << i;
        continue;
      }
      const double along = least_overlap::overlap(a, b, lane_m.normal.cast<double>());
      EXPECT_LE(along, least + 1e-4) << call << " " << i;
      const Eigen::Quaternionf to_b = item.orientation_b.conjugate();
      const bool cap = std::abs((to_b * lane_m.normal).y()) > 0.70710677f;
      for (std::size_t k = 0; k < lane_m.count; ++k) {
        const auto& contact = lane_m.contacts[k];
        const Eigen::Vector3f source = contact.offset + contact.depth * lane_m.normal;
        EXPECT_NEAR(a.distance(contact.offset.cast<double>()), 0.0, 1e-3) << call << " " << i << " " << k;
        EXPECT_GE(contact.depth, -item.margin);
        if (cap) {
          EXPECT_NEAR(std::abs((to_b * (source - item.offset_b)).y()), item.shape_b.half_height, 1e-5);
        } else {
          EXPECT_NEAR(b.distance(source.cast<double>()), 0.0, 1e-4) << call << " " << i << " " << k;
          EXPECT_LE(contact.depth, along + 1e-3) << call << " " << i << " " << k;
        }
      }
    }
  }
}

}  // namespace

}  // namespace cuboid_cylinder_tester_test
