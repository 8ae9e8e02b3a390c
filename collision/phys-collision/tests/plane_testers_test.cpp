// Cuboids and cylinders on an infinite plane: which corners and rim points become
// contacts, in which slots, with which feature ids.

#include <array>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

#include <Eigen/Core>
#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include "analytic_sdf.hpp"
#include "narrow_phase_fixtures.hpp"
#include "pair_test_runner.hpp"
#include "phys_collision/collision_tasks/cuboid_infinite_plane_tester.hpp"
#include "phys_collision/collision_tasks/cylinder_infinite_plane_tester.hpp"
#include "phys_collision/collision_tasks/pair_item.hpp"
#include "phys_collision/collision_tasks/pairs.hpp"

namespace {

using namespace phys_collision::shapes::shape;
using namespace pair_test_runner;
using phys_collision::collision_tasks::batches::PairItem;
using phys_collision::collision_tasks::pairs::StandardPairWide;
using phys_collision::convex_contact_manifold::ConvexContactManifold;
namespace shapes = phys_collision::shapes;

using CuboidOnPlane = PairItem<Cuboid, InfinitePlane>;
using CuboidRecord = StandardPairWide<shapes::CuboidWide, shapes::InfinitePlaneWide>;
using CylinderOnPlane = PairItem<Cylinder, InfinitePlane>;
using CylinderRecord = StandardPairWide<shapes::CylinderWide, shapes::InfinitePlaneWide>;

/// A cuboid of half extents h whose centre is `height` above the plane through the
/// origin; both turned by `turn` (the plane's normal is turn·ŷ).
CuboidOnPlane cuboid_on_plane(const Eigen::Vector3f& h, float height, const Eigen::Quaternionf& orientation_a,
                              const Eigen::Quaternionf& turn, float margin) {
  CuboidOnPlane item;
  item.shape_a = Cuboid{h};
  item.orientation_a = turn * orientation_a;
  item.orientation_b = turn;
  item.offset_b = turn * Eigen::Vector3f(0, -height, 0);
  item.margin = margin;
  return item;
}

const Eigen::Quaternionf TURN(Eigen::AngleAxisf(0.7f, Eigen::Vector3f(1, 2, 3).normalized()));
/// A half turn about x: exact in single precision, so equal heights stay equal.
const Eigen::Quaternionf HALF_TURN_X(0.0f, 1.0f, 0.0f, 0.0f);

TEST(CuboidInfinitePlaneTester, ACubeRestingFlatGetsItsFourLowerCornersInIndexOrder) {
  const Eigen::Vector3f h(0.5f, 0.25f, 1.0f);
  const ConvexContactManifold m =
      run_one<CuboidRecord>(cuboid_on_plane(h, 0.24f, Eigen::Quaternionf::Identity(), HALF_TURN_X, 0.0f), 4);
  ASSERT_EQ(m.count, 4u);
  EXPECT_EQ(m.normal, Eigen::Vector3f(0, -1, 0));
  // Corners with y < 0: 2 (+,−,+), 3 (+,−,−), 6 (−,−,+), 7 (−,−,−).
  const std::array<std::uint32_t, 4> ids{2, 3, 6, 7};
  const std::array<Eigen::Vector3f, 4> corners{Eigen::Vector3f(0.5f, -0.25f, 1), Eigen::Vector3f(0.5f, -0.25f, -1),
                                               Eigen::Vector3f(-0.5f, -0.25f, 1), Eigen::Vector3f(-0.5f, -0.25f, -1)};
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(m.contacts[k].feature_id, ids[k]);
    EXPECT_NEAR(m.contacts[k].depth, 0.01f, 1e-6f);
    EXPECT_EQ(m.contacts[k].offset, HALF_TURN_X * corners[k]);
  }
}

TEST(CuboidInfinitePlaneTester, ACubeOnOneCornerTouchesWithThatCorner) {
  // Corner k points straight down when the cube is turned so that its direction
  // (±1, ±1, ±1)/√3 goes to −ŷ.
  for (std::uint32_t k = 0; k < 8; ++k) {
    const Eigen::Vector3f corner((k & 4) ? -1.0f : 1.0f, (k & 2) ? -1.0f : 1.0f, (k & 1) ? -1.0f : 1.0f);
    const Eigen::Quaternionf down = Eigen::Quaternionf::FromTwoVectors(corner.normalized(), -Eigen::Vector3f::UnitY());
    const float reach = std::sqrt(3.0f) * 0.5f;
    const ConvexContactManifold m =
        run_one<CuboidRecord>(cuboid_on_plane(Eigen::Vector3f::Constant(0.5f), reach - 0.02f, down, TURN, 0.05f), 4);
    ASSERT_EQ(m.count, 1u) << k;
    EXPECT_EQ(m.contacts[0].feature_id, k);
    EXPECT_NEAR(m.contacts[0].depth, 0.02f, 1e-5f) << k;
  }
}

