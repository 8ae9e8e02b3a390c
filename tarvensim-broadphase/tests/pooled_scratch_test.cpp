// The searches take their lists and sets from the thread's object pools and give them
// back, so that warm runs reuse them (the BVH search's stacks stay with its tree).

#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "broadphase_fixtures.hpp"
#include "tarvensim_broadphase/broad_phase/bvh_broad_phase.hpp"
#include "tarvensim_broadphase/broad_phase/grid_broad_phase.hpp"

namespace pooled_scratch_test {

namespace {

using namespace bp_fixtures;
using namespace tarvensim_broadphase::broad_phase;

struct Idle {
  std::optional<std::size_t> stacks, node_pair_lists, index_lists;
  friend bool operator==(const Idle&, const Idle&) = default;
};

Idle idle(Harness& h) {
  const auto pools = h.pools.borrow();
  return {pools->idle_count<tarvensim_broadphase::spatial_acc::TestStack>(),
          pools->idle_count<std::vector<OrderedPair>>(), pools->idle_count<std::vector<std::uint64_t>>()};
}

/// Twelve bodies under the world link (their subtrees are paired through the grid),
/// each with a child, over a floor box of the world link. A body's two spheres meet
/// the floor through the root grid: one collider against one is paired directly.
LowPhyScene busy_scene() {
  LowPhyScene scene = world_only();
  add_collider(scene, BodyRef::link(0), box(10, 10, 0.1f));
  for (int i = 0; i < 12; ++i) {
    const auto body = add_link(scene, 0);
    add_collider(scene, BodyRef::link(body), sphere(0.6f), Eigen::Vector3f(float(i), 0, 0.5f));
    add_collider(scene, BodyRef::link(body), sphere(0.2f), Eigen::Vector3f(float(i), 0.3f, 0.5f));
    add_collider(scene, BodyRef::link(add_link(scene, body)), sphere(0.3f), Eigen::Vector3f(float(i), 0, 1.0f));
  }
  return scene;
}

TEST(PooledScratch, WarmRunsTakeBackTheScratchTheFirstRunReturned) {
  struct Case {
    const char* name;
    std::unique_ptr<const ExecuteBroadPhase> algorithm;
    Idle after_run;
  };
  const FullPairFilter filter{{DisableSelfCollisionPairFilter{std::vector<std::optional<IgnoreCollisionGroup>>(37)},
                               CollisionMaskPairFilter{}, CollisionIgnorePairFilter{}}};
  Case cases[] = {
      {"bvh", std::make_unique<BvhBroadPhase<AllPairs, FullPairFilter>>(BvhFilterSet<AllPairs, FullPairFilter>{{}, filter}),
       {std::nullopt, 1, 1}},
      {"grid", std::make_unique<GridBroadPhase>(filter), {std::nullopt, std::nullopt, 1}},
  };
  for (const Case& c : cases) {
    Harness h(busy_scene());
    const auto first = h.run(*c.algorithm);
    EXPECT_FALSE(first.empty()) << c.name;
    EXPECT_EQ(idle(h), c.after_run) << c.name;
    EXPECT_EQ(h.run(*c.algorithm), first) << c.name;
    EXPECT_EQ(idle(h), c.after_run) << c.name;
  }
}

}  // namespace

}  // namespace pooled_scratch_test
