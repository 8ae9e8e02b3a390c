// Cuboid against cuboid: contacts from the axis of least overlap, face clipping and
// the area-maximising reduction.

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <Eigen/Core>
#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include "analytic_sdf.hpp"
#include "narrow_phase_fixtures.hpp"
#include "pair_test_runner.hpp"
#include "phys_collision/collision_tasks/batches.hpp"
#include "phys_collision/collision_tasks/cuboid_cuboid_tester.hpp"

namespace {

using namespace phys_collision::shapes::shape;
using phys_collision::collision_tasks::batches::Batches;
using phys_collision::collision_tasks::batches::PairItem;
using phys_collision::collision_tasks::pairs::FliplessPairWide;
using phys_collision::convex_contact_manifold::Convex4ContactManifoldWide;
using phys_collision::convex_contact_manifold::ConvexContactManifold;
using phys_collision::shapes::CuboidWide;
using namespace narrow_phase_fixtures;

using Item = PairItem<Cuboid, Cuboid>;
using Record = FliplessPairWide<CuboidWide>;

constexpr float TOLERANCE = 1e-5f;

Eigen::Quaternionf about(const Eigen::Vector3f& axis, float degrees) {
  return Eigen::Quaternionf(Eigen::AngleAxisf(degrees * static_cast<float>(M_PI) / 180.0f, axis.normalized()));
}

Cuboid cube(float half) { return Cuboid{Eigen::Vector3f::Constant(half)}; }

/// The single manifold reported for (a at pose_a, b at pose_b), pushed and executed;
/// none when the pair is not reported.
std::optional<ConvexContactManifold> collide(const Shape& a, const Pose& pose_a, const Shape& b, const Pose& pose_b,
                                             float margin) {
  Batches batches;
  RecordingCallback callback;
  push(batches, 1, a, pose_a, b, pose_b, margin);
  batches.execute(nullptr, callback);
  if (callback.reports.empty()) return std::nullopt;
  EXPECT_EQ(callback.reports.size(), 1u);
  return callback.reports[0].convex();
}

void expect_near(const Eigen::Vector3f& actual, const Eigen::Vector3f& expected) {
  EXPECT_LT((actual - expected).norm(), TOLERANCE) << "actual (" << actual.transpose() << "), expected ("
                                                   << expected.transpose() << ")";
}

TEST(CuboidCuboidTester, CubeRestingOnALargerCubeTouchesAtItsFourLowerCorners) {
  // A (half 0.5) sinks 0.01 into the top of B (half 1). Corner ids are complements of
  // A's bottom-face weights (normal y → 4, tangents x → 1 and z → 16); the reduction
  // takes the favoured diagonal first, then the two remaining corners by area.
  const Pose pose_a{Eigen::Vector3f(0, 1.49f, 0), Eigen::Quaternionf::Identity()};
  const std::optional<ConvexContactManifold> m = collide(cube(0.5f), pose_a, cube(1.0f), Pose{}, 0.0f);
  ASSERT_TRUE(m);
  expect_near(m->normal, Eigen::Vector3f(0, 1, 0));
  ASSERT_EQ(m->count, 4u);
  const std::vector<std::pair<Eigen::Vector3f, std::uint32_t>> expected{{{-0.5f, -0.5f, -0.5f}, ~20u},
                                                                        {{0.5f, -0.5f, 0.5f}, ~5u},
                                                                        {{-0.5f, -0.5f, 0.5f}, ~21u},
                                                                        {{0.5f, -0.5f, -0.5f}, ~4u}};
  for (std::size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    expect_near(m->contacts[k].offset, expected[k].first);
    EXPECT_NEAR(m->contacts[k].depth, 0.01f, TOLERANCE);
    EXPECT_EQ(m->contacts[k].feature_id, expected[k].second);
  }
  EXPECT_TRUE(analytic_sdf::contacts_on_surfaces(cube(0.5f), pose_a, cube(1.0f), Pose{}, *m));
}

struct Resting {
  std::string name;
  Pose pose_a;
  Pose pose_b;
  float margin;
  float depth;
};

void PrintTo(const Resting& c, std::ostream* os) { *os << c.name; }

class CuboidOnCuboid : public testing::TestWithParam<Resting> {};

TEST_P(CuboidOnCuboid, FourCornersOfTheUpperFaceAtTheStackingDepth) {
  // A (1 × 0.25 × 0.5 half extents) lies flat on the face of B (2 × 0.5 × 1.5) that
  // points up in the pose of B; the stacking axis is B's local y in world.
  const Resting& c = GetParam();
  const Cuboid a{Eigen::Vector3f(1, 0.25f, 0.5f)};
  const Cuboid b{Eigen::Vector3f(2, 0.5f, 1.5f)};
  const std::optional<ConvexContactManifold> m = collide(a, c.pose_a, b, c.pose_b, c.margin);
  ASSERT_TRUE(m);
  expect_near(m->normal, c.pose_b.orientation * Eigen::Vector3f::UnitY());
  ASSERT_EQ(m->count, 4u);
  for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(m->contacts[k].depth, c.depth, TOLERANCE);
  EXPECT_TRUE(analytic_sdf::contacts_on_surfaces(a, c.pose_a, b, c.pose_b, *m));
}

/// A on B at height 0.75 − depth above B's centre along B's y, turned by `spin`
/// about that axis and shifted by (x, z) in B's plane.
Resting resting(std::string name, const Eigen::Quaternionf& b_orientation, const Eigen::Vector3f& b_position,
                float spin, float x, float z, float depth, float margin) {
  const Eigen::Vector3f local(x, 0.75f - depth, z);
  return {std::move(name),
          {b_position + b_orientation * local, b_orientation * about(Eigen::Vector3f::UnitY(), spin)},
          {b_position, b_orientation},
          margin,
          depth};
}

INSTANTIATE_TEST_SUITE_P(
    Poses, CuboidOnCuboid,
    testing::Values(resting("Aligned", Eigen::Quaternionf::Identity(), Eigen::Vector3f::Zero(), 0, 0, 0, 0.02f, 0),
                    resting("SpunAndShifted", Eigen::Quaternionf::Identity(), Eigen::Vector3f(1, 2, 3), 30, 0.4f,
                            -0.3f, 0.02f, 0),
                    resting("TiltedWorld", about(Eigen::Vector3f(1, 2, 3), 50), Eigen::Vector3f(-1, 0.5f, 2), -70,
                            -0.2f, 0.3f, 0.05f, 0),
                    resting("ApartWithinTheMargin", about(Eigen::Vector3f(0, 0, 1), 90), Eigen::Vector3f::Zero(), 10,
                            0, 0, -0.04f, 0.05f)),
    [](const auto& info) { return info.param.name; });

class EqualCubesStacked : public testing::TestWithParam<float> {};

TEST_P(EqualCubesStacked, TouchAtAllFourCornersWhenTurnedByRoundingAboutTheNormal) {
  // Equal cubes (half 0.1) stacked 2e-5 deep, the upper one turned about the stacking
  // axis by an angle of the size rounding leaves: their side faces lie on each other's
  // planes, and the manifold still holds the four corners, each one once.
  const float turn = GetParam();
  const Pose upper{Eigen::Vector3f(0, 0.19998f, 0),
                   Eigen::Quaternionf(Eigen::AngleAxisf(turn, Eigen::Vector3f::UnitY()))};
  const std::optional<ConvexContactManifold> m = collide(cube(0.1f), upper, cube(0.1f), Pose{}, 0.0f);
  ASSERT_TRUE(m);
  expect_near(m->normal, Eigen::Vector3f(0, 1, 0));
  ASSERT_EQ(m->count, 4u);
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_NEAR(m->contacts[k].depth, 2e-5f, 1e-6f);
    EXPECT_NEAR(std::abs(m->contacts[k].offset.x()), 0.1f, 1e-5f);
    EXPECT_NEAR(std::abs(m->contacts[k].offset.z()), 0.1f, 1e-5f);
    for (std::size_t j = 0; j < k; ++j) EXPECT_GT((m->contacts[k].offset - m->contacts[j].offset).norm(), 0.19f);
  }
  EXPECT_TRUE(analytic_sdf::contacts_on_surfaces(cube(0.1f), upper, cube(0.1f), Pose{}, *m));
}

