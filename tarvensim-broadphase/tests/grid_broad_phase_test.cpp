// The grid broad phase: candidates sharing a grid cell, then the plane pass.

#include <limits>

#include <gtest/gtest.h>

#include "broadphase_fixtures.hpp"
#include "random_scenes.hpp"
#include "tarvensim_broadphase/broad_phase/grid_broad_phase.hpp"

namespace {

using namespace bp_fixtures;
using namespace random_scenes;
using namespace tarvensim_broadphase::broad_phase;

// Runs the grid broad phase on small scenes and compares the exact list of pairs, order included.
// A test adds links and colliders to a scene, wraps it in a Harness, moves the links with place()
// and then calls run(); the workspace in the harness afterwards shows which grid was built. Pair
// indices follow the order of the add_collider calls. The algorithm made here has one unset group
// for each collider and an empty ignore set, so neither of those filters refuses a pair.
GridBroadPhase plain(std::uint64_t colliders) {
  return GridBroadPhase({{DisableSelfCollisionPairFilter{std::vector<std::optional<IgnoreCollisionGroup>>(colliders)},
                          CollisionMaskPairFilter{}, CollisionIgnorePairFilter{}}});
}

void place(Harness& h, std::uint64_t link, Eigen::Vector3f at) {
  h.transforms[link] = transform_of(Eigen::Quaternionf::Identity(), at);
}

TEST(GridBroadPhase, OnlyPlanesGiveNoPairAndNoGrid) {
  LowPhyScene scene = world_only();
  add_collider(scene, BodyRef::link(0), plane());
  add_collider(scene, BodyRef::link(0), plane(), Eigen::Vector3f(0, 0, 1));
  Harness h(scene);
  EXPECT_TRUE(h.run(plain(2)).empty());
  // Planes take no part in the grid, so no cell is occupied, yet the workspace still records the
  // grid as its acceleration structure.
  EXPECT_TRUE(h.ws.grid.occupied.empty());
  EXPECT_EQ(h.ws.acceleration_kind, AccelerationStructureKind::Grid);
}

struct PlaneCase {
  const char* name;
  float height;  // lowest corner of the box above the plane
  bool paired;
};

TEST(GridBroadPhase, APlanePairsWithBoxesWithinItsMargin) {
  const PlaneCase cases[] = {{"0.005 above, margin 0.01", 0.005f, true},
                             {"0.02 above, margin 0.01", 0.02f, false},
                             {"resting on it", 0.0f, true},
                             {"sunk into it", -0.3f, true}};
  for (const PlaneCase& c : cases) {
    LowPhyScene scene = world_only();
    add_collider(scene, BodyRef::link(0), plane(), Eigen::Vector3f::Zero(), Eigen::Quaternionf::Identity(), 0.01f);
    const auto body = add_link(scene, 0);
    add_collider(scene, BodyRef::link(body), box(0.5f, 0.5f, 0.5f));
    Harness h(scene);
    // The box reaches 0.5 below its centre, so this puts its lowest corner at c.height. With the
    // plane's margin of 0.01, a height of 0.005 pairs and 0.02 does not.
    place(h, body, Eigen::Vector3f(2, 1, 0.5f + c.height));
    EXPECT_EQ(h.run(plain(2)), (c.paired ? std::vector<OrderedPair>{{0, 1}} : std::vector<OrderedPair>{})) << c.name;
  }
}

TEST(GridBroadPhase, CollidersSharingACellPairWithoutTouching) {
  // Two unit boxes 0.6 apart along X and a far one: the grid is 4 × 2 with cells
  // 2.75 wide along X, so the first two share the first column of cells and are
  // candidates although their boxes are disjoint.
  LowPhyScene scene = world_only();
  const auto a = add_link(scene, 0);
  const auto b = add_link(scene, 0);
  const auto far = add_link(scene, 0);
  add_collider(scene, BodyRef::link(a), box(0.5f, 0.5f, 0.1f));
  add_collider(scene, BodyRef::link(b), box(0.5f, 0.5f, 0.1f));
  add_collider(scene, BodyRef::link(far), box(0.5f, 0.5f, 0.1f));
  Harness h(scene);
  place(h, a, Eigen::Vector3f(0, 0, 0));
  place(h, b, Eigen::Vector3f(1.6f, 0, 0));
  place(h, far, Eigen::Vector3f(10, 0, 0));
  // The bounds start at −0.5 along X, so the first column ends at 2.25. The first two boxes end at
  // 0.5 and 2.1, while the far one starts at 9.5, in the last column.
  EXPECT_EQ(h.run(plain(3)), (std::vector<OrderedPair>{{0, 1}}));
  EXPECT_EQ(h.ws.grid.count_u, 4u);
}

TEST(GridBroadPhase, OverlapAcrossFourCellsGivesThePairOnceAndPlanePairsComeLast) {
  // The grid is 2 × 2 (three colliders); the two boxes both cover all four cells.
  LowPhyScene scene = world_only();
  const auto a = add_link(scene, 0);
  const auto b = add_link(scene, 0);
  add_collider(scene, BodyRef::link(a), box(1.0f, 1.0f, 0.1f));
  add_collider(scene, BodyRef::link(b), box(1.0f, 1.0f, 0.1f));
  // The plane lies exactly at the lowest face of both boxes, so a gap of zero has to count as a
  // pair.
  add_collider(scene, BodyRef::link(0), plane(), Eigen::Vector3f(0, 0, -0.1f));
  Harness h(scene);
  place(h, a, Eigen::Vector3f(0, 0, 0));
  place(h, b, Eigen::Vector3f(0.1f, 0.1f, 0));
  EXPECT_EQ(h.run(plain(3)), (std::vector<OrderedPair>{{0, 1}, {0, 2}, {1, 2}}));
  EXPECT_EQ(h.ws.grid.occupied.size(), 4u);
}

TEST(GridBroadPhase, NonFiniteBoxesPairWithNothing) {
  LowPhyScene scene = world_only();
  add_collider(scene, BodyRef::link(0), plane());
  const auto a = add_link(scene, 0);
  const auto b = add_link(scene, 0);
  add_collider(scene, BodyRef::link(a), sphere(0.5f));
  add_collider(scene, BodyRef::link(b), sphere(0.5f));
  Harness h(scene);
  // Only X is NaN. The sphere's height alone would take it to −0.2, below the plane like its
  // neighbour, so a test of height alone would wrongly add (0, 1).
  place(h, a, Eigen::Vector3f(std::numeric_limits<float>::quiet_NaN(), 0, 0.3f));
  place(h, b, Eigen::Vector3f(0, 0, 0.3f));
  EXPECT_EQ(h.run(plain(3)), (std::vector<OrderedPair>{{0, 2}}));
}

TEST(GridBroadPhase, EveryPairRuleApplies) {
  LowPhyScene scene = world_only();
  const auto body = add_link(scene, 0);
  for (int i = 0; i < 4; ++i) add_collider(scene, BodyRef::link(body), sphere(0.1f));
  // This mask shares no bit with those of the other three spheres, which drops (0, 3), (1, 3) and
  // (2, 3) from the six possible pairs.
  scene.colliders[3].collision_mask = {2, 2};
  Harness h(scene);
  const GridBroadPhase algorithm({{DisableSelfCollisionPairFilter{{7, 7, std::nullopt, std::nullopt}},
                                   CollisionMaskPairFilter{}, CollisionIgnorePairFilter{{OrderedPair{1, 2}}}}});
  // Colliders of one link share every cell; (0, 1): one group; (1, 2): ignored; 3: masks.
  EXPECT_EQ(h.run(algorithm), (std::vector<OrderedPair>{{0, 2}}));
}

}  // namespace
