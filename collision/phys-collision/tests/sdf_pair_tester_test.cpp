// The SDF pair tester: views, pair frame, seeds, optimisation, candidates, the
// contact set and the batch task. Contacts of two spheres are checked against the
// closed-form answer: along the centre line, depth = r_A + r_B − |c_B − c_A|.

#include <cmath>
#include <limits>
#include <optional>
#include <variant>
#include <vector>

#include <Eigen/Core>
#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include "morton_octree/key.hpp"
#include "morton_octree/octree.hpp"
#include "narrow_phase_fixtures.hpp"
#include "phys_collision/collision_tasks/batches.hpp"
#include "phys_collision/collision_tasks/sdf_pair_tester/contacts.hpp"
#include "phys_collision/collision_tasks/sdf_pair_tester/field_view.hpp"
#include "phys_collision/collision_tasks/sdf_pair_tester/frame.hpp"
#include "phys_collision/collision_tasks/sdf_pair_tester/optimizer.hpp"
#include "phys_collision/collision_tasks/sdf_pair_tester/sdf_pair_task.hpp"
#include "phys_collision/shapes/sdf/sdf_shape.hpp"
#include "tarven_utils/fault.hpp"

namespace {

using namespace phys_collision::collision_tasks::sdf_pair_tester;
using Eigen::Quaternionf;
using Eigen::Vector3f;
using phys_collision::concave_manifold::ConcaveManifold;
using phys_geom::aabb3::Aabb3;
namespace shape = phys_collision::shapes::shape;
namespace sdf = phys_collision::shapes::sdf;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

SdfPair sphere_pair(float radius_a, float radius_b, const Vector3f& offset_b, float margin,
                    const Quaternionf& orientation_a = Quaternionf::Identity(),
                    const Quaternionf& orientation_b = Quaternionf::Identity()) {
  SdfPair pair;
  pair.shape_a = shape::Sphere{radius_a};
  pair.shape_b = shape::Sphere{radius_b};
  pair.orientation_a = orientation_a;
  pair.orientation_b = orientation_b;
  pair.offset_b = offset_b;
  pair.margin = margin;
  return pair;
}

SdfFieldView sphere_view(float radius, float margin) {
  return *sdf_pair_field_view(shape::Sphere{radius}, nullptr, margin);
}

Quaternionf rotation(float degrees, const Vector3f& axis) {
  return Quaternionf(Eigen::AngleAxisf(degrees * static_cast<float>(M_PI) / 180.0f, axis.normalized()));
}

void expect_near(const Vector3f& actual, const Vector3f& expected, float tolerance) {
  EXPECT_LE((actual - expected).norm(), tolerance) << actual.transpose() << " vs " << expected.transpose();
}

TEST(SdfPairTester, TwoSpheresTouchAlongTheCentreLine) {
  struct Case {
    float radius_a, radius_b;
    Vector3f offset_b;
    float margin;
    Quaternionf orientation_a, orientation_b;
  };
  const Case cases[] = {
      {1.0f, 0.8f, Vector3f(1.7f, 0.0f, 0.0f), 0.0f, Quaternionf::Identity(), Quaternionf::Identity()},
      {1.0f, 0.8f, Vector3f(1.0f, -1.0f, 0.8f).normalized() * 1.7f, 0.01f, rotation(40, {1, 2, 3}),
       rotation(-75, {0, 1, 1})},
      {0.5f, 0.5f, Vector3f(0.0f, 0.0f, 0.95f), 0.02f, rotation(90, {0, 1, 0}), Quaternionf::Identity()},
      // Apart by 0.05, within the margin: a speculative contact of depth −0.05.
      {1.0f, 0.5f, Vector3f(0.0f, 1.55f, 0.0f), 0.1f, rotation(30, {1, 0, 0}), rotation(10, {0, 0, 1})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset_b.transpose());
    const SdfPair pair = sphere_pair(c.radius_a, c.radius_b, c.offset_b, c.margin, c.orientation_a, c.orientation_b);
    const ConcaveManifold manifold = test_sdf_pair(pair, nullptr, SdfPairOptions{});
    ASSERT_GE(manifold.count, 1u);
    const Vector3f direction = c.offset_b.normalized();
    const float depth = c.radius_a + c.radius_b - c.offset_b.norm();
    // The deepest contact is the closed-form one, to the accuracy of ten descent
    // steps on a kinked objective (2 degrees; the depth, flat there, to 2 % of it);
    // the others lie around it on the overlap, no deeper, in front of its plane.
    const auto& deepest = manifold.contacts[0];
    expect_near(deepest.normal, -direction, 0.035f);  // from B toward A
    expect_near(deepest.offset, c.radius_a * direction, 0.035f * c.radius_a);  // on A's surface
    EXPECT_NEAR(deepest.depth, depth, 2e-3f);
    for (std::size_t i = 0; i < manifold.count; ++i) {
      const auto& contact = manifold.contacts[i];
      EXPECT_EQ(contact.feature_id, i);
      EXPECT_GE(-contact.normal.dot(direction), 0.99f);
      EXPECT_NEAR(contact.offset.norm(), c.radius_a, 1e-3f);
      EXPECT_LE(contact.depth, deepest.depth);
      EXPECT_GE(contact.depth, depth - 0.01f);
      EXPECT_GE((contact.offset - deepest.offset).dot(direction), -SdfPairOptions{}.plane_tolerance);
      expect_near(contact.offset_b, c.offset_b, 0.0f);
    }
  }
}

TEST(SdfPairTester, ASpheresContactsDoNotDependOnHowItIsTurned) {
  // Two spheres overlapping by 0.1 (margin 0), and a sphere reaching 0.16 past a turned
  // cuboid's face next to its edge (margin 0.02).
  SdfPair spheres = sphere_pair(1.0f, 0.8f, Vector3f(1.0f, -1.0f, 0.8f).normalized() * 1.7f, 0.0f);
  SdfPair on_cuboid = sphere_pair(1.0f, 0.3f, Vector3f(0.4f, 0.9f, 0.2f), 0.02f);
  on_cuboid.shape_a = shape::Cuboid{Vector3f(0.6f, 0.65f, 0.5f)};
  on_cuboid.orientation_a = rotation(25, {0, 0, 1});
  const Quaternionf turns[] = {rotation(60, {1, 2, 3}), rotation(-75, {0, 1, 1}), rotation(180, {1, 0, 0})};
  for (const SdfPair& unturned : {spheres, on_cuboid}) {
    const ConcaveManifold expected = test_sdf_pair(unturned, nullptr, SdfPairOptions{});
    ASSERT_GE(expected.count, 1u);
    for (const Quaternionf& turn : turns) {
      SCOPED_TRACE(testing::Message() << "turned by " << turn.coeffs().transpose());
      SdfPair turned = unturned;
      turned.orientation_b = turn;
      // A sphere on side A may be turned too: the frame then turns with it.
      if (std::holds_alternative<shape::Sphere>(turned.shape_a)) turned.orientation_a = turn.conjugate();
      const ConcaveManifold actual = test_sdf_pair(turned, nullptr, SdfPairOptions{});
      ASSERT_EQ(actual.count, expected.count);
      for (std::size_t i = 0; i < actual.count; ++i) {
        EXPECT_EQ(actual.contacts[i].offset, expected.contacts[i].offset);
        EXPECT_EQ(actual.contacts[i].normal, expected.contacts[i].normal);
        EXPECT_EQ(actual.contacts[i].depth, expected.contacts[i].depth);
        EXPECT_EQ(actual.contacts[i].feature_id, expected.contacts[i].feature_id);
      }
    }
  }
}

TEST(SdfPairTester, SpheresFartherApartThanTheMarginHaveNoFrame) {
  const SdfPair pair = sphere_pair(1.0f, 1.0f, Vector3f(2.5f, 0, 0), 0.1f);
  EXPECT_FALSE(SdfPairFrame::create(sphere_view(1.0f, 0.1f), sphere_view(1.0f, 0.1f), pair));
  EXPECT_EQ(test_sdf_pair(pair, nullptr, SdfPairOptions{}).count, 0u);
}

TEST(SdfPairTester, FrameQueryBoxAndFirstSeed) {
  const SdfPair pair = sphere_pair(1.0f, 1.0f, Vector3f(1.5f, 0, 0), 0.0f);
  const auto frame = SdfPairFrame::create(sphere_view(1.0f, 0.0f), sphere_view(1.0f, 0.0f), pair);
  ASSERT_TRUE(frame);
  expect_near(frame->query_box.min, Vector3f(0.5f, -1.0f, -1.0f), 0.0f);
  expect_near(frame->query_box.max, Vector3f(1.0f, 1.0f, 1.0f), 0.0f);
  const auto seeds = seed_points(frame->query_box, 3);
  ASSERT_EQ(seeds.size(), 3u);
  expect_near(seeds[0], Vector3f(0.75f, -1.0f / 3.0f, -0.6f), 1e-6f);
  EXPECT_TRUE(seed_points(frame->query_box, 0).empty());
}

TEST(SdfPairTester, RadicalInverse) {
  EXPECT_EQ(radical_inverse(1, 2), 0.5f);
  EXPECT_EQ(radical_inverse(6, 2), 0.375f);  // 110₂ → 0.011₂
  EXPECT_FLOAT_EQ(radical_inverse(5, 3), 7.0f / 9.0f);  // 12₃ → 0.21₃
  EXPECT_EQ(radical_inverse(0, 5), 0.0f);
}

TEST(SdfPairTester, BRotatedBoundsAreCarriedIntoAsFrame) {
  const Aabb3 box{Vector3f(-1, -2, -3), Vector3f(1, 2, 3)};
  const Aabb3 moved = transform_b_bound_to_a(box, rotation(90, {0, 0, 1}), Vector3f(10, 0, 0));
  expect_near(moved.min, Vector3f(8, -1, -3), 1e-5f);
  expect_near(moved.max, Vector3f(12, 1, 3), 1e-5f);
}

TEST(SdfPairTester, ClampFaultsOnAnInvertedOrNaNBox) {
  const Aabb3 box{Vector3f(0, 0, 0), Vector3f(1, 1, 1)};
  expect_near(clamp_point_to_aabb(Vector3f(-1, 0.5f, 2), box), Vector3f(0, 0.5f, 1), 0.0f);
  for (const Aabb3& bad : {Aabb3{Vector3f(0, 2, 0), Vector3f(1, 1, 1)}, Aabb3{Vector3f(0, kNaN, 0), Vector3f(1, 1, 1)}}) {
    try {
      clamp_point_to_aabb(Vector3f::Zero(), bad);
      ADD_FAILURE() << "no fault";
    } catch (const tarven_utils::Fault& fault) {
      EXPECT_STREQ(fault.what(), "clamp box is inverted or not a number");
    }
  }
}

TEST(SdfPairTester, ViewsOfPrimitivesAndTheirRefusals) {
  struct Case {
    SdfPairShape side;
    std::optional<Vector3f> inner_half;  // none: no view
  };
  const float m = 0.1f;
  const Case cases[] = {
      {shape::Sphere{0.5f}, Vector3f(0.5f, 0.5f, 0.5f)},
      {shape::Cuboid{Vector3f(0.1f, 0.2f, 0.3f)}, Vector3f(0.1f, 0.2f, 0.3f)},
      {shape::Capsule{0.4f, 0.2f}, Vector3f(0.2f, 0.6f, 0.2f)},
      {shape::Capsule{0.0f, 0.2f}, Vector3f(0.2f, 0.2f, 0.2f)},
      {shape::Cylinder{0.4f, 0.2f}, Vector3f(0.2f, 0.4f, 0.2f)},
      {shape::Sphere{0.0f}, std::nullopt},
      {shape::Sphere{kNaN}, std::nullopt},
      {shape::Sphere{kInf}, std::nullopt},
      {shape::Sphere{3e38f}, Vector3f::Constant(3e38f)},
      {shape::Cuboid{Vector3f(0.1f, -0.2f, 0.3f)}, std::nullopt},
      {shape::Capsule{-0.1f, 0.2f}, std::nullopt},
      {shape::Cylinder{0.0f, 0.2f}, std::nullopt},
      {shape::Sdf{0}, std::nullopt},  // no container
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "side " << c.side.index());
    const auto view = sdf_pair_field_view(c.side, nullptr, m);
    ASSERT_EQ(view.has_value(), c.inner_half.has_value());
    if (!view) continue;
    expect_near(view->inner.max, *c.inner_half, 0.0f);
    expect_near(view->inner.min, -*c.inner_half, 0.0f);
    expect_near(view->outer.max, c.inner_half->array() + m, 0.0f);
  }
  // An outer box that overflows gives no view.
  EXPECT_FALSE(sdf_pair_field_view(shape::Sphere{3e38f}, nullptr, 1e38f));
}