INSTANTIATE_TEST_SUITE_P(Turns, EqualCubesStacked, testing::Values(0.0f, 1e-7f, -1e-7f, 2e-7f, 1e-6f, -1e-5f, 1e-4f));

TEST(CuboidCuboidTester, ApartByMoreThanTheMarginIsNotReported) {
  EXPECT_FALSE(collide(cube(0.5f), Pose{Eigen::Vector3f(0, 1.56f, 0)}, cube(1.0f), Pose{}, 0.05f));
}

TEST(CuboidCuboidTester, CoincidentEqualCubesTakeTheNormalOfAsLocalZAxis) {
  // Every axis ties at the full edge length 2; the first tested, B's x edge crossed
  // with A's y axis, is A's local z axis, and axis·d = 0 leaves it unturned.
  const Pose pose{Eigen::Vector3f(0.5f, -1, 2), about(Eigen::Vector3f(1, -2, 0.5f), 40)};
  const std::optional<ConvexContactManifold> m = collide(cube(1.0f), pose, cube(1.0f), pose, 0.0f);
  ASSERT_TRUE(m);
  expect_near(m->normal, pose.orientation * Eigen::Vector3f::UnitZ());
  ASSERT_EQ(m->count, 4u);
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_NEAR(m->contacts[k].depth, 2.0f, TOLERANCE);
    // The corners of A's face at local z = −1.
    const Eigen::Vector3f local = pose.orientation.conjugate() * m->contacts[k].offset;
    expect_near(local.cwiseAbs(), Eigen::Vector3f(1, 1, 1));
    EXPECT_NEAR(local.z(), -1.0f, TOLERANCE);
  }
}

