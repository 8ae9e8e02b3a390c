// The BVH pair search against an all-pairs reference on hand-made and random scenes.

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <utility>

#include <gtest/gtest.h>

#include "broadphase_fixtures.hpp"
#include "random_scenes.hpp"
#include "tarvensim_broadphase/broad_phase/bvh_broad_phase.hpp"
#include "tarvensim_broadphase/impls/model/ignore_groups.hpp"

namespace {

using namespace bp_fixtures;
using namespace random_scenes;
using namespace tarvensim_broadphase::broad_phase;

using MaskOnly = BvhBroadPhase<AllPairs, PairFilters<CollisionMaskPairFilter>>;

// Neither groups nor ignore lists take part, so with default masks the result shows what the
// geometry and the search's own link rules decide.
MaskOnly mask_only() { return MaskOnly({AllPairs{}, PairFilters<CollisionMaskPairFilter>{}}); }

// ---------------------------------------------------------------------------
// Edge cases

struct EdgeCase {
  const char* name;
  float gap;  // distance between the two boxes' facing sides (negative: overlap)
  bool paired;
};

TEST(BvhPairSearch, BoxesOnDifferentLinksPairOnlyWhenTheyOverlapStrictly) {
  const EdgeCase cases[] = {{"overlap", -0.1f, true}, {"touching faces", 0.0f, false}, {"apart", 0.2f, false}};
  for (const EdgeCase& c : cases) {
    LowPhyScene scene = world_only();
    const auto a = add_link(scene, 0);
    const auto b = add_link(scene, a);  // child of a
    add_collider(scene, BodyRef::link(a), box(0.5f, 0.5f, 0.5f));
    add_collider(scene, BodyRef::link(b), box(0.5f, 0.5f, 0.5f));
    Harness h(scene);
    // Node transforms are in the world frame, so b does not inherit a's placement. With half
    // extents of 0.5, a gap of -0.1 puts the centres 0.9 apart and the boxes overlap by 0.1; a gap
    // of 0 leaves both faces at x = 0.5, which does not count as overlap.
    h.transforms[b] = transform_of(Eigen::Quaternionf::Identity(), Eigen::Vector3f(1.0f + c.gap, 0, 0));
    EXPECT_EQ(as_set(h.run(mask_only())), (c.paired ? PairSet{{0, 1}} : PairSet{})) << c.name;
  }
}

TEST(BvhPairSearch, TwoCollidersOnOneLinkNeverPair) {
  LowPhyScene scene = world_only();
  const auto a = add_link(scene, 0);
  add_collider(scene, BodyRef::link(a), box(0.5f, 0.5f, 0.5f));
  add_collider(scene, BodyRef::link(a), box(0.5f, 0.5f, 0.5f));
  Harness h(scene);
  // The two boxes coincide completely, so only the rule about sharing a link can keep them apart.
  EXPECT_TRUE(h.run(mask_only()).empty());
}

TEST(BvhPairSearch, PlaneAndBoxOnOneLinkPairWhenTheBoxReachesThePlane) {
  LowPhyScene scene = world_only();
  const auto a = add_link(scene, 0);
  add_collider(scene, BodyRef::link(a), plane());
  // Reaches down to 0.4 - 0.5 = -0.1 and so meets the plane, while the next box stops at 0.2. The
  // two boxes overlap each other but share a link, a rule that does not shield a box from a plane.
  add_collider(scene, BodyRef::link(a), box(0.5f, 0.5f, 0.5f), Eigen::Vector3f(0, 0, 0.4f));
  add_collider(scene, BodyRef::link(a), box(0.5f, 0.5f, 0.5f), Eigen::Vector3f(0, 0, 0.7f));
  Harness h(scene);
  EXPECT_EQ(as_set(h.run(mask_only())), (PairSet{{0, 1}}));
}

struct PlaneCase {
  const char* name;
  float height;  // lowest point of the box above the plane
  float margin;
  bool paired;
};

TEST(BvhPairSearch, ColliderRestingOnOrFloatingAboveAPlane) {
  // Reaching a plane includes equality, unlike the overlap of two boxes: a box resting at height 0
  // pairs even with margin 0. At margin 0.1 a height of 0.05 is within reach and 0.2 is not.
  const PlaneCase cases[] = {{"resting, margin 0", 0.0f, 0.0f, true},
                             {"resting, margin 0.1", 0.0f, 0.1f, true},
                             {"within margin", 0.05f, 0.1f, true},
                             {"above margin", 0.2f, 0.1f, false},
                             {"above, margin 0", 0.01f, 0.0f, false},
                             {"sunk", -0.3f, 0.0f, true}};
  for (const PlaneCase& c : cases) {
    LowPhyScene scene = world_only();
    add_collider(scene, BodyRef::link(0), plane(), Eigen::Vector3f::Zero(), Eigen::Quaternionf::Identity(), c.margin);
    const auto body = add_link(scene, 0);
    add_collider(scene, BodyRef::link(body), box(0.5f, 0.5f, 0.5f));
    Harness h(scene);
    // The centre sits half a box above the wanted lowest point. The shift in x and y must not
    // matter, as the plane has no edge.
    h.transforms[body] = transform_of(Eigen::Quaternionf::Identity(), Eigen::Vector3f(3, -2, 0.5f + c.height));
    EXPECT_EQ(as_set(h.run(mask_only())), (c.paired ? PairSet{{0, 1}} : PairSet{})) << c.name;
  }
}

TEST(BvhPairSearch, TwoPlanesAndTwoRootBoxesNeverPairButAWorldPlanePairsWithRootColliders) {
  LowPhyScene scene = world_only();
  add_collider(scene, BodyRef::link(0), plane());                                              // 0
  add_collider(scene, BodyRef::link(0), plane(), Eigen::Vector3f(0, 0, 0.1f));                 // 1
  add_collider(scene, BodyRef::link(0), box(0.5f, 0.5f, 0.5f), Eigen::Vector3f(0, 0, 0.2f));   // 2
  add_collider(scene, BodyRef::link(0), box(0.5f, 0.5f, 0.5f), Eigen::Vector3f(0.5f, 0, 0.2f));  // 3
  Harness h(scene);
  // Both boxes reach down to 0.2 - 0.5 = -0.3, below the two planes at 0 and 0.1, so each plane
  // pairs with each box. The boxes overlap in x from 0 to 0.5 but share the world link, and two
  // planes are not paired with each other.
  EXPECT_EQ(as_set(h.run(mask_only())), (PairSet{{0, 2}, {0, 3}, {1, 2}, {1, 3}}));
}

TEST(BvhPairSearch, ATiltedPlaneUsesItsShapeAxisColumnAsNormal) {
  // The plane's normal is its rotation's Z column: tilted 90° about X it faces −Y.
  LowPhyScene scene = world_only();
  add_collider(scene, BodyRef::link(0), plane(), Eigen::Vector3f::Zero(),
               Eigen::Quaternionf(Eigen::AngleAxisf(static_cast<float>(M_PI / 2), Eigen::Vector3f::UnitX())));
  const auto front = add_link(scene, 0);
  const auto behind = add_link(scene, 0);
  add_collider(scene, BodyRef::link(front), sphere(0.2f));
  add_collider(scene, BodyRef::link(behind), sphere(0.2f));
  Harness h(scene);
  h.transforms[front] = transform_of(Eigen::Quaternionf::Identity(), Eigen::Vector3f(0, -1, 0));   // N·p = 1
  h.transforms[behind] = transform_of(Eigen::Quaternionf::Identity(), Eigen::Vector3f(0, 1, 0));   // N·p = −1
  // A plane bounds a half-space: the sphere behind it has its lowest point at -1 - 0.2 = -1.2
  // along the normal and pairs although it is nowhere near the surface. The one in front stays at
  // 1 - 0.2 = 0.8.
  EXPECT_EQ(as_set(h.run(mask_only())), (PairSet{{0, 2}}));
}

TEST(BvhPairSearch, PlaneReachDecidesAsEigensSelectAndDotAtTheLastBit) {
  // Each case sits exactly on the reach (N·q − d = m) or one step beyond it, as Eigen's
  // select and dot give it: a box whose sum rounds otherwise is decided the other way.
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u(-3.0f, 3.0f);
  for (int i = 0; i < 4000; ++i) {
    Eigen::Vector3f normal(u(rng), u(rng), u(rng));
    // The other half of the normals keep their random length, so the comparison does not depend on
    // unit normals.
    if (i % 2 == 0) normal.normalize();
    // Zeros of both signs are tried because -0.0f >= 0.0f holds. The select must take the lower
    // bound for either sign, which a test of the sign bit would get wrong.
    if (i % 7 == 0) normal.y() = (i % 14 == 0) ? -0.0f : 0.0f;
    const Eigen::Vector3f a(u(rng), u(rng), u(rng));
    const Eigen::Vector3f b(u(rng), u(rng), u(rng));
    const tarvensim_broadphase::interface::Aabb3 bounds{a.cwiseMin(b), a.cwiseMax(b)};
    const float margin = i % 3 == 0 ? 0.0f : 0.25f;
    // The select picks the corner of the box that lies lowest along the normal. Taking the margin
    // off its distance gives the offset at which that corner is right at the limit.
    const float reach = normal.dot((normal.array() >= 0.0f).select(bounds.min, bounds.max)) - margin;
    const PlaneReach on{normal, reach, margin};
    // Lowering the offset by one float step moves the plane away from the box by the smallest
    // possible amount.
    const PlaneReach beyond{normal, std::nextafter(reach, -INFINITY), margin};
    const float lowest = normal.dot((normal.array() >= 0.0f).select(bounds.min, bounds.max));
    // The expected answer is computed in float as well, not assumed to be true. With margin 0.25,
    // subtracting the margin and then the offset can round, so the case on the limit may fall on
    // either side and touches() has to fall with it.
    const bool eigen_on = lowest - on.offset <= margin;
    const bool eigen_beyond = lowest - beyond.offset <= margin;
    ASSERT_EQ(on.touches(bounds), eigen_on) << normal.transpose() << " / " << bounds.min.transpose();
    ASSERT_EQ(beyond.touches(bounds), eigen_beyond) << normal.transpose() << " / " << bounds.min.transpose();
  }
  // A NaN in the normal makes the distance NaN, and a comparison with NaN is false, so such a
  // plane touches nothing.
  const PlaneReach nan_plane{Eigen::Vector3f(0, 0, std::numeric_limits<float>::quiet_NaN()), 0.0f, 1.0f};
  const tarvensim_broadphase::interface::Aabb3 unit{Eigen::Vector3f::Zero(), Eigen::Vector3f::Ones()};
  EXPECT_FALSE(nan_plane.touches(unit));
}

TEST(BvhPairSearch, NonFiniteBoxesPairWithNothing) {
  LowPhyScene scene = world_only();
  add_collider(scene, BodyRef::link(0), plane());
  const auto a = add_link(scene, 0);
  const auto b = add_link(scene, 0);
  add_collider(scene, BodyRef::link(a), sphere(0.5f));
  add_collider(scene, BodyRef::link(b), sphere(0.5f));
  Harness h(scene);
  // Only x is NaN. At z = 0.3 with radius 0.5 the sphere would otherwise reach the plane and
  // overlap the other sphere, so both missing pairs are due to the NaN.
  h.transforms[a] = transform_of(Eigen::Quaternionf::Identity(),
                                 Eigen::Vector3f(std::numeric_limits<float>::quiet_NaN(), 0, 0.3f));
  h.transforms[b] = transform_of(Eigen::Quaternionf::Identity(), Eigen::Vector3f(0, 0, 0.3f));
  EXPECT_EQ(as_set(h.run(mask_only())), (PairSet{{0, 2}}));
  // With an infinite height the second sphere loses its pair as well, and none is left.
  h.transforms[b].translation.z() = std::numeric_limits<float>::infinity();
  EXPECT_EQ(as_set(h.run(mask_only())), PairSet{});
}

TEST(BvhPairSearch, GroupedArticulationIsNotDescendedAndProducesNoInnerPair) {
  LowPhyScene scene = world_only();
  const auto a = add_link(scene, 0);
  const auto b = add_link(scene, a);
  const auto c = add_link(scene, 0);
  add_collider(scene, BodyRef::link(a), sphere(0.5f));
  add_collider(scene, BodyRef::link(b), sphere(0.5f));
  add_collider(scene, BodyRef::link(c), sphere(0.5f));
  Harness h(scene);
  // One entry per collider: those of a and of its child b share group 1, the one on c has none.
  const std::vector<std::optional<IgnoreCollisionGroup>> groups{1, 1, std::nullopt};
  auto [self, subtree] = tarvensim_broadphase::impls::model::build_node_ignore_group_summaries(h.scene(), groups);
  // Everything below a is in one group, so no pair inside that subtree could be accepted and the
  // search may skip looking for one.
  EXPECT_FALSE(BvhDisableSelfCollisionFilter({groups, self, subtree}).accept_subtree(a));
  using Grouped = BvhBroadPhase<TraversalFilters<BvhDisableSelfCollisionFilter>,
                                PairFilters<DisableSelfCollisionPairFilter, CollisionMaskPairFilter>>;
  // The traversal filter and the pair filter get the same groups. Skipping a subtree is then only
  // a shortcut: it hides no pair that the pair filter would have let through.
  const Grouped algorithm({{{BvhDisableSelfCollisionFilter{groups, self, subtree}}},
                           {{DisableSelfCollisionPairFilter{groups}, CollisionMaskPairFilter{}}}});
  // The grouped links still pair with c, so the skip concerns pairs inside the subtree and not the
  // subtree as a whole.
  EXPECT_EQ(as_set(h.run(algorithm)), (PairSet{{0, 2}, {1, 2}}));
  // All three spheres lie at the same place, so without the groups the inner pair (0, 1) does
  // appear.
  EXPECT_EQ(as_set(h.run(mask_only())), (PairSet{{0, 1}, {0, 2}, {1, 2}}));
}

TEST(BvhPairSearch, GridAndExhaustivePairingOfWorldChildrenGiveTheSamePairs) {
  // The same chain is laid out for several body counts, so a way of pairing that depends on the
  // number of world children must not show in the result.
  for (const int bodies : {9, 10, 14}) {
    LowPhyScene scene = world_only();
    std::vector<std::uint64_t> links;
    for (int i = 0; i < bodies; ++i) {
      links.push_back(add_link(scene, 0));
      add_collider(scene, BodyRef::link(links.back()), sphere(0.6f));
    }
    Harness h(scene);
    PairSet expected;
    for (int i = 0; i < bodies; ++i) {
      // Centres are 1 apart and the radius is 0.6, so neighbours overlap by 0.2, while bodies two
      // places apart are 2 - 1.2 = 0.8 clear of each other. Nine bodies therefore give eight
      // pairs.
      h.transforms[links[i]] = transform_of(Eigen::Quaternionf::Identity(), Eigen::Vector3f(float(i), 0, 0));
      if (i > 0) expected.emplace(i - 1, i);
    }
    EXPECT_EQ(as_set(h.run(mask_only())), expected) << bodies << " bodies";
  }
}

// ---------------------------------------------------------------------------
// Random scenes against the all-pairs reference

TEST(BvhPairSearch, RandomScenesMatchTheAllPairsReference) {
  // A fixed seed gives the generator the same sequence on each run, so the round named in a
  // failure can be reached again.
  std::mt19937 rng(20261218);
  std::size_t plane_pairs = 0, root_pairs = 0, pairs = 0;  // the scenes must exercise every kind
  for (int round = 0; round < 300; ++round) {
    RandomScene s = random_scene(rng);
    const LowPhyScene& scene = s.harness.scene();
    // Groups and summaries belong to one scene and are indexed by its colliders and nodes, so they
    // are built anew each round.
    auto [self, subtree] = tarvensim_broadphase::impls::model::build_node_ignore_group_summaries(scene, s.groups);

    // Each reference reads the bounds its run left in the cache.
    const PairSet masked = as_set(s.harness.run(mask_only()));
    EXPECT_EQ(masked, reference(s, Filters::MaskOnly)) << "round " << round;
    for (const auto& [a, b] : masked) {
      ++pairs;
      if (s.harness.ws.world_bounds.get(a).is_infinite()) ++plane_pairs;
      if (scene.colliders[a].parent == BodyRef::link(0) || scene.colliders[b].parent == BodyRef::link(0)) ++root_pairs;
    }

    using WithIgnores = BvhBroadPhase<AllPairs, PairFilters<CollisionMaskPairFilter, CollisionIgnorePairFilter>>;
    const WithIgnores with_ignores({AllPairs{}, {{CollisionMaskPairFilter{}, CollisionIgnorePairFilter{s.ignores}}}});
    const PairSet ignoring = as_set(s.harness.run(with_ignores));
    // Each step adds rules to the one before and is held against the reference with the same set
    // of rules, so a mismatch points to the filter that was added.
    EXPECT_EQ(ignoring, reference(s, Filters::MaskAndIgnores)) << "round " << round;

    using Grouped = BvhBroadPhase<
        TraversalFilters<BvhDisableSelfCollisionFilter>,
        PairFilters<DisableSelfCollisionPairFilter, CollisionMaskPairFilter, CollisionIgnorePairFilter>>;
    // The summaries feed the traversal filter and the plain groups the pair filter. The reference
    // knows only the pair rules, so a subtree skipped wrongly would show up as a missing pair.
    const Grouped grouped({{{BvhDisableSelfCollisionFilter{s.groups, self, subtree}}},
                           {{DisableSelfCollisionPairFilter{s.groups}, CollisionMaskPairFilter{},
                             CollisionIgnorePairFilter{s.ignores}}}});
    const PairSet grouped_pairs = as_set(s.harness.run(grouped));
    EXPECT_EQ(grouped_pairs, reference(s, Filters::GroupsMaskAndIgnores)) << "round " << round;
  }
  // Without these floors the test could pass on scenes that hardly touch, since two empty sets are
  // equal. Lowering them, or making the scenes sparser, weakens the comparisons above.
  EXPECT_GT(plane_pairs, 100u);
  EXPECT_GT(root_pairs, 100u);
  EXPECT_GT(pairs, 1000u);
}

}  // namespace