TEST(CuboidInfinitePlaneTester, SlotsNoLaneFillsKeepTheirMarkers) {
  // Lane 0 rests flat (four contacts), lane 1 stands on a corner (one contact).
  const Eigen::Quaternionf down =
      Eigen::Quaternionf::FromTwoVectors(Eigen::Vector3f(1, 1, 1).normalized(), -Eigen::Vector3f::UnitY());
  const std::vector<CuboidOnPlane> items{
      cuboid_on_plane(Eigen::Vector3f::Constant(0.5f), 0.49f, Eigen::Quaternionf::Identity(), TURN, 0.0f),
      cuboid_on_plane(Eigen::Vector3f::Constant(0.5f), 0.85f, down, TURN, 0.0f)};
  const auto m = run<CuboidRecord>(std::span<const CuboidOnPlane>(items));
  for (std::size_t slot = 0; slot < 4; ++slot) EXPECT_TRUE(m.contact_exists[slot].lane(0));
  EXPECT_TRUE(m.contact_exists[0].lane(1));
  for (std::size_t slot = 1; slot < 4; ++slot) {
    EXPECT_FALSE(m.contact_exists[slot].lane(1));
    EXPECT_EQ(m.depths[slot][1], -FLT_MAX);
    EXPECT_EQ(m.feature_ids[slot][1], 0xFFFFFFFFu);
  }
}

TEST(CuboidInfinitePlaneTester, LanesAtOrAboveThePairCountNeverTouch) {
  std::vector<CuboidOnPlane> items(
      4, cuboid_on_plane(Eigen::Vector3f::Constant(0.5f), 0.3f, Eigen::Quaternionf::Identity(), TURN, 0.0f));
  items[0].offset_b = TURN * Eigen::Vector3f(0, -2, 0);  // lane 0 far above the plane
  CuboidRecord record;
  phys_collision::collision_tasks::pairs::write_wide(record, items.begin(), 4);
  const phys_collision::collision_tasks::traits::PairTestContext context{
      record.margin, 1, nullptr, record.offset_b, record.orientation_a, record.orientation_b};
  phys_collision::convex_contact_manifold::Convex4ContactManifoldWide manifold;
  manifold.contact_exists[0] = phys_collision::wide::M32x4::all_true();
  manifold.normal.x = phys_collision::wide::F32x4::splat(7.0f);
  phys_collision::collision_tasks::traits::PairWideTest<shapes::CuboidWide, shapes::InfinitePlaneWide>::test(
      record.shape_a, record.shape_b, context, manifold);
  // No lane has a corner within the margin: the masks are cleared, nothing else written.
  for (std::size_t slot = 0; slot < 4; ++slot) EXPECT_FALSE(manifold.contact_exists[slot].any());
  EXPECT_EQ(manifold.normal.x[0], 7.0f);
}

/// A cylinder whose centre is `height` above the plane, both turned by TURN.
CylinderOnPlane cylinder_on_plane(float half_height, float radius, float height,
                                  const Eigen::Quaternionf& orientation_a, float margin) {
  CylinderOnPlane item;
  item.shape_a = Cylinder{half_height, radius};
  item.orientation_a = TURN * orientation_a;
  item.orientation_b = TURN;
  item.offset_b = TURN * Eigen::Vector3f(0, -height, 0);
  item.margin = margin;
  return item;
}

TEST(CylinderInfinitePlaneTester, AnUprightCylinderStandsOnThreeRimPointsOfItsLowerCap) {
  // Upright, every rim point of the lower cap is equally deep: three a third of a
  // turn apart, the first along the cylinder's x axis, hold it up as its face does.
  const ConvexContactManifold m =
      run_one<CylinderRecord>(cylinder_on_plane(1.0f, 0.5f, 0.98f, Eigen::Quaternionf::Identity(), 0.1f), 4);
  ASSERT_EQ(m.count, 3u);
  Eigen::Vector3f sum = Eigen::Vector3f::Zero();
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(m.contacts[k].feature_id, k + 1);  // cap 2 (at −h along the axis), then its rim
    EXPECT_NEAR(m.contacts[k].depth, 0.02f, 1e-5f);
    const Eigen::Vector3f local = TURN.conjugate() * m.contacts[k].offset;
    EXPECT_NEAR(local.y(), -1.0f, 1e-5f);
    EXPECT_NEAR(std::hypot(local.x(), local.z()), 0.5f, 1e-5f);
    sum += local;
  }
  EXPECT_TRUE(m.contacts[0].offset.isApprox(TURN * Eigen::Vector3f(0.5f, -1, 0), 1e-5f));
  EXPECT_TRUE((sum / 3.0f).isApprox(Eigen::Vector3f(0, -1, 0), 1e-5f));
  EXPECT_TRUE(m.normal.isApprox(TURN * Eigen::Vector3f::UnitY(), 1e-6f));
}

