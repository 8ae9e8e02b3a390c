// Sphere against cylinder: the closest point of the solid cylinder, and the cap or
// side fallback when the centre lies inside.

#include <cmath>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include <Eigen/Core>
#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include "analytic_sdf.hpp"
#include "narrow_phase_fixtures.hpp"
#include "pair_test_runner.hpp"
#include "phys_collision/collision_tasks/pair_item.hpp"
#include "phys_collision/collision_tasks/pairs.hpp"
#include "phys_collision/collision_tasks/sphere_cylinder_tester.hpp"

namespace sphere_cylinder_tester_test {

namespace {

using namespace phys_collision::shapes::shape;
using namespace pair_test_runner;
using phys_collision::collision_tasks::batches::PairItem;
using phys_collision::collision_tasks::pairs::SphereIncludingPairWide;
using phys_collision::convex_contact_manifold::ConvexContactManifold;
namespace shapes = phys_collision::shapes;

using Item = PairItem<Sphere, Cylinder>;
using Record = SphereIncludingPairWide<shapes::CylinderWide>;

const Eigen::Quaternionf TURN(Eigen::AngleAxisf(0.7f, Eigen::Vector3f(1, 2, 3).normalized()));

/// The sphere's centre at `local` in the frame of the cylinder, which is turned by `turn`.
Item sphere_at(float radius, const Cylinder& cylinder, const Eigen::Vector3f& local, float margin = 0.0f,
               const Eigen::Quaternionf& turn = TURN) {
  Item item;
  item.shape_a = Sphere{radius};
  item.shape_b = cylinder;
  item.orientation_b = turn;
  item.offset_b = -(turn * local);
  item.margin = margin;
  return item;
}

struct Case {
  std::string name;
  Item item;
  /// In the cylinder's frame.
  Eigen::Vector3f normal;
  float depth;
  /// From the sphere's centre, in the cylinder's frame.
  Eigen::Vector3f offset;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class SphereCylinderTester : public testing::TestWithParam<Case> {};

TEST_P(SphereCylinderTester, Contact) {
  const Case& c = GetParam();
  const ConvexContactManifold m = run_one<Record>(c.item, 1);
  ASSERT_EQ(m.count, 1u);
  const Eigen::Quaternionf& turn = c.item.orientation_b;
  EXPECT_TRUE(m.normal.isApprox(turn * c.normal, 1e-5f)) << m.normal.transpose();
  EXPECT_NEAR(m.contacts[0].depth, c.depth, 1e-5f);
  EXPECT_LT((m.contacts[0].offset - turn * c.offset).norm(), 1e-5f) << m.contacts[0].offset.transpose();
  EXPECT_EQ(m.contacts[0].feature_id, 0u);
}

const Cylinder TALL{2.0f, 0.5f};
const Cylinder FLAT{0.5f, 2.0f};

INSTANTIATE_TEST_SUITE_P(
    Cases, SphereCylinderTester,
    testing::Values(
        // Outside: the closest point of the solid decides.
        Case{"BesideTheSide", sphere_at(0.25f, TALL, {0, 0.3f, 0.7f}), {0, 0, 1}, 0.05f, {0, 0, -0.25f}},
        Case{"AboveTheCap", sphere_at(0.25f, FLAT, {1, 0.7f, 0}), {0, 1, 0}, 0.05f, {0, -0.25f, 0}},
        Case{"OffTheRim", sphere_at(0.55f, FLAT, {2.3f, 0.9f, 0}), {0.6f, 0.8f, 0}, 0.05f, {-0.33f, -0.44f, 0}},
        // Inside: on the axis, nearer the side than the caps, the normal is local x.
        Case{"OnTheAxisNearerTheSide", sphere_at(0.25f, TALL, {0, 0.3f, 0}), {1, 0, 0}, 0.75f, {-0.75f, 0, 0}},
        Case{"InsideNearerTheUpperCap", sphere_at(0.25f, FLAT, {0.3f, 0.2f, 0}), {0, 1, 0}, 0.55f, {0, -0.55f, 0}},
        // Exactly at mid height (unturned, so that y stays 0): −y.
        Case{"InsideAtMidHeight", sphere_at(0.25f, FLAT, {0.3f, 0, 0}, 0.0f, Eigen::Quaternionf::Identity()),
             {0, -1, 0}, 0.75f, {0, 0.75f, 0}},
        Case{"InsideNearerTheSide", sphere_at(0.25f, TALL, {0.3f, 0.5f, 0.4f}), {0.6f, 0, 0.8f}, 0.25f,
             {-0.15f, 0, -0.2f}}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(SphereCylinderTesterLimits, GapsCountWithinTheMargin) {
  EXPECT_EQ(run_one<Record>(sphere_at(0.25f, TALL, {0, 0, 0.84f}, 0.1f), 1).count, 1u);  // depth −0.09
  EXPECT_EQ(run_one<Record>(sphere_at(0.25f, TALL, {0, 0, 0.86f}, 0.1f), 1).count, 0u);  // depth −0.11
}

TEST(SphereCylinderTesterLimits, RandomPosesMeasureTheSignedDistanceOfTheCentre) {
  // depth = r − sd_B(centre) wherever the centre is; outside, the contact lies on the
  // sphere and its witness on the cylinder.
  RandomPoses random(31);
  for (int call = 0; call < 16; ++call) {
    std::vector<Item> items(4);
    for (Item& item : items) {
      item.shape_a = Sphere{random.uniform(0.1f, 1.0f)};
      item.shape_b = Cylinder{random.uniform(0.1f, 1.0f), random.uniform(0.1f, 1.0f)};
      item.orientation_b = random.orientation();
      item.offset_b = random.vector(1.6f);
      item.margin = 5.0f;
    }
    const std::span<const Item> chunk(items);
    expect_lanes_match_single_calls<Record>(chunk, 1);
    const auto m = run<Record>(chunk);
    for (std::size_t i = 0; i < 4; ++i) {
      const Item& item = items[i];
      const ConvexContactManifold lane_m = lane(m, item, i, 1);
      ASSERT_EQ(lane_m.count, 1u);
      const double centre_distance = analytic_sdf::signed_distance(item.shape_b, pose_b(item), Eigen::Vector3d::Zero());
      EXPECT_NEAR(lane_m.contacts[0].depth, item.shape_a.radius - centre_distance, 1e-5) << call << " " << i;
      if (centre_distance > 1e-3) {
        EXPECT_TRUE(analytic_sdf::contacts_on_surfaces(item.shape_a, pose_a(item), item.shape_b, pose_b(item), lane_m,
                                                       {1e-5, 1e-5, false, 1e-5}))
            << call << " " << i;
      }
    }
  }
}

}  // namespace

}  // namespace sphere_cylinder_tester_test