TEST(SdfPairTester, SeedCountAndIterationCount) {
  const SdfPair pair = sphere_pair(1.0f, 0.8f, Vector3f(1.7f, 0, 0), 0.0f);
  SdfPairOptions no_seeds;
  no_seeds.initial_points = 0;
  EXPECT_EQ(test_sdf_pair(pair, nullptr, no_seeds).count, 0u);

  SdfPairOptions no_steps;
  no_steps.iterations = 0;
  const SdfFieldView a = sphere_view(1.0f, 0.0f);
  const SdfFieldView b = sphere_view(0.8f, 0.0f);
  const auto frame = SdfPairFrame::create(a, b, pair);
  ASSERT_TRUE(frame);
  const Vector3f seed = seed_points(frame->query_box, 1)[0];
  const auto unchanged = optimize_sdf_query_point(a, b, *frame, seed, no_steps);
  ASSERT_TRUE(unchanged);
  EXPECT_EQ(unchanged->point, seed);
  const auto moved = optimize_sdf_query_point(a, b, *frame, seed, SdfPairOptions{});
  ASSERT_TRUE(moved);
  EXPECT_LT(objective(*moved), objective(*unchanged));

  // No step can decrease f by the demanded amount: the descent ends where it started.
  SdfPairOptions demanding;
  demanding.sufficient_decrease = 1e6f;
  const auto kept = optimize_sdf_query_point(a, b, *frame, seed, demanding);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->point, seed);
  // A first step already below the smallest step is refused.
  SdfPairOptions tiny_steps;
  tiny_steps.initial_step = 1e-6f;
  EXPECT_FALSE(optimize_sdf_query_point(a, b, *frame, seed, tiny_steps));
}