TEST(CylinderInfinitePlaneTester, ACylinderLyingOnItsSideTouchesWithBothRims) {
  const Eigen::Quaternionf lying(Eigen::AngleAxisf(static_cast<float>(M_PI_2), Eigen::Vector3f::UnitZ()));
  const ConvexContactManifold m = run_one<CylinderRecord>(cylinder_on_plane(1.0f, 0.5f, 0.45f, lying, 0.0f), 2);
  ASSERT_EQ(m.count, 2u);
  // The axis lies along world −x (before TURN): cap 1 at x = −1, cap 2 at x = +1.
  EXPECT_TRUE(m.contacts[0].offset.isApprox(TURN * Eigen::Vector3f(-1, -0.5f, 0), 1e-5f));
  EXPECT_TRUE(m.contacts[1].offset.isApprox(TURN * Eigen::Vector3f(1, -0.5f, 0), 1e-5f));
  for (std::size_t k = 0; k < 2; ++k) {
    EXPECT_EQ(m.contacts[k].feature_id, k);
    EXPECT_NEAR(m.contacts[k].depth, 0.05f, 1e-5f);
  }
}

TEST(CylinderInfinitePlaneTester, ATiltedCylinderTouchesWithItsLowestRimPoint) {
  const Eigen::Quaternionf tilted(Eigen::AngleAxisf(0.3f, Eigen::Vector3f::UnitX()));
  // Lowest point of the lower cap: −h·cos 0.3 − r·sin 0.3 below the centre.
  const float reach = 1.0f * std::cos(0.3f) + 0.5f * std::sin(0.3f);
  const ConvexContactManifold m = run_one<CylinderRecord>(cylinder_on_plane(1.0f, 0.5f, reach - 0.01f, tilted, 0.0f), 2);
  ASSERT_EQ(m.count, 1u);
  EXPECT_EQ(m.contacts[0].feature_id, 1u);
  EXPECT_NEAR(m.contacts[0].depth, 0.01f, 1e-5f);
  const Eigen::Vector3f lowest = tilted * Eigen::Vector3f(0, -1.0f, 0.5f);
  EXPECT_TRUE(m.contacts[0].offset.isApprox(TURN * lowest, 1e-5f));
}

template <class Record, class Item, class Make>
void check_random_poses(unsigned seed, std::size_t slots, Make make) {
  RandomPoses random(seed);
  for (int call = 0; call < 16; ++call) {
    std::vector<Item> items(4);
    for (Item& item : items) {
      make(random, item);
      item.orientation_a = random.orientation();
      item.orientation_b = random.orientation();
      item.offset_b = item.orientation_b * Eigen::Vector3f(random.uniform(-2, 2), -random.uniform(0.0f, 1.2f),
                                                           random.uniform(-2, 2));
      item.margin = 0.1f;
    }
    const std::span<const Item> chunk(items);
    expect_lanes_match_single_calls<Record>(chunk, slots);
    const auto m = run<Record>(chunk);
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_TRUE(analytic_sdf::contacts_on_surfaces(Shape(items[i].shape_a), pose_a(items[i]), InfinitePlane{},
                                                     pose_b(items[i]), lane(m, items[i], i, slots)))
          << "call " << call << " lane " << i;
    }
  }
}

TEST(CuboidInfinitePlaneTester, RandomPosesPutCornersOnThePlaneSide) {
  check_random_poses<CuboidRecord, CuboidOnPlane>(21, 4, [](RandomPoses& r, CuboidOnPlane& item) {
    item.shape_a = Cuboid{{r.uniform(0.1f, 1.0f), r.uniform(0.1f, 1.0f), r.uniform(0.1f, 1.0f)}};
  });
}

TEST(CylinderInfinitePlaneTester, RandomPosesPutRimPointsOnThePlaneSide) {
  check_random_poses<CylinderRecord, CylinderOnPlane>(22, 4, [](RandomPoses& r, CylinderOnPlane& item) {
    item.shape_a = Cylinder{r.uniform(0.1f, 1.0f), r.uniform(0.1f, 1.0f)};
  });
}

}  // namespace