TEST(CuboidCuboidTester, CrossedEdgesTakeTheEdgeCrossAsNormal) {
  // A turned 45° about z has a bottom edge along z; B turned 45° about x has a top
  // edge along x. The edges cross 0.01 deep; the normal is z × x = y, from B to A.
  const float reach = 0.5f * std::sqrt(2.0f);
  const Pose pose_a{Eigen::Vector3f(0.1f, 2 * reach - 0.01f, -0.05f), about(Eigen::Vector3f::UnitZ(), 45)};
  const Pose pose_b{Eigen::Vector3f::Zero(), about(Eigen::Vector3f::UnitX(), 45)};
  const std::optional<ConvexContactManifold> m = collide(cube(0.5f), pose_a, cube(0.5f), pose_b, 0.0f);
  ASSERT_TRUE(m);
  expect_near(m->normal, Eigen::Vector3f(0, 1, 0));
  ASSERT_GE(m->count, 1u);
  float deepest = -1.0f;
  for (std::size_t k = 0; k < m->count; ++k) deepest = std::max(deepest, m->contacts[k].depth);
  EXPECT_NEAR(deepest, 0.01f, 1e-4f);
  analytic_sdf::Tolerance tolerance;
  tolerance.exact_depth = false;
  EXPECT_TRUE(analytic_sdf::contacts_on_surfaces(cube(0.5f), pose_a, cube(0.5f), pose_b, *m, tolerance));
}

Item item(const Cuboid& a, const Cuboid& b, const Eigen::Vector3f& offset_b, float margin,
          const Eigen::Quaternionf& orientation_a = Eigen::Quaternionf::Identity(),
          const Eigen::Quaternionf& orientation_b = Eigen::Quaternionf::Identity()) {
  Item result;
  result.shape_a = a;
  result.shape_b = b;
  result.offset_b = offset_b;
  result.margin = margin;
  result.orientation_a = orientation_a;
  result.orientation_b = orientation_b;
  return result;
}

TEST(CuboidCuboidTester, ALaneBeyondTheMarginGetsNoContactsBesideOthersThatDo) {
  // Lane 1 is 0.1 apart with margin 0.05; lanes 0 and 2 touch. Lane 3 would touch but
  // lies beyond the pair count.
  const std::vector<Item> items{item(cube(0.5f), cube(1), {0, -1.49f, 0}, 0.0f),
                                item(cube(0.5f), cube(1), {0, -1.6f, 0}, 0.05f),
                                item(cube(0.5f), cube(1), {1.45f, 0, 0}, 0.0f)};
  const Convex4ContactManifoldWide m = pair_test_runner::run<Record>(std::span<const Item>(items));
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_TRUE(m.contact_exists[k].lane(0)) << k;
    EXPECT_FALSE(m.contact_exists[k].lane(1)) << k;
    EXPECT_TRUE(m.contact_exists[k].lane(2)) << k;
  }
  EXPECT_EQ(m.normal.lane(2), Eigen::Vector3f(-1, 0, 0));
  pair_test_runner::expect_lanes_match_single_calls<Record>(std::span<const Item>(items), 4);
}

TEST(CuboidCuboidTester, NoActiveLaneClearsTheMasksAndLeavesTheNormal) {
  const Cuboid unit = cube(1.0f);
  const std::vector<Item> items{item(unit, unit, {3, 0, 0}, 0.5f), item(unit, unit, {0, 0, -2.6f}, 0.5f)};
  Record record;
  phys_collision::collision_tasks::pairs::write_wide(record, items.begin(), items.size());
  const phys_collision::collision_tasks::traits::PairTestContext context{
      record.margin, items.size(), nullptr, record.offset_b, record.orientation_a, record.orientation_b};
  Convex4ContactManifoldWide m;
  for (auto& mask : m.contact_exists) mask = phys_collision::wide::M32x4::all_true();
  m.normal = phys_collision::wide::Vec3x4::splat(Eigen::Vector3f(0, 0, 7));
  phys_collision::collision_tasks::traits::PairWideTest<CuboidWide, CuboidWide>::test(record.shape_a, record.shape_b,
                                                                                     context, m);
  for (const auto& mask : m.contact_exists) EXPECT_FALSE(mask.any());
  for (std::size_t lane = 0; lane < 4; ++lane) EXPECT_EQ(m.normal.lane(lane), Eigen::Vector3f(0, 0, 7));
}