TEST(SdfPairTester, ObjectiveAndGradient) {
  SdfSample s;
  s.distance_a = 0.3f;
  s.distance_b = -0.1f;
  s.gradient_a = Vector3f(1, 0, 0);
  s.gradient_b = Vector3f(0, 1, 0);
  EXPECT_FLOAT_EQ(objective(s), 0.5f);  // 0.3 − 0.1 + 0.3
  expect_near(objective_gradient(s), Vector3f(2, 1, 0), 0.0f);
  s.distance_a = -0.2f;  // both inside: f = d_A + d_B − max
  EXPECT_FLOAT_EQ(objective(s), -0.2f);
  expect_near(objective_gradient(s), Vector3f(1, 0, 0), 0.0f);
  s.distance_b = -0.2f;  // equal: the mean gradient, sign −1
  expect_near(max_distance_gradient(s), Vector3f(0.5f, 0.5f, 0), 0.0f);
  expect_near(objective_gradient(s), Vector3f(0.5f, 0.5f, 0), 0.0f);
}

/// A frame around two spheres apart along x, for hand-made samples.
struct CandidateRig {
  SdfFieldView a = sphere_view(1.0f, 0.1f);
  SdfFieldView b = sphere_view(1.0f, 0.1f);
  SdfPairFrame frame = *SdfPairFrame::create(a, b, sphere_pair(1.0f, 1.0f, Vector3f(2.0f, 0, 0), 0.1f));
};

