// The grid and brute-force broad phases against the all-pairs reference of the
// BVH's rules on random scenes. Both propose more than the BVH (no box test, pairs
// within a node and between root colliders): restricted to the reference's rule
// their pairs are exactly the reference, and every extra pair is one they may make.

#include <random>

#include <gtest/gtest.h>

#include "random_scenes.hpp"
#include "tarvensim_broadphase/broad_phase/brute_force_broad_phase.hpp"
#include "tarvensim_broadphase/broad_phase/bvh_broad_phase.hpp"
#include "tarvensim_broadphase/broad_phase/grid_broad_phase.hpp"
#include "tarvensim_broadphase/impls/model/ignore_groups.hpp"

namespace {

using namespace random_scenes;
using namespace tarvensim_broadphase::broad_phase;

/// The pairs that follow the BVH's geometric rule.
PairSet restricted(const RandomScene& s, const PairSet& pairs) {
  PairSet out;
  for (const auto& [a, b] : pairs) {
    if (bvh_candidate(s, a, b)) out.emplace(a, b);
  }
  return out;
}

TEST(BroadPhaseAlgorithms, GridAndBruteForceAgreeWithTheReferenceOnRandomScenes) {
  std::mt19937 rng(1812);
  std::size_t extra_grid_pairs = 0, reference_pairs = 0;  // the scenes must exercise both kinds
  for (int round = 0; round < 300; ++round) {
    RandomScene s = random_scene(rng);
    const std::uint64_t n = s.harness.scene().colliders.size();
    const FullPairFilter filter{
        {DisableSelfCollisionPairFilter{s.groups}, CollisionMaskPairFilter{}, CollisionIgnorePairFilter{s.ignores}}};
    auto [self, subtree] = tarvensim_broadphase::impls::model::build_node_ignore_group_summaries(s.harness.scene(), s.groups);
    using Grouped = BvhBroadPhase<TraversalFilters<BvhDisableSelfCollisionFilter>, FullPairFilter>;
    const PairSet bvh = as_set(s.harness.run(Grouped({{{BvhDisableSelfCollisionFilter{s.groups, self, subtree}}}, filter})));
    const PairSet expected = reference(s, Filters::GroupsMaskAndIgnores);
    ASSERT_EQ(bvh, expected) << "round " << round;
    reference_pairs += expected.size();

    // Brute force: every accepted pair, in index order.
    std::vector<OrderedPair> all_accepted;
    for (std::uint64_t a = 0; a < n; ++a) {
      for (std::uint64_t b = a + 1; b < n; ++b) {
        if (accepted(s, Filters::GroupsMaskAndIgnores, a, b)) all_accepted.push_back({a, b});
      }
    }
    const std::vector<OrderedPair> brute = s.harness.run(BruteForceBroadPhase(filter));
    EXPECT_EQ(brute, all_accepted) << "round " << round;
    EXPECT_EQ(restricted(s, as_set(brute)), expected) << "round " << round;

    // Grid: accepted pairs of two usable boxes, or of a plane and a box reaching it.
    const PairSet grid = as_set(s.harness.run(GridBroadPhase(filter)));
    EXPECT_EQ(restricted(s, grid), expected) << "round " << round;
    const auto& cache = s.harness.ws.world_bounds;
    for (const auto& [a, b] : grid) {
      EXPECT_TRUE(accepted(s, Filters::GroupsMaskAndIgnores, a, b)) << "round " << round;
      const bool boxes = cache.get(a).usable_aabb() && cache.get(b).usable_aabb();
      EXPECT_TRUE(boxes || plane_pair(s, a, b) || plane_pair(s, b, a)) << "round " << round << ": " << a << ", " << b;
    }
    extra_grid_pairs += grid.size() - restricted(s, grid).size();
  }
  EXPECT_GT(reference_pairs, 1000u);
  EXPECT_GT(extra_grid_pairs, 100u);
}

}  // namespace
