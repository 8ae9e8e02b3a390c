// One workspace and one set of pools serve every world a thread steps. The pairs of
// a world, and their order, must depend on that world's poses alone, never on what
// the worlds stepped before it left in the pooled scratch and the grids.

#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "broadphase_fixtures.hpp"
#include "tarvensim_broadphase/broad_phase/bvh_broad_phase.hpp"
#include "tarvensim_broadphase/broad_phase/grid_broad_phase.hpp"

namespace pair_order_history_test {

namespace {

using namespace bp_fixtures;
using namespace tarvensim_broadphase::broad_phase;

constexpr int kRootTiles = 8;  // an 8 × 8 floor of root boxes
constexpr int kBodies = 30;    // enough world children for the BVH's grid search

struct Scene {
  LowPhyScene scene;
  std::vector<std::uint64_t> bodies;  // the last one carries a sphere over the whole floor
};

Scene tiled_floor_with_bodies() {
  Scene s{world_only(), {}};
  for (int x = 0; x < kRootTiles; ++x) {
    for (int y = 0; y < kRootTiles; ++y) {
      add_collider(s.scene, BodyRef::link(0), box(0.45f, 0.45f, 0.1f), Eigen::Vector3f(float(x), float(y), 0));
    }
  }
  for (int i = 0; i < kBodies; ++i) {
    s.bodies.push_back(add_link(s.scene, 0));
    add_collider(s.scene, BodyRef::link(s.bodies.back()), sphere(i + 1 < kBodies ? 0.8f : 6.0f));
  }
  return s;
}

void place(Harness& h, const std::vector<std::uint64_t>& bodies, bool crowded) {
  for (int i = 0; i < kBodies; ++i) {
    // Crowded: a compact heap on the floor, the big sphere far above it. Spread: a long
    // row (a grid of many cells), the big sphere touching every floor box.
    const Eigen::Vector3f at = i + 1 == kBodies ? (crowded ? Eigen::Vector3f(3.5f, 3.5f, 100.0f)
                                                           : Eigen::Vector3f(3.5f, 3.5f, 0.5f))
                               : crowded       ? Eigen::Vector3f(float(i % 6) * 1.1f, float(i / 6) * 1.1f, 0.6f)
                                               : Eigen::Vector3f(float(i) * 50.0f, 0.0f, 0.6f);
    h.transforms[bodies[i]] = transform_of(Eigen::Quaternionf::Identity(), at);
  }
}

TEST(PairOrderHistory, PairsComeInTheSameOrderWhateverTheWorkspaceAndPoolsServedBefore) {
  using MaskOnly = PairFilters<CollisionMaskPairFilter>;
  struct Case {
    const char* name;
    std::unique_ptr<const ExecuteBroadPhase> algorithm;
  };
  Case cases[] = {
      {"bvh", std::make_unique<BvhBroadPhase<AllPairs, MaskOnly>>(BvhFilterSet<AllPairs, MaskOnly>{{}, {}})},
      {"grid", std::make_unique<GridBroadPhase>(FullPairFilter{
                   {DisableSelfCollisionPairFilter{std::vector<std::optional<IgnoreCollisionGroup>>(
                        kRootTiles * kRootTiles + kBodies)},
                    CollisionMaskPairFilter{}, CollisionIgnorePairFilter{}}})},
  };
  for (const Case& c : cases) {
    const Scene s = tiled_floor_with_bodies();
    Harness fresh(s.scene);
    place(fresh, s.bodies, true);
    const std::vector<OrderedPair> first = fresh.run(*c.algorithm);
    ASSERT_GT(first.size(), 100u) << c.name;

    Harness used(s.scene);
    place(used, s.bodies, false);
    EXPECT_GT(used.run(*c.algorithm).size(), std::size_t{kRootTiles * kRootTiles}) << c.name;
    place(used, s.bodies, true);
    EXPECT_EQ(used.run(*c.algorithm), first) << c.name;
  }
}

}  // namespace

}  // namespace pair_order_history_test