/// Half extent of a cuboid along the unit world direction u.
double extent(const Cuboid& c, const Eigen::Quaterniond& q, const Eigen::Vector3d& u) {
  return (q.conjugate() * u).cwiseAbs().dot(c.half_extents.cast<double>());
}

/// Whether the cuboids overlap with B's centre at d from A's: no face axis and no
/// edge cross separates them.
bool overlap(const Cuboid& a, const Eigen::Quaterniond& qa, const Cuboid& b, const Eigen::Quaterniond& qb,
             const Eigen::Vector3d& d) {
  const Eigen::Matrix3d ra = qa.toRotationMatrix();
  const Eigen::Matrix3d rb = qb.toRotationMatrix();
  std::vector<Eigen::Vector3d> axes;
  for (int i = 0; i < 3; ++i) {
    axes.push_back(ra.col(i));
    axes.push_back(rb.col(i));
    for (int j = 0; j < 3; ++j) {
      const Eigen::Vector3d c = ra.col(i).cross(rb.col(j));
      if (c.norm() > 1e-9) axes.push_back(c.normalized());
    }
  }
  for (const Eigen::Vector3d& axis : axes) {
    if (std::abs(d.dot(axis)) > extent(a, qa, axis) + extent(b, qb, axis)) return false;
  }
  return true;
}

/// Distance along u at which B, moved out from A's centre, stops overlapping A.
double touching_distance(const Cuboid& a, const Eigen::Quaterniond& qa, const Cuboid& b,
                         const Eigen::Quaterniond& qb, const Eigen::Vector3d& u) {
  double inside = 0.0;
  double outside = extent(a, qa, u) + extent(b, qb, u) + 1e-6;
  for (int i = 0; i < 60; ++i) {
    const double mid = 0.5 * (inside + outside);
    (overlap(a, qa, b, qb, mid * u) ? inside : outside) = mid;
  }
  return outside;
}

TEST(CuboidCuboidTester, RandomPosesPutContactsOnBothSurfacesAndLanesMatchSingleCalls) {
  // B is moved out from A's centre along a random direction to where they just touch,
  // then pushed in by up to 0.06 or pulled apart by up to 0.02 (margin 0.03). Every
  // overlapping pair has contacts, each on A's surface and reaching B's along n.
  pair_test_runner::RandomPoses random(2024);
  analytic_sdf::Tolerance tolerance;
  tolerance.surface = 2e-4;
  tolerance.exact_depth = false;
  for (std::size_t call = 0; call < 100; ++call) {
    std::vector<Item> items;
    std::vector<float> push_in;
    for (std::size_t lane = 0; lane < 4; ++lane) {
      const Cuboid a{Eigen::Vector3f(random.uniform(0.1f, 1), random.uniform(0.1f, 1), random.uniform(0.1f, 1))};
      const Cuboid b{Eigen::Vector3f(random.uniform(0.1f, 1), random.uniform(0.1f, 1), random.uniform(0.1f, 1))};
      const Eigen::Quaternionf qa = random.orientation();
      const Eigen::Quaternionf qb = random.orientation();
      const Eigen::Vector3f u = random.vector(1).normalized();
      push_in.push_back(random.uniform(-0.02f, 0.06f));
      const double reach = touching_distance(a, qa.cast<double>(), b, qb.cast<double>(), u.cast<double>());
      items.push_back(item(a, b, u * (static_cast<float>(reach) - push_in.back()), 0.03f, qa, qb));
    }
    pair_test_runner::expect_lanes_match_single_calls<Record>(std::span<const Item>(items), 4);
    for (std::size_t lane = 0; lane < 4; ++lane) {
      const Item& it = items[lane];
      const ConvexContactManifold m = pair_test_runner::run_one<Record>(it, 4);
      if (push_in[lane] > 1e-3f) {
        EXPECT_GT(m.count, 0u) << "call " << call << " lane " << lane;
      }
      EXPECT_TRUE(analytic_sdf::contacts_on_surfaces(it.shape_a, pair_test_runner::pose_a(it), it.shape_b,
                                                     pair_test_runner::pose_b(it), m, tolerance))
          << "call " << call << " lane " << lane;
    }
  }
}

}  // namespace