TEST(SdfPairTester, CandidateNeedsTheFartherSurfaceWithinTheMargin) {
  const CandidateRig rig;
  // On the centre line at x = 0.98: d_A = −0.02, d_B = 0.02 > margin 0.01. The Newton
  // step moves to B's surface (max ≈ 0) when it may; without it (the step lands
  // outside the query box here: it is clamped back) the sample is rejected.
  const SdfSample sample = *rig.frame.sample(rig.a, rig.b, Vector3f(0.98f, 0, 0));
  ASSERT_NEAR(sample.distance_b, 0.02f, 1e-6f);
  const auto corrected = filtered_sdf_candidate(rig.a, rig.b, rig.frame, sample, SdfPairOptions{}, 0.01f);
  ASSERT_TRUE(corrected);
  EXPECT_NEAR(corrected->separation, 0.0f, 1e-5f);
  expect_near(corrected->normal, Vector3f::UnitX(), 1e-6f);

  // A frame whose query box stops short of B's surface keeps the sample at 0.98.
  SdfPairFrame narrow = rig.frame;
  narrow.query_box.max.x() = 0.98f;
  EXPECT_FALSE(filtered_sdf_candidate(rig.a, rig.b, narrow, sample, SdfPairOptions{}, 0.01f));
  EXPECT_TRUE(filtered_sdf_candidate(rig.a, rig.b, narrow, sample, SdfPairOptions{}, 0.02f));
  EXPECT_FALSE(filtered_sdf_candidate(rig.a, rig.b, narrow, sample, SdfPairOptions{}, kNaN));
}

