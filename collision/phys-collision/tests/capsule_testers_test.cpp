// Capsule against capsule and capsule against cuboid: the closest features of the
// axis segment and at most two contacts.

#include <cmath>
#include <cstdint>
#include <functional>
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
#include "phys_collision/collision_tasks/capsule_capsule_tester.hpp"
#include "phys_collision/collision_tasks/capsule_cuboid_tester.hpp"

namespace capsule_testers_test {

namespace {

using namespace phys_collision::shapes::shape;
using phys_collision::collision_tasks::batches::Batches;
using phys_collision::collision_tasks::batches::PairItem;
using phys_collision::collision_tasks::pairs::FliplessPairWide;
using phys_collision::collision_tasks::pairs::StandardPairWide;
using phys_collision::convex_contact_manifold::ConvexContactManifold;
using phys_collision::shapes::CapsuleWide;
using phys_collision::shapes::CuboidWide;
using namespace narrow_phase_fixtures;

constexpr float S = 0.70710677f;  // √½
constexpr float TOLERANCE = 2e-6f;

/// A quarter turn about z: local y → world −x, local x → world y.
const Eigen::Quaternionf ALONG_X(S, 0, 0, S);
/// A quarter turn about x: local y → world z.
const Eigen::Quaternionf ALONG_Z(S, S, 0, 0);

Pose at(float x, float y, float z, const Eigen::Quaternionf& q = Eigen::Quaternionf::Identity()) {
  return {Eigen::Vector3f(x, y, z), q};
}

struct Contact {
  Eigen::Vector3f offset;
  float depth;
  std::uint32_t feature_id;
};

struct Case {
  std::string name;
  Shape a;
  Pose pose_a;
  Shape b;
  Pose pose_b;
  float margin;
  Eigen::Vector3f normal;
  /// Empty: the pair is not reported.
  std::vector<Contact> contacts;
  /// Whether sd_B(p) = −depth holds for every contact (the normal is B's surface
  /// normal there), and how far from the surfaces the contacts may lie.
  bool exact_depth = true;
  double surface = 1e-5;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CapsulePairs : public testing::TestWithParam<Case> {};

TEST_P(CapsulePairs, ReportTheExpectedContacts) {
  const Case& c = GetParam();
  Batches batches;
  RecordingCallback callback;
  push(batches, 3, c.a, c.pose_a, c.b, c.pose_b, c.margin);
  batches.execute(nullptr, callback);
  if (c.contacts.empty()) {
    EXPECT_TRUE(callback.reports.empty());
    return;
  }
  ASSERT_EQ(callback.reports.size(), 1u);
  const ConvexContactManifold& m = callback.reports[0].convex();
  EXPECT_LT((m.normal - c.normal).norm(), TOLERANCE) << m.normal.transpose();
  ASSERT_EQ(m.count, c.contacts.size());
  for (std::size_t k = 0; k < m.count; ++k) {
    SCOPED_TRACE(k);
    EXPECT_LT((m.contacts[k].offset - c.contacts[k].offset).norm(), 1e-5f) << m.contacts[k].offset.transpose();
    EXPECT_NEAR(m.contacts[k].depth, c.contacts[k].depth, 1e-5f);
    EXPECT_EQ(m.contacts[k].feature_id, c.contacts[k].feature_id);
  }
  analytic_sdf::Tolerance tolerance;
  tolerance.surface = c.surface;
  tolerance.depth = 1e-5;
  tolerance.exact_depth = c.exact_depth;
  EXPECT_TRUE(analytic_sdf::contacts_on_surfaces(c.a, c.pose_a, c.b, c.pose_b, m, tolerance));
}

const Capsule LONG{1.0f, 0.5f};
const Cuboid BOX{Eigen::Vector3f(2, 1, 2)};
const Cuboid CUBE{Eigen::Vector3f(1, 1, 1)};

// The axis point at parameter t of a capsule along ALONG_X is (−t, 0, 0).
INSTANTIATE_TEST_SUITE_P(
    CapsuleCapsule, CapsulePairs,
    testing::Values(
        // Side by side, 0.1 deep: the ends of the common range x ∈ [−0.5, 1].
        Case{"ParallelSideBySide", LONG, at(0, 0, 0, ALONG_X), LONG, at(0.5f, 0.9f, 0, ALONG_X), 0.0f, {0, -1, 0},
             {{{1, 0.5f, 0}, 0.1f, 0}, {{-0.5f, 0.5f, 0}, 0.1f, 1}}},
        // Perpendicular axes 0.8 apart: one contact where they cross.
        Case{"Crossed", LONG, at(0, 0, 0, ALONG_X), LONG, at(0.3f, 0.8f, -0.2f, ALONG_Z), 0.0f, {0, -1, 0},
             {{{0.3f, 0.5f, 0}, 0.2f, 0}}},
        // The axes meet at (0.2, 0, 0): A's local x axis, world y, is the normal.
        Case{"AxesIntersecting", LONG, at(0, 0, 0, ALONG_X), Capsule{1.0f, 0.25f}, at(0.2f, 0, 0, ALONG_Z), 0.0f,
             {0, 1, 0}, {{{0.2f, -0.5f, 0}, 0.75f, 0}}, false},
        Case{"AOfHalfLengthZero", Capsule{0.0f, 0.5f}, at(0, 0, 0, ALONG_X), LONG, at(0.5f, 0.9f, 0, ALONG_X), 0.0f,
             {0, -1, 0}, {{{0, 0.5f, 0}, 0.1f, 0}}},
        Case{"BOfHalfLengthZero", LONG, at(0, 0, 0, ALONG_X), Capsule{0.0f, 0.5f}, at(0.5f, 0.9f, 0, ALONG_X), 0.0f,
             {0, -1, 0}, {{{0.5f, 0.5f, 0}, 0.1f, 0}}},
        Case{"SeparatedWithinTheMargin", LONG, at(0, 0, 0, ALONG_X), LONG, at(0, 1.1f, 0.5f, ALONG_Z), 0.2f, {0, -1, 0},
             {{{0, 0.5f, 0}, -0.1f, 0}}},
        Case{"SeparatedBeyondTheMargin", LONG, at(0, 0, 0, ALONG_X), LONG, at(0, 1.1f, 0.5f, ALONG_Z), 0.1f, {0, -1, 0},
             {}}),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    CapsuleCuboid, CapsulePairs,
    testing::Values(
        // Lying 0.1 deep on the top face: the face wins and the whole segment lies on
        // it (slot 0 at t = −1, slot 1 at t = 1).
        Case{"LyingOnAFace", LONG, at(0.5f, 1.4f, 0.3f, ALONG_X), BOX, at(0, 0, 0), 0.0f, {0, 1, 0},
             {{{1, -0.5f, 0}, 0.1f, 0}, {{-1, -0.5f, 0}, 0.1f, 1}}},
        // Overhanging the edge x = 2: the segment is clipped to x ≤ 2 + 0.001 (the
        // tolerance 0.001·min(2, 1)); the other end stays at t = 1.
        Case{"OverhangingAFace", LONG, at(2.5f, 1.4f, 0.3f, ALONG_X), BOX, at(0, 0, 0), 0.0f, {0, 1, 0},
             {{{-0.499f, -0.5f, 0}, 0.1f, 0}, {{-1, -0.5f, 0}, 0.1f, 1}}, false, 2e-3},
        // Standing on its end: only the lower end is within the margin.
        Case{"StandingOnAFace", LONG, at(0, 2.45f, 0), CUBE, at(0, 0, 0), 0.1f, {0, 1, 0},
             {{{0, -1.5f, 0}, 0.05f, 0}}},
        // The axis (1, −1, 0)/√2 passes through the box edge at (1, 1, 0): the normal is
        // perpendicular to both, (1, 1, 0)/√2. Slot 0 (t = −1) is 0.8 apart; slot 1 sits
        // where the axis leaves the enlarged face, t = 0.001/√2, 0.2 + t deep.
        Case{"AxisThroughAnEdge", Capsule{1.0f, 0.2f}, at(1, 1, 0, Eigen::Quaternionf(Eigen::AngleAxisf(
                                                                          -0.75f * static_cast<float>(M_PI),
                                                                          Eigen::Vector3f::UnitZ()))),
             CUBE, at(0, 0, 0), 0.0f, {S, S, 0},
             {{{0.0005f - 0.2f * S, -0.0005f - 0.2f * S, 0}, 0.2f + 0.001f * S, 1}}, false, 2e-3},
        // The axis lies on the line of the box edge x = y = 1: the edge's direction gives
        // no normal, the fallback for a z edge is the x axis.
        Case{"AxisAlongAnEdge", Capsule{0.5f, 0.1f}, at(1, 1, -0.3f, ALONG_Z), CUBE, at(0, 0, 0), 0.0f, {1, 0, 0},
             {{{-0.1f, 0, -0.5f}, 0.1f, 0}, {{-0.1f, 0, 0.5f}, 0.1f, 1}}, false},
        // Pushed as (cuboid, capsule): reported in that order, normal and points turned.
        Case{"CuboidBeforeCapsule", BOX, at(0, 0, 0), LONG, at(0.5f, 1.4f, 0.3f, ALONG_X), 0.0f, {0, -1, 0},
             {{{1.5f, 1.0f, 0.3f}, 0.1f, 0}, {{-0.5f, 1.0f, 0.3f}, 0.1f, 1}}}),
    [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------------
// Random poses.

using Vec3d = Eigen::Vector3d;

/// Unit axis (world) of a capsule at orientation q.
Vec3d axis_of(const Eigen::Quaternionf& q) { return (q * Eigen::Vector3f::UnitY()).cast<double>(); }

/// Where a convex function takes its minimum on [lo, hi], by ternary search.
double convex_argmin(const std::function<double(double)>& f, double lo, double hi) {
  for (int i = 0; i < 80; ++i) {
    const double m1 = lo + (hi - lo) / 3.0;
    const double m2 = hi - (hi - lo) / 3.0;
    if (f(m1) < f(m2)) {
      hi = m2;
    } else {
      lo = m1;
    }
  }
  return 0.5 * (lo + hi);
}

/// Along u, the distance of B's centre from A's centre (at the origin) at which the
/// two shapes stop overlapping, for a `gap(offset)` that is negative while they do.
double touching_distance(const std::function<double(const Vec3d&)>& gap, const Vec3d& u, double far) {
  double inside = 0.0;
  double outside = far;
  for (int i = 0; i < 60; ++i) {
    const double mid = 0.5 * (inside + outside);
    (gap(mid * u) < 0.0 ? inside : outside) = mid;
  }
  return outside;
}

/// The closest points of A's axis segment (origin ± ha·ua) and B's (o ± hb·ub): the
/// distance to B's segment is convex along A's.
struct ClosestPoints {
  double ta;
  double tb;
  Vec3d on_a;
  Vec3d on_b;
};

ClosestPoints closest_points(const Vec3d& ua, double ha, const Vec3d& o, const Vec3d& ub, double hb) {
  const auto on_b = [&](double ta) { return o + ub * std::clamp(ub.dot(ua * ta - o), -hb, hb); };
  const double ta = convex_argmin([&](double t) { return (ua * t - on_b(t)).norm(); }, -ha, ha);
  const Vec3d b = on_b(ta);
  return {ta, ub.dot(b - o), ua * ta, b};
}

TEST(CapsuleCapsuleTester, RandomPosesFollowTheClosestPointsOfTheAxesAndLanesMatchSingleCalls) {
  // B is moved out from A along a random direction to where they just touch, then
  // pushed in by up to 0.06 or pulled apart by up to 0.02 (margin 0.03). Against the
  // closest points of the two axis segments (distance L): the normal is their
  // direction; a single contact lies at A's closest point moved by A's radius against
  // n, rA + rB − L deep, also where both closest points are segment ends (every
  // overlapping pair is reported). Every contact is an axis point of A moved by its
  // radius against n.
  using Item = PairItem<Capsule, Capsule>;
  using Record = FliplessPairWide<CapsuleWide>;
  pair_test_runner::RandomPoses random(7);
  std::size_t single_contacts = 0;
  for (std::size_t call = 0; call < 100; ++call) {
    std::vector<Item> items;
    std::vector<float> push_in;
    for (std::size_t lane = 0; lane < 4; ++lane) {
      Item it;
      it.shape_a = Capsule{random.uniform(0, 1), random.uniform(0.05f, 0.5f)};
      it.shape_b = Capsule{random.uniform(0, 1), random.uniform(0.05f, 0.5f)};
      it.orientation_a = random.orientation();
      it.orientation_b = random.orientation();
      it.margin = 0.03f;
      const Vec3d ua = axis_of(it.orientation_a);
      const Vec3d ub = axis_of(it.orientation_b);
      const double ha = it.shape_a.half_height;
      const double hb = it.shape_b.half_height;
      const double radii = it.shape_a.radius + it.shape_b.radius;
      const auto gap = [&](const Vec3d& o) {
        const ClosestPoints c = closest_points(ua, ha, o, ub, hb);
        return (c.on_a - c.on_b).norm() - radii;
      };
      const Vec3d u = random.vector(1).normalized().cast<double>();
      push_in.push_back(random.uniform(-0.02f, 0.06f));
      it.offset_b = (u * (touching_distance(gap, u, ha + hb + radii + 1e-6) - push_in.back())).cast<float>();
      items.push_back(it);
    }
    pair_test_runner::expect_lanes_match_single_calls<Record>(std::span<const Item>(items), 2);

    for (std::size_t lane = 0; lane < 4; ++lane) {
      SCOPED_TRACE(testing::Message() << "call " << call << " lane " << lane);
      const Item& it = items[lane];
      const ConvexContactManifold m = pair_test_runner::run_one<Record>(it, 2);
      const Vec3d ua = axis_of(it.orientation_a);
      const double ha = it.shape_a.half_height;
      const double hb = it.shape_b.half_height;
      const ClosestPoints c = closest_points(ua, ha, it.offset_b.cast<double>(), axis_of(it.orientation_b), hb);
      const double distance = (c.on_a - c.on_b).norm();
      if (push_in[lane] > 1e-3f) {
        EXPECT_GT(m.count, 0u);
      }
      if (m.count == 0) continue;
      const Vec3d n = m.normal.cast<double>();
      EXPECT_LT((n - (c.on_a - c.on_b) / distance).norm(), 1e-4);
      const double full_depth = it.shape_a.radius + it.shape_b.radius - distance;
      EXPECT_LE(m.contacts[0].depth, full_depth + 1e-5);
      if (m.count == 1) {
        ++single_contacts;
        EXPECT_NEAR(m.contacts[0].depth, full_depth, 1e-5);
        EXPECT_LT((m.contacts[0].offset.cast<double>() - (c.on_a - it.shape_a.radius * n)).norm(), 1e-4);
      }
      for (std::size_t k = 0; k < m.count; ++k) {
        EXPECT_GE(m.contacts[k].depth, -it.margin);
        const Vec3d axis_point = m.contacts[k].offset.cast<double>() + it.shape_a.radius * n;
        EXPECT_LT(analytic_sdf::capsule(ha, 0.0, it.orientation_a.conjugate().cast<double>() * axis_point), 1e-5);
      }
    }
  }
  EXPECT_GT(single_contacts, 200u);
}

TEST(CapsuleCuboidTester, RandomPosesReachTheBoxAlongTheNormalAndLanesMatchSingleCalls) {
  // Placed as above. Every contact is an axis point moved by the radius against n, and
  // moving it by its depth along n reaches the box (up to the face tolerance
  // 0.001·size, by which a clipped segment may overhang a face).
  using Item = PairItem<Capsule, Cuboid>;
  using Record = StandardPairWide<CapsuleWide, CuboidWide>;
  pair_test_runner::RandomPoses random(11);
  for (std::size_t call = 0; call < 100; ++call) {
    std::vector<Item> items;
    std::vector<float> push_in;
    for (std::size_t lane = 0; lane < 4; ++lane) {
      Item it;
      it.shape_a = Capsule{random.uniform(0, 1), random.uniform(0.05f, 0.5f)};
      it.shape_b = Cuboid{Eigen::Vector3f(random.uniform(0.1f, 1), random.uniform(0.1f, 1), random.uniform(0.1f, 1))};
      it.orientation_a = random.orientation();
      it.orientation_b = random.orientation();
      it.margin = 0.03f;
      const Vec3d ua = axis_of(it.orientation_a);
      const double ha = it.shape_a.half_height;
      const Shape box = it.shape_b;
      const Pose box_at_origin{Eigen::Vector3f::Zero(), it.orientation_b};
      const auto gap = [&](const Vec3d& o) {
        // B at o: the box's signed distance along A's axis segment (convex), minus the radius.
        const auto along_axis = [&](double t) { return analytic_sdf::signed_distance(box, box_at_origin, ua * t - o); };
        return along_axis(convex_argmin(along_axis, -ha, ha)) - it.shape_a.radius;
      };
      const Vec3d u = random.vector(1).normalized().cast<double>();
      push_in.push_back(random.uniform(-0.02f, 0.06f));
      const double far = ha + it.shape_a.radius + it.shape_b.half_extents.norm() + 1e-6;
      it.offset_b = (u * (touching_distance(gap, u, far) - push_in.back())).cast<float>();
      items.push_back(it);
    }
    pair_test_runner::expect_lanes_match_single_calls<Record>(std::span<const Item>(items), 2);
    for (std::size_t lane = 0; lane < 4; ++lane) {
      SCOPED_TRACE(testing::Message() << "call " << call << " lane " << lane);
      const Item& it = items[lane];
      const ConvexContactManifold m = pair_test_runner::run_one<Record>(it, 2);
      if (push_in[lane] > 1e-3f) {
        EXPECT_GT(m.count, 0u);
      }
      analytic_sdf::Tolerance tolerance;
      tolerance.surface = 1.5e-3;
      tolerance.exact_depth = false;
      tolerance.a_inset = it.shape_a.radius;
      EXPECT_TRUE(analytic_sdf::contacts_on_surfaces(it.shape_a, pair_test_runner::pose_a(it), it.shape_b,
                                                     pair_test_runner::pose_b(it), m, tolerance));
    }
  }
}

}  // namespace

}  // namespace capsule_testers_test
