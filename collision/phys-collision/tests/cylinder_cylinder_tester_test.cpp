// Cylinder against cylinder: the refined normal decides between cap against cap, cap
// against side and side against side, which place the contacts on B's surface.

#include <algorithm>
#include <cmath>
#include <cstddef>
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
#include "phys_collision/collision_tasks/cylinder_cylinder_tester.hpp"
#include "phys_collision/collision_tasks/pair_item.hpp"
#include "phys_collision/collision_tasks/pairs.hpp"

namespace cylinder_cylinder_tester_test {

namespace {

using namespace phys_collision::shapes::shape;
using namespace pair_test_runner;
using phys_collision::collision_tasks::batches::PairItem;
using phys_collision::collision_tasks::pairs::FliplessPairWide;
using phys_collision::convex_contact_manifold::ConvexContactManifold;
namespace shapes = phys_collision::shapes;

using Item = PairItem<Cylinder, Cylinder>;
using Record = FliplessPairWide<shapes::CylinderWide>;

const Eigen::Quaternionf ALONG_X(Eigen::AngleAxisf(static_cast<float>(-M_PI_2), Eigen::Vector3f::UnitZ()));
const Eigen::Quaternionf ALONG_Z(Eigen::AngleAxisf(static_cast<float>(M_PI_2), Eigen::Vector3f::UnitX()));

/// A at `centre` turned by `orientation`, B unturned at the origin (B's frame is the world).
Item pair(const Cylinder& a, const Cylinder& b, const Eigen::Vector3f& centre,
          const Eigen::Quaternionf& orientation = Eigen::Quaternionf::Identity()) {
  Item item;
  item.shape_a = a;
  item.shape_b = b;
  item.orientation_a = orientation;
  item.offset_b = -centre;
  return item;
}

struct Case {
  std::string name;
  Item item;
  Eigen::Vector3f normal;
  /// The contacts' points on B (offset + depth·normal from A's centre, moved to B's frame)
  /// by feature id, all at depth 0.01.
  std::vector<std::pair<std::uint32_t, Eigen::Vector3f>> on_b;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CylinderCylinderTester : public testing::TestWithParam<Case> {};

TEST_P(CylinderCylinderTester, Contacts) {
  const Case& c = GetParam();
  const ConvexContactManifold m = run_one<Record>(c.item, 4);
  ASSERT_EQ(m.count, c.on_b.size());
  EXPECT_TRUE(m.normal.isApprox(c.normal, 1e-5f)) << m.normal.transpose();
  for (std::size_t k = 0; k < m.count; ++k) {
    const auto& contact = m.contacts[k];
    EXPECT_EQ(contact.feature_id, c.on_b[k].first);
    EXPECT_NEAR(contact.depth, 0.01f, 1e-5f) << k;
    const Eigen::Vector3f on_b = -c.item.offset_b + contact.offset + contact.depth * m.normal;
    EXPECT_LT((on_b - c.on_b[k].second).norm(), 1e-4f) << k << ": " << on_b.transpose();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CylinderCylinderTester,
    testing::Values(
        // Coaxial, B the narrower: the carried cap centre lies on B's axis, so the centre
        // line runs along B's x axis and the chord along −z.
        Case{"CoaxialCapOnCap",
             pair({0.5f, 1.0f}, {0.5f, 0.5f}, {0, 0.99f, 0}),
             {0, 1, 0},
             {{0, {0.5f, 0.5f, 0}}, {1, {-0.5f, 0.5f, 0}}, {2, {0, 0.5f, 0.5f}}, {3, {0, 0.5f, -0.5f}}}},
        // A's cap against B's side: B's side line clipped to A's cap circle.
        Case{"CapOfAOnSideOfB",
             pair({0.5f, 0.3f}, {1.0f, 0.5f}, {0.99f, 0, 0}, ALONG_X),
             {1, 0, 0},
             {{0, {0.5f, -0.3f, 0}}, {1, {0.5f, 0.3f, 0}}}},
        // B's cap against A's side: A's side line clipped to B's cap circle.
        Case{"SideOfAOnCapOfB",
             pair({1.0f, 0.3f}, {0.5f, 0.5f}, {0, 0.79f, 0}, ALONG_X),
             {0, 1, 0},
             {{0, {-0.5f, 0.5f, 0}}, {1, {0.5f, 0.5f, 0}}}},
        // Parallel sides: the ends of the common height range.
        Case{"SideBySideParallel",
             pair({1.0f, 0.5f}, {1.0f, 0.5f}, {0.99f, 0.2f, 0}),
             {1, 0, 0},
             {{0, {0.5f, -0.8f, 0}}, {1, {0.5f, 1.0f, 0}}}},
        // Crossed sides: one contact where the axes pass each other.
        Case{"SideBySideCrossed", pair({1.0f, 0.5f}, {1.0f, 0.5f}, {0.99f, 0.2f, 0}, ALONG_Z), {1, 0, 0},
             {{0, {0.5f, 0.2f, 0}}}}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(CylinderCylinderTesterLimits, CapsMeetingOffBothAxesTouchAtTheWitnessAlone) {
  // A tilted 0.679 rad, its rim on B's rim: the normal is 33° from B's axis and 28°
  // from A's, so both caps face it but neither is nearly parallel to it.
  const Item item = pair({0.5f, 0.5f}, {0.5f, 0.5f}, {0.915f, 1.044f, 0},
                         Eigen::Quaternionf(Eigen::AngleAxisf(0.679f, Eigen::Vector3f(-0.869f, 0, -0.495f).normalized())));
  const ConvexContactManifold m = run_one<Record>(item, 4);
  ASSERT_EQ(m.count, 1u);
  const float align_b = std::abs(m.normal.y());
  const float align_a = std::abs(m.normal.dot(item.orientation_a * Eigen::Vector3f::UnitY()));
  EXPECT_GT(std::min(align_a, align_b), 0.70710677f);
  EXPECT_LE(std::max(align_a, align_b), 0.9999f);
  EXPECT_EQ(m.contacts[0].feature_id, 0u);
  // The witness set onto B's top cap, within its rim.
  const Eigen::Vector3f on_b = -item.offset_b + m.contacts[0].offset + m.contacts[0].depth * m.normal;
  EXPECT_NEAR(on_b.y(), 0.5f, 1e-6f);
  EXPECT_LE(std::hypot(on_b.x(), on_b.z()), 0.5f + 1e-5f);
}

TEST(CylinderCylinderTesterLimits, NoLaneWithinTheMarginWritesNothing) {
  std::vector<Item> items(4, pair({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 3, 0}));
  Record record;
  phys_collision::collision_tasks::pairs::write_wide(record, items.begin(), 4);
  const phys_collision::collision_tasks::traits::PairTestContext context{
      record.margin, 4, nullptr, record.offset_b, record.orientation_a, record.orientation_b};
  phys_collision::convex_contact_manifold::Convex4ContactManifoldWide manifold;
  for (auto& mask : manifold.contact_exists) mask = phys_collision::wide::M32x4::all_true();
  phys_collision::collision_tasks::traits::PairWideTest<shapes::CylinderWide, shapes::CylinderWide>::test(
      record.shape_a, record.shape_b, context, manifold);
  for (const auto& mask : manifold.contact_exists) EXPECT_TRUE(mask.all());
  EXPECT_EQ(manifold.normal.x[0], 1.0f);
}

TEST(CylinderCylinderTesterLimits, APairCountBeyondTheLaneIndexRangeFaults) {
  const Item item = pair({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0.99f, 0});
  Record record;
  phys_collision::collision_tasks::pairs::write_wide(record, &item, 1);
  const phys_collision::collision_tasks::traits::PairTestContext context{
      record.margin, std::size_t{1} << 31, nullptr, record.offset_b, record.orientation_a, record.orientation_b};
  phys_collision::convex_contact_manifold::Convex4ContactManifoldWide manifold;
  EXPECT_EQ(fault_message([&] {
              phys_collision::collision_tasks::traits::PairWideTest<shapes::CylinderWide, shapes::CylinderWide>::test(
                  record.shape_a, record.shape_b, context, manifold);
            }),
            "pair count 2147483648 out of range");
}

TEST(CylinderCylinderTesterLimits, RandomPosesPutContactsOnBAlongTheLeastOverlap) {
  // Every contact comes from a point of B's surface and is no deeper than the overlap
  // along the normal, which is the least overlap (the sampled estimate over-states it).
  // Within 1e-3: the witness is a blend of support points, and a side line that just
  // misses a cap circle gives its point of closest approach.
  RandomPoses random(51);
  const auto posed_a = [](const Item& item) { return least_overlap::posed(item.shape_a, pose_a(item)); };
  const auto posed_b = [](const Item& item) { return least_overlap::posed(item.shape_b, pose_b(item)); };
  for (int call = 0; call < 16; ++call) {
    std::vector<Item> items(4);
    for (Item& item : items) {
      item.shape_a = Cylinder{random.uniform(0.2f, 1.0f), random.uniform(0.2f, 1.0f)};
      item.shape_b = Cylinder{random.uniform(0.2f, 1.0f), random.uniform(0.2f, 1.0f)};
      least_overlap::place_near_touching(item, random, posed_a, posed_b, 0.85f, 1.03f);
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
      for (std::size_t k = 0; k < lane_m.count; ++k) {
        const auto& contact = lane_m.contacts[k];
        const Eigen::Vector3d source = (contact.offset + contact.depth * lane_m.normal).cast<double>();
        EXPECT_NEAR(b.distance(source), 0.0, 1e-3) << call << " " << i << " " << k;
        EXPECT_GE(contact.depth, -item.margin);
        EXPECT_LE(contact.depth, along + 1e-3) << call << " " << i << " " << k;
      }
    }
  }
}

}  // namespace

}  // namespace cylinder_cylinder_tester_test