TEST(SdfPairTester, NoCandidateWithoutANormal) {
  const CandidateRig rig;
  SdfSample s;
  s.point = Vector3f(1, 0, 0);
  s.gradient_a = Vector3f(0, 0, 1);
  s.gradient_b = Vector3f(0, 0, 1);  // equal gradients, coincident surface points
  SdfPairFrame centred = rig.frame;
  centred.offset_b_local = Vector3f::Zero();  // coincident centres
  EXPECT_FALSE(filtered_sdf_candidate(rig.a, rig.b, centred, s, SdfPairOptions{}, 0.1f));
  // The offset of B is the last resort.
  const auto along_offset = filtered_sdf_candidate(rig.a, rig.b, rig.frame, s, SdfPairOptions{}, 0.1f);
  ASSERT_TRUE(along_offset);
  expect_near(along_offset->normal, Vector3f::UnitX(), 0.0f);
  // A vanishing gradient gives no candidate.
  s.gradient_b = Vector3f::Zero();
  EXPECT_FALSE(filtered_sdf_candidate(rig.a, rig.b, rig.frame, s, SdfPairOptions{}, 0.1f));
}

SdfContact contact_at(const Vector3f& point, const Vector3f& normal, float separation) {
  return SdfContact{point, point - separation * normal, normal.normalized(), separation};
}

TEST(SdfPairTester, NearDuplicatesMergeKeepingTheDeeper) {
  const SdfPairOptions options;
  const Vector3f n(0, 0, 1);
  const Vector3f n1 = rotation(1, {1, 0, 0}) * n;
  const Vector3f n10 = rotation(10, {1, 0, 0}) * n;

  // Points 0.0005 apart on both surfaces (A's along x, B's along y).
  SdfContactSetBuilder merged;
  merged.push({Vector3f(0, 0, 0), Vector3f(0, 0, -0.01f), n, 0.01f}, options);
  merged.push({Vector3f(0.0005f, 0, 0), Vector3f(0, 0.0005f, -0.0102f), n1, 0.0102f}, options);
  ASSERT_EQ(merged.contacts.size(), 1u);
  EXPECT_EQ(merged.contacts[0].separation, 0.0102f);
  EXPECT_EQ(merged.contacts[0].point_a, Vector3f(0.0005f, 0, 0));
  merged.push({Vector3f(0, 0, 0), Vector3f(0, 0, -0.0098f), n1, 0.0098f}, options);  // shallower: dropped
  ASSERT_EQ(merged.contacts.size(), 1u);
  EXPECT_EQ(merged.contacts[0].separation, 0.0102f);
  merged.push({Vector3f(0.003f, 0, 0), Vector3f(0.003f, 0, -0.02f), n, 0.02f}, options);  // too far: appended
  EXPECT_EQ(merged.contacts.size(), 2u);

  SdfContactSetBuilder kept;
  kept.push(contact_at(Vector3f(0, 0, 0), n, 0.01f), options);
  kept.push(contact_at(Vector3f(0, 0, 0), n10, 0.02f), options);
  EXPECT_EQ(kept.contacts.size(), 2u);
}

