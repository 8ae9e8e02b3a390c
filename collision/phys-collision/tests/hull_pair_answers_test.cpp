// A hull pair's search answers kept from one call to the next start its climbs and change
// nothing the tester finds: over a slow approach, contact and slide of tessellated hulls,
// four lanes each keeping its own answers (one lane none), every manifold equals the one
// found with none kept, bit for bit; the kept answers are the last call's, and a pair its
// depth bound parts at the first query keeps what it had.

#include <array>
#include <cstddef>
#include <random>
#include <span>
#include <vector>

#include <Eigen/Core>
#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include "hull_fixtures.hpp"
#include "pair_test_runner.hpp"
#include "phys_collision/collision_tasks/convex_hull_convex_hull_tester.hpp"
#include "phys_collision/collision_tasks/hull_pair_answers.hpp"
#include "phys_collision/collision_tasks/pairs.hpp"
#include "polygon_hulls.hpp"

namespace phys_collision::collision_tasks {
namespace {

using batches::PairItem;
using Eigen::Vector3f;
using shapes::shape::ConvexHull;
using Item = PairItem<ConvexHull, ConvexHull>;

/// Lane `lane` of two calls' manifolds holds the same contacts, bit for bit.
void expect_same_lane(const convex_contact_manifold::Convex4ContactManifoldWide& kept,
                      const convex_contact_manifold::Convex4ContactManifoldWide& cold, const Item& item,
                      std::size_t lane) {
  const auto a = pair_test_runner::lane(kept, item, lane, 4);
  const auto b = pair_test_runner::lane(cold, item, lane, 4);
  ASSERT_EQ(a.count, b.count) << "lane " << lane;
  if (a.count > 0) {
    EXPECT_TRUE(pair_test_runner::same_bits(a.normal, b.normal)) << "lane " << lane;
  }
  for (std::size_t k = 0; k < a.count; ++k) {
    EXPECT_TRUE(pair_test_runner::same_bits(a.contacts[k].offset, b.contacts[k].offset)) << lane << " " << k;
    EXPECT_TRUE(pair_test_runner::same_bits(a.contacts[k].depth, b.contacts[k].depth)) << lane << " " << k;
    EXPECT_EQ(a.contacts[k].feature_id, b.contacts[k].feature_id) << lane << " " << k;
  }
}

/// The items of one step: lane k's B above A, falling into it and sliding across it
/// by `t` (0 far apart, 1 sunk some centimetres), each lane turned differently.
std::array<Item, 4> items_at(float t, const std::array<ConvexHull, 4>& a, const std::array<ConvexHull, 4>& b) {
  std::array<Item, 4> items;
  for (std::size_t k = 0; k < 4; ++k) {
    const float turn = 0.3f * static_cast<float>(k) + 0.2f * t;
    items[k].shape_a = a[k];
    items[k].shape_b = b[k];
    items[k].orientation_a = Eigen::Quaternionf(Eigen::AngleAxisf(0.1f * static_cast<float>(k), Vector3f::UnitX()));
    items[k].orientation_b = Eigen::Quaternionf(Eigen::AngleAxisf(turn, Vector3f(1, 2, 3).normalized()));
    items[k].offset_b = Vector3f(0.15f * t, 0.6f - 0.45f * t - 0.02f * static_cast<float>(k), 0.05f * t);
    items[k].margin = 0.01f;
  }
  return items;
}

TEST(HullPairAnswers, KeptAnswersChangeNoContactOverASlowFall) {
  std::mt19937 random(7);
  polygon_hulls::Hulls hulls;
  const auto add = [&](shapes::convex_hull::ConvexHull hull) {
    return ConvexHull{hulls.container.set_mut<shapes::convex_hull::ConvexHull>().insert(std::move(hull))};
  };
  std::vector<Vector3f> ball = test::random_sphere_points(random, 500);
  for (Vector3f& p : ball) p *= 0.2f;
  const ConvexHull sphere = add(polygon_hulls::from_points(ball));
  const ConvexHull prism{hulls.add(polygon_hulls::prism(64, 0.25f, 0.1f))};
  const ConvexHull box{hulls.add(polygon_hulls::box({0.2f, 0.1f, 0.15f}))};
  const std::array<ConvexHull, 4> a{sphere, prism, sphere, box};
  const std::array<ConvexHull, 4> b{prism, sphere, sphere, sphere};

  // Lane 2 keeps none.
  std::array<HullPairAnswers, 4> answers;
  std::size_t touching_steps = 0;
  for (int step = 0; step <= 200; ++step) {
    SCOPED_TRACE(step);
    const std::array<Item, 4> cold = items_at(static_cast<float>(step) / 200.0f, a, b);
    std::array<Item, 4> kept = cold;
    for (std::size_t k = 0; k < 4; ++k) kept[k].kept.hull_answers = k == 2 ? nullptr : &answers[k];
    const std::array<HullPairAnswers, 4> before = answers;

    const auto with_kept = pair_test_runner::run<pairs::HullPairWide>(std::span<const Item>(kept), &hulls.container);
    const auto with_none = pair_test_runner::run<pairs::HullPairWide>(std::span<const Item>(cold), &hulls.container);
    for (std::size_t k = 0; k < 4; ++k) expect_same_lane(with_kept, with_none, cold[k], k);

    touching_steps += with_none.contact_exists[0].lane(0);
    if (step == 0) {
      // Far apart: every lane parted by its bound before a climb.
      for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(answers[k].a, before[k].a);
    } else if (with_none.contact_exists[0].lane(0)) {
      // A touching lane answered its first queries.
      EXPECT_NE(answers[0].a[0], shapes::NO_CLIMB_START);
      EXPECT_NE(answers[0].b[1], shapes::NO_CLIMB_START);
    }
  }
  EXPECT_GT(touching_steps, 40u);
  EXPECT_EQ(answers[2].a, HullPairAnswers::NONE);
}

}  // namespace
}  // namespace phys_collision::collision_tasks
