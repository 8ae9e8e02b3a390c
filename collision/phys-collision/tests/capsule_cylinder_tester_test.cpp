// Capsule against cylinder: contacts along the cylinder's side line or on its cap,
// and the fallbacks when the capsule's axis touches the cylinder.

#include <array>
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
#include "phys_collision/collision_tasks/capsule_cylinder_tester.hpp"
#include "phys_collision/collision_tasks/pair_item.hpp"
#include "phys_collision/collision_tasks/pairs.hpp"

namespace {

using namespace phys_collision::shapes::shape;
using namespace pair_test_runner;
using phys_collision::collision_tasks::batches::PairItem;
using phys_collision::collision_tasks::pairs::StandardPairWide;
using phys_collision::convex_contact_manifold::ConvexContactManifold;
namespace shapes = phys_collision::shapes;

using Item = PairItem<Capsule, Cylinder>;
using Record = StandardPairWide<shapes::CapsuleWide, shapes::CylinderWide>;

const Eigen::Quaternionf TURN(Eigen::AngleAxisf(0.7f, Eigen::Vector3f(1, 2, 3).normalized()));
const Eigen::Quaternionf ALONG_Y = Eigen::Quaternionf::Identity();
const Eigen::Quaternionf ALONG_X(Eigen::AngleAxisf(static_cast<float>(-M_PI_2), Eigen::Vector3f::UnitZ()));
const Eigen::Quaternionf ALONG_Z(Eigen::AngleAxisf(static_cast<float>(M_PI_2), Eigen::Vector3f::UnitX()));
const Cylinder CYLINDER{1.0f, 0.5f};

/// The capsule's centre at `local` in the frame of CYLINDER, its axis turned by
/// `axis` there; the whole pair turned by TURN.
Item capsule_at(float half_height, float radius, const Eigen::Quaternionf& axis, const Eigen::Vector3f& local) {
  Item item;
  item.shape_a = Capsule{half_height, radius};
  item.shape_b = CYLINDER;
  item.orientation_a = TURN * axis;
  item.orientation_b = TURN;
  item.offset_b = -(TURN * local);
  return item;
}

struct Contact {
  /// From the capsule's centre, in the cylinder's frame.
  Eigen::Vector3f offset;
  float depth;
};

struct Case {
  std::string name;
  Item item;
  /// In the cylinder's frame.
  Eigen::Vector3f normal;
  std::vector<Contact> contacts;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CapsuleCylinderTester : public testing::TestWithParam<Case> {};

TEST_P(CapsuleCylinderTester, Contacts) {
  const Case& c = GetParam();
  const ConvexContactManifold m = run_one<Record>(c.item, 2);
  ASSERT_EQ(m.count, c.contacts.size());
  EXPECT_TRUE(m.normal.isApprox(TURN * c.normal, 1e-5f)) << m.normal.transpose();
  for (std::size_t k = 0; k < m.count; ++k) {
    EXPECT_EQ(m.contacts[k].feature_id, k);
    EXPECT_NEAR(m.contacts[k].depth, c.contacts[k].depth, 1e-5f) << k;
    EXPECT_LT((m.contacts[k].offset - TURN * c.contacts[k].offset).norm(), 1e-5f)
        << k << ": " << (TURN.conjugate() * m.contacts[k].offset).transpose();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CapsuleCylinderTester,
    testing::Values(
        // Parallel axes: both ends of the common height range, at equal depth.
        Case{"LyingAlongTheSide",
             capsule_at(0.5f, 0.2f, ALONG_Y, {0.65f, 0, 0}),
             {1, 0, 0},
             {{{-0.2f, -0.5f, 0}, 0.05f}, {{-0.2f, 0.5f, 0}, 0.05f}}},
        // Crossed axes: one contact at the closest points.
        Case{"CrossedOverTheSide", capsule_at(0.5f, 0.2f, ALONG_Z, {0.65f, 0.2f, 0}), {1, 0, 0}, {{{-0.2f, 0, 0}, 0.05f}}},
        // Over the cap: the axis carried onto the cap and clipped to its circle.
        Case{"LyingAcrossTheCap",
             capsule_at(2.0f, 0.2f, ALONG_X, {0, 1.15f, 0}),
             {0, 1, 0},
             {{{0.5f, -0.2f, 0}, 0.05f}, {{-0.5f, -0.2f, 0}, 0.05f}}},
        // Axis along the normal: one contact, with the closest-point depth.
        Case{"StandingOnTheCap", capsule_at(0.5f, 0.2f, ALONG_Y, {0.1f, 1.65f, 0}), {0, 1, 0}, {{{0, -0.7f, 0}, 0.05f}}},
        // The axis crosses the cylinder below the cap: the cap estimate (0.1) beats the
        // side one (1.5).
        Case{"AxisPiercingBelowTheCap",
             capsule_at(1.0f, 0.2f, ALONG_X, {0, 0.9f, 0}),
             {0, 1, 0},
             {{{0.5f, -0.2f, 0}, 0.3f}, {{-0.5f, -0.2f, 0}, 0.3f}}},
        // The axis inside, parallel: the side estimate (0.2) beats the cap one (1.5).
        Case{"AxisInsideParallel",
             capsule_at(0.5f, 0.2f, ALONG_Y, {0.3f, 0, 0}),
             {1, 0, 0},
             {{{-0.2f, -0.5f, 0}, 0.4f}, {{-0.2f, 0.5f, 0}, 0.4f}}}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(CapsuleCylinderTesterLimits, NoLaneWithinTheMarginClearsTwoMasks) {
  std::vector<Item> items(4, capsule_at(0.5f, 0.2f, ALONG_Y, {3, 0, 0}));
  Record record;
  phys_collision::collision_tasks::pairs::write_wide(record, items.begin(), 4);
  const phys_collision::collision_tasks::traits::PairTestContext context{
      record.margin, 4, nullptr, record.offset_b, record.orientation_a, record.orientation_b};
  phys_collision::convex_contact_manifold::Convex4ContactManifoldWide manifold;
  for (auto& mask : manifold.contact_exists) mask = phys_collision::wide::M32x4::all_true();
  phys_collision::collision_tasks::traits::PairWideTest<shapes::CapsuleWide, shapes::CylinderWide>::test(
      record.shape_a, record.shape_b, context, manifold);
  EXPECT_FALSE(manifold.contact_exists[0].any());
  EXPECT_FALSE(manifold.contact_exists[1].any());
  EXPECT_TRUE(manifold.contact_exists[2].all());
  EXPECT_EQ(manifold.normal.x[0], 1.0f);  // not written
}

TEST(CapsuleCylinderTesterLimits, APairCountBeyondTheLaneIndexRangeFaults) {
  const Item item = capsule_at(0.5f, 0.2f, ALONG_Y, {0.65f, 0, 0});
  Record record;
  phys_collision::collision_tasks::pairs::write_wide(record, &item, 1);
  const phys_collision::collision_tasks::traits::PairTestContext context{
      record.margin, std::size_t{1} << 31, nullptr, record.offset_b, record.orientation_a, record.orientation_b};
  phys_collision::convex_contact_manifold::Convex4ContactManifoldWide manifold;
  EXPECT_EQ(fault_message([&] {
              phys_collision::collision_tasks::traits::PairWideTest<shapes::CapsuleWide, shapes::CylinderWide>::test(
                  record.shape_a, record.shape_b, context, manifold);
            }),
            "pair count 2147483648 out of range");
}

/// Distance from the capsule's axis segment to the solid cylinder, by ternary search
/// of the convex distance along the segment.
double axis_distance(const Item& item) {
  const Eigen::Quaterniond qb = item.orientation_b.cast<double>();
  const Eigen::Vector3d p = qb.conjugate() * -item.offset_b.cast<double>();
  const Eigen::Vector3d u = qb.conjugate() * (item.orientation_a.cast<double>() * Eigen::Vector3d::UnitY());
  const auto distance = [&](double t) {
    return std::max(0.0, analytic_sdf::cylinder(item.shape_b.half_height, item.shape_b.radius, p + u * t));
  };
  double lo = -item.shape_a.half_height, hi = item.shape_a.half_height;
  for (int i = 0; i < 200; ++i) {
    const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
    (distance(m1) < distance(m2) ? hi : lo) = distance(m1) < distance(m2) ? m2 : m1;
  }
  return distance(0.5 * (lo + hi));
}

TEST(CapsuleCylinderTesterLimits, RandomPosesFollowTheClosestPoints) {
  // Every contact comes from a point of the cylinder's surface; where the capsule's axis
  // stays outside the cylinder the overlap is r − (axis distance), the normal is the
  // direction of that overlap and the deepest contact reaches it.
  RandomPoses random(41);
  for (int call = 0; call < 24; ++call) {
    std::vector<Item> items(4);
    for (Item& item : items) {
      item.shape_a = Capsule{random.uniform(0.0f, 1.0f), random.uniform(0.1f, 0.6f)};
      item.shape_b = Cylinder{random.uniform(0.2f, 1.0f), random.uniform(0.2f, 1.0f)};
      item.orientation_a = random.orientation();
      item.orientation_b = random.orientation();
      item.offset_b = random.orientation() * Eigen::Vector3f::UnitX() * random.uniform(0.3f, 2.5f);
      item.margin = 0.2f;
    }
    const std::span<const Item> chunk(items);
    expect_lanes_match_single_calls<Record>(chunk, 2);
    const auto m = run<Record>(chunk);
    for (std::size_t i = 0; i < 4; ++i) {
      const Item& item = items[i];
      const ConvexContactManifold lane_m = lane(m, item, i, 2);
      const least_overlap::Posed a = least_overlap::posed(item.shape_a, pose_a(item));
      const least_overlap::Posed b = least_overlap::posed(item.shape_b, pose_b(item));
      float deepest = -INFINITY;
      for (std::size_t k = 0; k < lane_m.count; ++k) {
        const auto& contact = lane_m.contacts[k];
        const Eigen::Vector3d source = (contact.offset + contact.depth * lane_m.normal).cast<double>();
        EXPECT_NEAR(b.distance(source), 0.0, 1e-5) << call << " " << i << " " << k;
        EXPECT_GE(contact.depth, -item.margin);
        deepest = std::max(deepest, contact.depth);
      }
      const double gap = axis_distance(item);
      if (gap < 1e-3) continue;  // the axis touches the cylinder
      const double overlap = item.shape_a.radius - gap;
      if (lane_m.count == 0) {
        EXPECT_LT(overlap, -item.margin + 1e-5) << call << " " << i;
        continue;
      }
      // Twelve bisection steps in single precision: within 5e-5.
      EXPECT_NEAR(least_overlap::overlap(a, b, lane_m.normal.cast<double>()), overlap, 5e-5) << call << " " << i;
      EXPECT_NEAR(deepest, overlap, 5e-5) << call << " " << i;
    }
  }
}

}  // namespace