TEST(SdfPairTester, ReductionTakesTheDeepestThenTheFarthest) {
  const SdfPairOptions options;
  const Vector3f n(0, 0, 1);
  SdfContactSetBuilder set;
  // Six contacts on the plane z = 0; the deepest at the centre.
  const Vector3f points[] = {{0.1f, 0, 0}, {1, 1, 0}, {-1, 1, 0}, {0, 0, 0}, {1, -1, 0}, {-0.9f, -0.9f, 0}};
  const float separations[] = {0.01f, 0.01f, 0.01f, 0.05f, 0.02f, 0.01f};
  for (int i = 0; i < 6; ++i) set.push(contact_at(points[i], n, separations[i]), options);
  SdfPair pair = sphere_pair(1, 1, Vector3f(0, 0, 1), 0.0f);
  const ConcaveManifold manifold = set.into_manifold(pair, options);
  EXPECT_TRUE(set.contacts.empty());
  ASSERT_EQ(manifold.count, 4u);
  // Sorted: (0,0) 0.05, (1,−1) 0.02, then the 0.01 ones in push order. After the
  // centre, (1,−1), (1,1) and (−1,1) are all √2 away: the earliest, (1,−1), wins. Then
  // (1,1) and (−1,1) both have 2 as smallest squared distance, (−0.9,−0.9) 1.62:
  // (1,1) wins, and last (−1,1) (still 2) beats (−0.9,−0.9).
  expect_near(manifold.contacts[0].offset, Vector3f(0, 0, 0), 1e-6f);
  expect_near(manifold.contacts[1].offset, Vector3f(1, -1, 0), 1e-6f);
  expect_near(manifold.contacts[2].offset, Vector3f(1, 1, 0), 1e-6f);
  expect_near(manifold.contacts[3].offset, Vector3f(-1, 1, 0), 1e-6f);
  for (std::size_t i = 0; i < 4; ++i) {
    expect_near(manifold.contacts[i].normal, -n, 1e-6f);
    EXPECT_EQ(manifold.contacts[i].feature_id, i);
  }
  EXPECT_EQ(manifold.contacts[0].depth, 0.05f);
}

TEST(SdfPairTester, PlaneFilterAndMaxContacts) {
  const Vector3f n(0, 0, 1);
  const SdfPair pair = sphere_pair(1, 1, Vector3f(0, 0, 1), 0.0f);
  struct Case {
    float behind;
    std::uint64_t max_contacts;
    std::uint64_t expected;
  };
  for (const Case& c : {Case{0.01f, 4, 1}, Case{0.004f, 4, 2}, Case{0.004f, 1, 1}, Case{0.004f, 0, 0}}) {
    SdfPairOptions options;
    options.max_contacts = c.max_contacts;
    SdfContactSetBuilder set;
    set.push(contact_at(Vector3f(0, 0, 0), n, 0.05f), options);
    set.push(contact_at(Vector3f(0.5f, 0, -c.behind), n, 0.01f), options);
    EXPECT_EQ(set.into_manifold(pair, options).count, c.expected) << c.behind << " " << c.max_contacts;
  }
}

