// The brute-force broad phase: every filter-accepted pair, bounds unread.

#include <gtest/gtest.h>

#include "broadphase_fixtures.hpp"
#include "tarvensim_broadphase/broad_phase/brute_force_broad_phase.hpp"

namespace {

using namespace bp_fixtures;
using namespace tarvensim_broadphase::broad_phase;

// Passes every pair on to the mask check: the groups hold one empty entry per collider, which puts
// no two colliders in a common group, and the ignore list is empty.
BruteForceBroadPhase plain(std::uint64_t colliders) {
  return BruteForceBroadPhase({{DisableSelfCollisionPairFilter{std::vector<std::optional<IgnoreCollisionGroup>>(colliders)},
                                CollisionMaskPairFilter{}, CollisionIgnorePairFilter{}}});
}

TEST(BruteForceBroadPhase, PairsEveryColliderPairInIndexOrderWhereverTheyAre) {
  struct Case {
    const char* name;
    int colliders;
    // Compared as a list, not as a set, so the order of the pairs is part of the expectation.
    std::vector<OrderedPair> expected;
  };
  const Case cases[] = {
      {"none", 0, {}},
      {"single", 1, {}},
      {"three, far apart and out of order", 3, {{0, 1}, {0, 2}, {1, 2}}},
  };
  for (const Case& c : cases) {
    LowPhyScene scene = world_only();
    std::vector<std::uint64_t> links;
    for (int i = 0; i < c.colliders; ++i) {
      links.push_back(add_link(scene, 0));
      add_collider(scene, BodyRef::link(links.back()), sphere(0.1f));
    }
    Harness h(scene);
    for (int i = 0; i < c.colliders; ++i) {
      // Positions run against the indices: three colliders stand at x = 300, 200 and 100. A search
      // that sorted by position or looked at the bounds would give another order or no pairs at
      // all.
      h.transforms[links[i]] = transform_of(Eigen::Quaternionf::Identity(), Eigen::Vector3f(100.0f * float(c.colliders - i), 0, 0));
    }
    const BruteForceBroadPhase algorithm = plain(c.colliders);
    EXPECT_EQ(h.run(algorithm), c.expected) << c.name;
    EXPECT_EQ(h.ws.acceleration_kind, AccelerationStructureKind::BruteForce) << c.name;
    EXPECT_EQ(h.ws.world_bounds.len(), std::uint64_t(c.colliders)) << c.name;  // refreshed though unread
  }
}

TEST(BruteForceBroadPhase, PlanesAndCollidersOfOneLinkArePairedToo) {
  LowPhyScene scene = world_only();
  add_collider(scene, BodyRef::link(0), plane());
  add_collider(scene, BodyRef::link(0), plane(), Eigen::Vector3f(0, 0, 5));
  const auto body = add_link(scene, 0);
  add_collider(scene, BodyRef::link(body), box(0.1f, 0.1f, 0.1f));
  add_collider(scene, BodyRef::link(body), box(0.1f, 0.1f, 0.1f));
  Harness h(scene);
  // Four colliders give 4 * 3 / 2 = 6 pairs. Two planes, or two colliders of one link, get no
  // exemption here, unlike in the BVH search.
  EXPECT_EQ(h.run(plain(4)), (std::vector<OrderedPair>{{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}}));
}

TEST(BruteForceBroadPhase, EveryPairRuleApplies) {
  LowPhyScene scene = world_only();
  const auto body = add_link(scene, 0);
  for (int i = 0; i < 5; ++i) add_collider(scene, BodyRef::link(body), sphere(0.1f));
  scene.colliders[4].collision_mask = {2, 2};  // meets only masks sharing bit 2
  Harness h(scene);
  // Group 8 has a single member, so collider 3 still pairs with the others. Of the 10 possible
  // pairs one falls to the group, one to the ignore list and four to the mask, which leaves four.
  const BruteForceBroadPhase algorithm({{DisableSelfCollisionPairFilter{{7, 7, std::nullopt, 8, std::nullopt}},
                                         CollisionMaskPairFilter{}, CollisionIgnorePairFilter{{OrderedPair{1, 2}}}}});
  // (0, 1): one group; (1, 2): ignored; every pair with 4: masks do not meet.
  EXPECT_EQ(h.run(algorithm), (std::vector<OrderedPair>{{0, 2}, {0, 3}, {1, 3}, {2, 3}}));
}

}  // namespace
