// A small world's BVH pairs come from sorting every overlapping collider pair into the
// walk's order, and its plane pairs from a pass over the colliders in the plane walk's
// order; they must be the walk's list itself, pair for pair and in order. A traversal
// filter that accepts everything keeps the walk, so the two forms run side by side on
// the same random scenes and poses.

#include <bit>
#include <cstdint>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "random_scenes.hpp"
#include "tarvensim_broadphase/broad_phase/bvh_broad_phase.hpp"
#include "tarvensim_broadphase/spatial_acc/bvh_pair_order.hpp"
#include "velkora_profiler/runtime_state.hpp"

namespace {

using namespace random_scenes;
using namespace tarvensim_broadphase::broad_phase;
using tarvensim_broadphase::spatial_acc::BoxedCollider;
using tarvensim_broadphase::spatial_acc::BvhPairOrder;

/// Whether the scene is one the sorted form serves: few enough colliders and nodes,
/// fewer than ten root nodes, and no root collider with a box.
bool sorted_form_serves(const RandomScene& s) {
  const auto& scene = s.harness.scene();
  return scene.colliders.size() <= BvhPairOrder::kMaxColliders &&
         scene.links.size() + scene.mocaps.size() <= BvhPairOrder::kMaxNodes && s.harness.bp.root_nodes.size() < 10 &&
         !s.harness.bp.root_collider_grid.bounds;
}

void place_randomly(RandomScene& s, std::mt19937& rng) {
  std::uniform_real_distribution<float> pos(-1.5f, 1.5f);
  for (std::uint64_t n = 1; n < s.harness.transforms.size(); ++n) {
    s.harness.transforms[n] = transform_of(random_rotation(rng), Eigen::Vector3f(pos(rng), pos(rng), pos(rng)));
  }
}

template <class PairFilter>
void expect_the_walks_pairs(const char* name, PairFilter filter) {
  std::mt19937 rng(4021);
  std::size_t served = 0, pairs = 0, plane_pairs = 0;
  const BvhBroadPhase<AllPairs, PairFilter> sorted({{}, filter});
  const BvhBroadPhase<TraversalFilters<>, PairFilter> walk({{}, filter});
  for (int round = 0; round < 3000; ++round) {
    RandomScene s = random_scene(rng);
    if (!sorted_form_serves(s)) continue;
    ++served;
    // Two poses of one scene: the second reuses the order found for the first.
    for (int pose = 0; pose < 2; ++pose) {
      if (pose == 1) place_randomly(s, rng);
      const std::vector<OrderedPair> expected = s.harness.run(walk);
      EXPECT_EQ(s.harness.run(sorted), expected) << name << ", round " << round << ", pose " << pose;
      pairs += expected.size();
      for (const OrderedPair& p : expected) {
        plane_pairs += s.harness.ws.world_bounds.get(p.low).is_infinite() ||
                       s.harness.ws.world_bounds.get(p.high).is_infinite();
      }
    }
  }
  std::printf("%s: %zu scenes served by the sorted form, %zu pairs, %zu with a plane\n", name, served, pairs,
              plane_pairs);
  EXPECT_GT(served, 100u) << name;
  EXPECT_GT(pairs, 2000u) << name;
  EXPECT_GT(plane_pairs, 1000u) << name;
}

TEST(BroadPhaseSmallWorld, SortedFormGivesTheWalksPairsInItsOrderOnRandomScenes) {
  if (velkora_profiler::runtime_state::PROFILER().enabled) {
    GTEST_SKIP() << "the profiler is on: every solve walks, to report the walk's counters";
  }
  expect_the_walks_pairs("masks", PairFilters<CollisionMaskPairFilter>{});
  std::mt19937 rng(77);
  CollisionIgnoreSet ignores;
  for (std::uint64_t a = 0; a < BvhPairOrder::kMaxColliders; ++a) {
    for (std::uint64_t b = a + 1; b < BvhPairOrder::kMaxColliders; ++b) {
      if (std::bernoulli_distribution(0.1)(rng)) ignores.insert(OrderedPair::from({a, b}));
    }
  }
  expect_the_walks_pairs("masks and ignores",
                         PairFilters<CollisionMaskPairFilter, CollisionIgnorePairFilter>{{{}, {ignores}}});
}

// The sweep's packet box test against the scalar one: boxes apart, touching, sharing a
// face's coordinate, overlapping and nested along each axis in turn, with a
// non-finite coordinate, and with collider indices whose low half reads as NaN or as
// a float below any coordinate.
TEST(BroadPhaseSmallWorld, PacketBoxTestIsTheScalarOverlapTest) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::uint64_t indices[] = {0, 7, std::bit_cast<std::uint32_t>(nan), std::bit_cast<std::uint32_t>(-inf)};
  const float shifts[] = {-2.0f, -1.0f, -0.5f, 0.0f, 0.5f, 1.0f, 2.0f};
  const float odd_values[] = {0.5f, inf, -inf, nan};
  const BoxedCollider unit{{Eigen::Vector3f::Zero(), Eigen::Vector3f::Ones()}, 0};
  std::size_t tested = 0, overlapping = 0;
  for (const std::uint64_t index : indices) {
    for (int axis = 0; axis < 3; ++axis) {
      for (const float shift : shifts) {
        for (const float scale : {1.0f, 0.25f}) {
          const Eigen::Vector3f centre = Eigen::Vector3f::Constant(0.5f);
          const Eigen::Vector3f half = Eigen::Vector3f::Constant(scale / 2.0f);
          BoxedCollider a{{centre - half, centre + half}, index};
          a.box.min[axis] += shift;
          a.box.max[axis] += shift;
          BoxedCollider b = unit;
          b.collider = index;
          for (int corner = -1; corner < 6; ++corner) {
            for (const float odd : odd_values) {
              BoxedCollider a_odd = a;
              if (corner >= 0) (corner < 3 ? a_odd.box.min : a_odd.box.max)[corner % 3] = odd;
              const bool scalar = tarvensim_broadphase::interface::overlaps(a_odd.box, b.box);
              EXPECT_EQ(tarvensim_broadphase::spatial_acc::boxes_overlap(a_odd, b), scalar);
              EXPECT_EQ(tarvensim_broadphase::spatial_acc::boxes_overlap(b, a_odd), scalar);
              ++tested;
              overlapping += scalar ? 1 : 0;
            }
          }
        }
      }
    }
  }
  EXPECT_GT(overlapping, tested / 8);
  EXPECT_LT(overlapping, tested / 2);
}

}  // namespace