TEST(SdfPairTester, FlippedPairsAreReportedInTheCallersOrder) {
  // A sphere of radius 1 (the pair's A after the flip) at the origin, B 1.9 along x.
  SdfPair pair = sphere_pair(1.0f, 1.0f, Vector3f(1.9f, 0, 0), 0.0f);
  pair.flipped = true;
  const ConcaveManifold manifold = test_sdf_pair(pair, nullptr, SdfPairOptions{});
  ASSERT_GE(manifold.count, 1u);
  const auto& c = manifold.contacts[0];
  // In the caller's order the first shape sits at +1.9: offset of B −1.9, the point on
  // its surface at (−1, 0, 0) from its centre, the normal from B toward A along +x.
  expect_near(c.offset_b, Vector3f(-1.9f, 0, 0), 0.0f);
  expect_near(c.normal, Vector3f::UnitX(), 2e-3f);
  expect_near(c.offset, Vector3f(-1.0f, 0, 0), 2e-3f);
  EXPECT_NEAR(c.depth, 0.1f, 1e-3f);
}

/// A sphere of radius `radius` sampled on a uniform grid of leaves over ±bound.
sdf::SdfShape sampled_sphere(float radius, float bound, std::uint8_t depth) {
  const Aabb3 bounds{Vector3f::Constant(-bound), Vector3f::Constant(bound)};
  std::vector<sdf::SdfLeaf> leaves;
  for (std::uint64_t code = 0; code < (std::uint64_t{1} << (3 * depth)); ++code) {
    const auto box = morton_octree::octree::leaf_bound(bounds, depth, morton_octree::key::MortonKey{code, depth});
    sdf::SdfLeaf leaf{{}, code, depth};
    for (int k = 0; k < 8; ++k) {
      const Vector3f corner((k & 4) ? box->max.x() : box->min.x(), (k & 2) ? box->max.y() : box->min.y(),
                            (k & 1) ? box->max.z() : box->min.z());
      leaf.corners[static_cast<std::size_t>(k)] = corner.norm() - radius;
    }
    leaves.push_back(leaf);
  }
  return sdf::SdfShape(*sdf::SdfOctreeField::from_leaves(bounds, depth, std::move(leaves)));
}

TEST(SdfPairTester, BatchesPutTheSdfShapeOnSideAAndReportInTheCallersOrder) {
  phys_collision::shapes::container::ShapeContainer container;
  const auto id = container.set_mut<sdf::SdfShape>().insert(sampled_sphere(0.5f, 0.6f, 4));
  const shape::Shape field = shape::Sdf{id};
  const shape::Shape box = shape::Cuboid{Vector3f(0.3f, 0.3f, 0.3f)};
  const shape::Shape ball = shape::Sphere{0.25f};

  phys_collision::collision_tasks::batches::Batches batches;
  narrow_phase_fixtures::RecordingCallback callback;
  // Cuboid first: pushed as (cuboid, SDF) and tested flipped. Its bottom face rests
  // 0.02 deep in the top of the sampled sphere.
  narrow_phase_fixtures::push(batches, 7, box, {Vector3f(0, 0, 0.78f)}, field, {}, 0.01f, &container);
  // SDF first, a sphere 0.03 deep along −y; a third pair is out of reach.
  narrow_phase_fixtures::push(batches, 8, field, {}, ball, {Vector3f(0, -0.72f, 0)}, 0.01f, &container);
  narrow_phase_fixtures::push(batches, 9, field, {}, ball, {Vector3f(0, 2.0f, 0)}, 0.01f, &container);
  batches.execute(&container, callback);

  ASSERT_EQ(callback.pair_ids(), (std::vector<std::uint64_t>{7, 8}));
  // Grid sampling of the sphere is exact along the axes only to the cell size.
  const float tolerance = 0.01f;
  for (const auto& report : callback.reports) {
    const ConcaveManifold& m = report.concave();
    ASSERT_GE(m.count, 1u);
    const bool cuboid_first = report.pair_id == 7;
    const Vector3f normal = cuboid_first ? Vector3f::UnitZ() : Vector3f::UnitY();  // from B toward A
    const float depth = cuboid_first ? 0.02f : 0.03f;
    // The deepest contact on the axis; the rest spread over the overlap patch, where
    // the sphere's normal turns by up to the patch radius over its radius.
    expect_near(m.contacts[0].normal, normal, 0.06f);
    EXPECT_NEAR(m.contacts[0].depth, depth, tolerance);
    for (std::size_t i = 1; i < m.count; ++i) {
      EXPECT_GE(m.contacts[i].normal.dot(normal), 0.95f);
      EXPECT_LE(m.contacts[i].depth, m.contacts[0].depth);
      EXPECT_GT(m.contacts[i].depth, -0.01f);
    }
    // The deepest point: on the cuboid's bottom face, or on the sampled sphere's surface.
    const Vector3f on_a = cuboid_first ? Vector3f(0, 0, -0.3f) : Vector3f(0, -0.5f, 0);
    EXPECT_NEAR(m.contacts[0].offset.dot(-normal), on_a.dot(-normal), tolerance);
  }
}

