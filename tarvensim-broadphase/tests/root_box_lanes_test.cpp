// A box against a few root colliders' boxes side by side, against the scalar test.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "tarvensim_broadphase/interface/aabb.hpp"
#include "tarvensim_broadphase/interface/collider_bound.hpp"
#include "tarvensim_broadphase/interface/pose.hpp"
#include "tarvensim_broadphase/interface/query_collider.hpp"
#include "tarvensim_broadphase/spatial_acc/root_box_lanes.hpp"

namespace {

using tarvensim_broadphase::interface::Aabb3;
using tarvensim_broadphase::interface::ColliderWorldBound;
using tarvensim_broadphase::interface::ColliderWorldBoundCache;
using tarvensim_broadphase::interface::Pose;
using tarvensim_broadphase::spatial_acc::RootBoxLanes;

// Each round gathers a fresh set of bounds and asks about one box. The expected answer comes from
// testing the same colliders one by one.
TEST(RootBoxLanes, AnyOverlapIsTheScalarTestOfEveryUsableBox) {
  // Coordinates from a few values (equal ends, ±0, ±∞, NaN; a box with an infinite or
  // NaN coordinate is unusable and must be left out), boxes mostly finite and in order.
  const float inf = std::numeric_limits<float>::infinity();
  // Ascending, with NaN last, so that ordering two indices also orders the values they pick.
  const std::vector<float> values = {-inf, -1.0f, -0.0f, 0.0f, 0.5f, 1.0f, inf,
                                     std::numeric_limits<float>::quiet_NaN()};
  std::mt19937 rng(20270104);
  // The finite values are 1 … 5.
  std::uniform_int_distribution<std::size_t> pick(0, values.size() - 1);
  std::uniform_int_distribution<std::size_t> pick_finite(1, 5);
  const auto random_box = [&](bool finite) {
    Aabb3 box;
    for (int axis = 0; axis < 3; ++axis) {
      const std::size_t i = finite ? pick_finite(rng) : pick(rng), j = finite ? pick_finite(rng) : pick(rng);
      std::size_t low = std::min(i, j), high = std::max(i, j);
      // One time in eight the ends trade places, so unequal picks such as -1 and 1 give a box with
      // min 1 and max -1. Both forms must agree on these too.
      if (pick(rng) == 0) std::swap(low, high);
      box.min[axis] = values[low];
      box.max[axis] = values[high];
    }
    return box;
  };
  std::size_t overlapping = 0, missing = 0;
  for (int round = 0; round < 5000; ++round) {
    ColliderWorldBoundCache cache;
    // Zero is included: gathering an empty list must succeed, and no box then overlaps it.
    const std::size_t count = std::uniform_int_distribution<std::size_t>(0, RootBoxLanes::kMaxBoxes)(rng);
    std::vector<std::uint64_t> colliders;
    // The kind follows from k: 0 and 1 get finite boxes, 2 is a plane, 3 may draw infinite or NaN
    // coordinates, 4 is finite and 5 a plane again.
    for (std::size_t k = 0; k < count; ++k) {
      // Every third an infinite plane: no box.
      cache.bounds.push_back(k % 3 == 2 ? ColliderWorldBound::infinite(Pose{}) : ColliderWorldBound::finite(random_box(k % 4 != 3)));
      colliders.push_back(cache.bounds.size() - 1);
    }
    RootBoxLanes lanes;
    ASSERT_TRUE(lanes.gather(colliders, cache));
    // Every fourth query may hold infinities or NaN itself. It is not filtered for usability, so
    // the lanes must compare such values just as the scalar test does.
    const Aabb3 box = random_box(round % 4 != 3);
    const bool expected = std::ranges::any_of(colliders, [&](std::uint64_t c) {
      const Aabb3* root = cache.get(c).usable_box();
      return root != nullptr && tarvensim_broadphase::interface::overlaps(*root, box);
    });
    ASSERT_EQ(lanes.any_overlaps(box), expected) << "round " << round;
    (expected ? overlapping : missing) += 1;
  }
  // Guards against a run in which nearly every round gives the same answer, which would prove
  // little.
  EXPECT_GT(overlapping, 200u);
  EXPECT_GT(missing, 500u);
}

TEST(RootBoxLanes, MoreCollidersThanLanesAreRefused) {
  ColliderWorldBoundCache cache;
  std::vector<std::uint64_t> colliders;
  // The inclusive bound makes one collider more than the lanes can hold.
  for (std::uint64_t k = 0; k <= RootBoxLanes::kMaxBoxes; ++k) {
    cache.bounds.push_back(ColliderWorldBound::finite(Aabb3{Eigen::Vector3f::Zero(), Eigen::Vector3f::Ones()}));
    colliders.push_back(k);
  }
  RootBoxLanes lanes;
  EXPECT_FALSE(lanes.gather(colliders, cache));
  // Exactly kMaxBoxes remain, and the same lanes object must accept them after having refused the
  // longer list.
  colliders.pop_back();
  ASSERT_TRUE(lanes.gather(colliders, cache));
  EXPECT_TRUE(lanes.any_overlaps(Aabb3{Eigen::Vector3f::Constant(0.5f), Eigen::Vector3f::Constant(2.0f)}));
  // The query begins at 1, where the unit boxes end. Touching faces do not count as overlap, as 1
  // < 1 is false.
  EXPECT_FALSE(lanes.any_overlaps(Aabb3{Eigen::Vector3f::Constant(1.0f), Eigen::Vector3f::Constant(2.0f)}));
}

}  // namespace
