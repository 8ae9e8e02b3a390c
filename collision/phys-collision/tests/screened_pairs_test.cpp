// Pairs whose depth search the task screens first: in one batch, the pairs the first query
// parts beside pairs that touch, each pair gets bit for bit the contacts its kind's test gives
// it alone, unscreened.

#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include <Eigen/Core>
#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include "narrow_phase_fixtures.hpp"
#include "pair_test_runner.hpp"
#include "phys_collision/collision_tasks/batches.hpp"
#include "phys_collision/collision_tasks/cylinder_cylinder_tester.hpp"
#include "phys_collision/collision_tasks/ellipsoid_tester.hpp"
#include "phys_collision/collision_tasks/pairs.hpp"

namespace {

using namespace phys_collision::shapes::shape;
using narrow_phase_fixtures::Pose;
using narrow_phase_fixtures::RecordingCallback;
using narrow_phase_fixtures::Report;
using phys_collision::collision_tasks::batches::BatchKind;
using phys_collision::collision_tasks::pairs::EllipsoidWide;
using phys_collision::convex_contact_manifold::ConvexContactManifold;
using phys_collision::shapes::CapsuleWide;

struct Pair {
  Shape a;
  Pose pose_a;
  Shape b;
  Pose pose_b;
};

std::vector<Report> detect(const std::vector<Pair>& pairs) {
  phys_collision::collision_tasks::batches::Batches batches;
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    const Pair& p = pairs[k];
    narrow_phase_fixtures::push(batches, k, p.a, p.pose_a, p.b, p.pose_b, 0.01f);
  }
  RecordingCallback callback;
  batches.execute(nullptr, callback);
  return callback.reports;
}

/// Pairs of `a` and `b` at random orientations, B's centre at 0.2–1.4 times `reach` from
/// A's: some overlap, some lie within the margin, most are parted along the line of centres.
std::vector<Pair> pairs_around(const Shape& a, const Shape& b, float reach, std::size_t count) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::uniform_real_distribution<float> distance(0.2f * reach, 1.4f * reach);
  const auto orientation = [&] {
    return Eigen::Quaternionf(unit(random), unit(random), unit(random), unit(random)).normalized();
  };
  std::vector<Pair> pairs;
  for (std::size_t k = 0; k < count; ++k) {
    const Eigen::Vector3f direction = Eigen::Vector3f(unit(random), unit(random), unit(random)).normalized();
    pairs.push_back({a, {Eigen::Vector3f(0.5f, -1.0f, 2.0f), orientation()}, b,
                     {Eigen::Vector3f(0.5f, -1.0f, 2.0f) + direction * distance(random), orientation()}});
  }
  return pairs;
}

/// Pushes `pairs` (in their batch's order of shapes, so none is flipped) into one batch, runs
/// it, and compares each pair's report with the pair kind's test run on that pair alone, with
/// no screen: the same contacts bit for bit, and no report where the test finds none.
template <BatchKind K, class Record>
void expect_each_pair_as_tested_alone(const std::vector<Pair>& pairs, std::size_t slots) {
  phys_collision::collision_tasks::batches::Batches batches;
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    const Pair& p = pairs[k];
    narrow_phase_fixtures::push(batches, k, p.a, p.pose_a, p.b, p.pose_b, 0.01f);
  }
  RecordingCallback callback;
  batches.execute(nullptr, callback);
  std::map<std::uint64_t, ConvexContactManifold> reported;
  for (const Report& report : callback.reports) reported.emplace(report.pair_id, report.convex());
  // Pairs on both sides of the screen, in packets of every mix.
  EXPECT_GT(reported.size(), 10u);
  EXPECT_LT(reported.size(), pairs.size() - 10);

  const auto& items = batches.shape_batches.batch<K>();
  ASSERT_EQ(items.size(), pairs.size());
  for (std::size_t k = 0; k < items.size(); ++k) {
    SCOPED_TRACE(k);
    const ConvexContactManifold alone = pair_test_runner::run_one<Record>(items[k], slots);
    const auto found = reported.find(k);
    ASSERT_EQ(found != reported.end(), alone.count > 0);
    if (alone.count == 0) continue;
    const ConvexContactManifold& batched = found->second;
    ASSERT_EQ(batched.count, alone.count);
    EXPECT_TRUE(pair_test_runner::same_bits(batched.normal, alone.normal));
    EXPECT_TRUE(pair_test_runner::same_bits(batched.offset_b, alone.offset_b));
    for (std::size_t c = 0; c < alone.count; ++c) {
      EXPECT_TRUE(pair_test_runner::same_bits(batched.contacts[c].offset, alone.contacts[c].offset));
      EXPECT_TRUE(pair_test_runner::same_bits(batched.contacts[c].depth, alone.contacts[c].depth));
      EXPECT_EQ(batched.contacts[c].feature_id, alone.contacts[c].feature_id);
    }
  }
}

TEST(ScreenedPairs, EachPairInABatchGetsTheContactsOfItsTestAlone) {
  using namespace phys_collision::collision_tasks::pairs;
  using phys_collision::shapes::CylinderWide;
  {
    SCOPED_TRACE("ellipsoid-capsule");
    expect_each_pair_as_tested_alone<BatchKind::EllipsoidCapsule, StandardPairWide<EllipsoidWide, CapsuleWide>>(
        pairs_around(Ellipsoid{Eigen::Vector3f(0.2f, 0.15f, 0.1f)}, Capsule{0.3f, 0.1f}, 0.55f, 401), 1);
  }
  {
    SCOPED_TRACE("ellipsoid-ellipsoid");
    expect_each_pair_as_tested_alone<BatchKind::EllipsoidEllipsoid, FliplessPairWide<EllipsoidWide>>(
        pairs_around(Ellipsoid{Eigen::Vector3f(0.3f, 0.1f, 0.2f)}, Ellipsoid{Eigen::Vector3f(0.1f, 0.25f, 0.15f)},
                     0.5f, 401),
        1);
  }
  {
    SCOPED_TRACE("cylinder-cylinder");
    expect_each_pair_as_tested_alone<BatchKind::CylinderCylinder, FliplessPairWide<CylinderWide>>(
        pairs_around(Cylinder{0.2f, 0.1f}, Cylinder{0.15f, 0.2f}, 0.5f, 401), 4);
  }
}

TEST(ScreenedPairs, ReportsComeInTheOrderThePairsWerePushed) {
  const std::vector<Pair> pairs =
      pairs_around(Capsule{0.3f, 0.1f}, Ellipsoid{Eigen::Vector3f(0.2f, 0.15f, 0.1f)}, 0.55f, 61);
  const std::vector<Report> reports = detect(pairs);
  ASSERT_FALSE(reports.empty());
  for (std::size_t k = 1; k < reports.size(); ++k) EXPECT_LT(reports[k - 1].pair_id, reports[k].pair_id);
}

}  // namespace