TEST(SdfPairTester, OctreeViewsAndSeedsOutsideTheirDomain) {
  phys_collision::shapes::container::ShapeContainer container;
  const auto id = container.set_mut<sdf::SdfShape>().insert(sampled_sphere(0.5f, 0.6f, 4));
  const auto view = sdf_pair_field_view(shape::Sdf{id}, &container, 0.1f);
  ASSERT_TRUE(view);
  expect_near(view->outer.max, Vector3f::Constant(0.6f), 0.0f);  // the field's bounds
  // The solid box: the cells of 0.075 with a corner inside the sphere of radius 0.5,
  // up to [0.45, 0.525] on each axis.
  expect_near(view->inner.min, Vector3f::Constant(-0.525f), 1e-6f);
  expect_near(view->inner.max, Vector3f::Constant(0.525f), 1e-6f);
  // Another slot, another generation: no view.
  EXPECT_FALSE(sdf_pair_field_view(shape::Sdf{id + 1}, &container, 0.1f));
  EXPECT_FALSE(sdf_pair_field_view(shape::Sdf{id + (std::uint64_t{1} << 32)}, &container, 0.1f));

  // A seed beyond the field's bounds fails its first sample; one inside is kept
  // (without descent steps, as it is).
  const SdfFieldView ball = sphere_view(0.2f, 0.1f);
  const auto frame = SdfPairFrame::create(*view, ball, sphere_pair(0.5f, 0.2f, Vector3f(0.65f, 0, 0), 0.1f));
  ASSERT_TRUE(frame);
  SdfPairOptions no_steps;
  no_steps.iterations = 0;
  EXPECT_FALSE(optimize_sdf_query_point(*view, ball, *frame, Vector3f(0.7f, 0, 0), no_steps));
  EXPECT_TRUE(optimize_sdf_query_point(*view, ball, *frame, Vector3f(0.5f, 0, 0), no_steps));
}

TEST(SdfPairTester, AnSdfBatchNeedsTheShapeContainer) {
  phys_collision::collision_tasks::batches::Batches batches;
  narrow_phase_fixtures::RecordingCallback callback;
  batches.execute(nullptr, callback);  // no SDF pair: nothing to fault about
  const shape::Shape field = shape::Sdf{0};
  const shape::Shape ball = shape::Sphere{0.25f};
  narrow_phase_fixtures::push(batches, 1, field, {}, ball, {}, 0.01f);
  try {
    batches.execute(nullptr, callback);
    ADD_FAILURE() << "no fault";
  } catch (const tarven_utils::Fault& fault) {
    EXPECT_STREQ(fault.what(), "ShapeContainer is required for SDF pair collision");
  }
  // With a container but no SDF set the pair has no view and goes unreported.
  phys_collision::shapes::container::ShapeContainer empty;
  batches.execute(&empty, callback);
  EXPECT_TRUE(callback.reports.empty());
}

}  // namespace
