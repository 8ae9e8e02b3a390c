// Pairs whose depth search the task screens first: in one batch, the pairs the first query
// (for hulls its depth bound) parts beside pairs that touch, each pair gets bit for bit the
// contacts its kind's test gives it alone, unscreened, and a hull pair keeps the answers that
// test leaves.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include <Eigen/Core>
#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include "hull_fixtures.hpp"
#include "narrow_phase_fixtures.hpp"
#include "pair_test_runner.hpp"
#include "phys_collision/collision_tasks/batches.hpp"
#include "phys_collision/collision_tasks/convex_hull_convex_hull_tester.hpp"
#include "phys_collision/collision_tasks/cylinder_cylinder_tester.hpp"
#include "phys_collision/collision_tasks/ellipsoid_tester.hpp"
#include "phys_collision/collision_tasks/hull_pair_answers.hpp"
#include "phys_collision/collision_tasks/pairs.hpp"
#include "polygon_hulls.hpp"

namespace {

using namespace phys_collision::shapes::shape;
using narrow_phase_fixtures::Pose;
using narrow_phase_fixtures::RecordingCallback;
using narrow_phase_fixtures::Report;
using phys_collision::collision_tasks::HullPairAnswers;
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
/// no screen: the same contacts bit for bit, and no report where the test finds none. Given
/// `answers` (a pair of hulls' kept answers, one a pair), the batch's pairs keep them and
/// each pair alone a copy of them; both end the same.
template <BatchKind K, class Record>
void expect_each_pair_as_tested_alone(const std::vector<Pair>& pairs, std::size_t slots,
                                      const phys_collision::shapes::container::ShapeContainer* container = nullptr,
                                      std::vector<HullPairAnswers>* answers = nullptr) {
  std::vector<HullPairAnswers> alone_answers = answers == nullptr ? std::vector<HullPairAnswers>() : *answers;
  phys_collision::collision_tasks::batches::Batches batches;
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    const Pair& p = pairs[k];
    const Eigen::Vector3f offset_b = p.pose_b.position - p.pose_a.position;
    batches.push(k,
                 {p.a, p.b, offset_b, p.pose_a.orientation, p.pose_b.orientation,
                  answers == nullptr ? nullptr : &(*answers)[k]},
                 container, 0.01f);
  }
  RecordingCallback callback;
  batches.execute(container, callback);
  std::map<std::uint64_t, ConvexContactManifold> reported;
  for (const Report& report : callback.reports) reported.emplace(report.pair_id, report.convex());
  // Pairs on both sides of the screen, in packets of every mix.
  EXPECT_GT(reported.size(), 10u);
  EXPECT_LT(reported.size(), pairs.size() - 10);

  const auto& items = batches.shape_batches.batch<K>();
  ASSERT_EQ(items.size(), pairs.size());
  for (std::size_t k = 0; k < items.size(); ++k) {
    SCOPED_TRACE(k);
    auto item = items[k];
    if constexpr (requires { item.kept.hull_answers; }) {
      if (answers != nullptr) item.kept.hull_answers = &alone_answers[k];
    }
    const ConvexContactManifold alone = pair_test_runner::run_one<Record>(item, slots, container);
    if (answers != nullptr) {
      EXPECT_EQ((*answers)[k].a, alone_answers[k].a);
      EXPECT_EQ((*answers)[k].b, alone_answers[k].b);
    }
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

/// `pairs` with every B moved by `shift` and turned by `turn` about its own centre.
std::vector<Pair> moved(std::vector<Pair> pairs, const Eigen::Vector3f& shift, float turn) {
  for (Pair& p : pairs) {
    p.pose_b.position += shift;
    p.pose_b.orientation = (p.pose_b.orientation * Eigen::AngleAxisf(turn, Eigen::Vector3f::UnitY())).normalized();
  }
  return pairs;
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

TEST(ScreenedPairs, EachHullPairInABatchGetsTheContactsAndKeptAnswersOfItsTestAlone) {
  // A tessellated ball (climbed, not scanned) against a 64-sided prism, over two steps that
  // move every B a little: the second step's climbs start from the first's kept answers.
  std::mt19937 random(11);
  polygon_hulls::Hulls hulls;
  std::vector<Eigen::Vector3f> ball = phys_collision::test::random_sphere_points(random, 300);
  for (Eigen::Vector3f& p : ball) p *= 0.2f;
  const ConvexHull sphere{hulls.container.set_mut<phys_collision::shapes::convex_hull::ConvexHull>().insert(
      polygon_hulls::from_points(ball))};
  const ConvexHull prism{hulls.add(polygon_hulls::prism(64, 0.25f, 0.1f))};
  const std::vector<Pair> first = pairs_around(sphere, prism, 0.45f, 401);
  std::vector<HullPairAnswers> answers(first.size());
  for (const auto& [step, pairs] : {std::pair{0, first}, std::pair{1, moved(first, {0.01f, -0.02f, 0.0f}, 0.05f)}}) {
    SCOPED_TRACE(step);
    expect_each_pair_as_tested_alone<BatchKind::ConvexHullConvexHull, phys_collision::collision_tasks::pairs::HullPairWide>(
        pairs, 4, &hulls.container, &answers);
  }
  // The depth bound parted some pairs before any climb, and the others climbed.
  const auto untouched = std::count_if(answers.begin(), answers.end(), [](const HullPairAnswers& kept) {
    return kept.a == HullPairAnswers::NONE && kept.b == HullPairAnswers::NONE;
  });
  EXPECT_GT(untouched, 10);
  EXPECT_LT(untouched, static_cast<std::ptrdiff_t>(answers.size()) - 10);
}

TEST(ScreenedPairs, ReportsComeInTheOrderThePairsWerePushed) {
  const std::vector<Pair> pairs =
      pairs_around(Capsule{0.3f, 0.1f}, Ellipsoid{Eigen::Vector3f(0.2f, 0.15f, 0.1f)}, 0.55f, 61);
  const std::vector<Report> reports = detect(pairs);
  ASSERT_FALSE(reports.empty());
  for (std::size_t k = 1; k < reports.size(); ++k) EXPECT_LT(reports[k - 1].pair_id, reports[k].pair_id);
}

}  // namespace
