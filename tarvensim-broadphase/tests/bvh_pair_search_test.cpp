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
#include "tarvensim_broadphase/broad_phase/bvh_broad_phase.hpp"
#include "tarvensim_broadphase/impls/model/ignore_groups.hpp"

namespace {

using namespace bp_fixtures;
using namespace tarvensim_broadphase::broad_phase;
using tarvensim_broadphase::interface::Aabb3;
using PairSet = std::set<std::pair<std::uint64_t, std::uint64_t>>;

using MaskOnly = BvhBroadPhase<AllPairs, PairFilters<CollisionMaskPairFilter>>;

MaskOnly mask_only() { return MaskOnly({AllPairs{}, PairFilters<CollisionMaskPairFilter>{}}); }

/// The pairs as a set, failing on a duplicate or an unordered pair.
PairSet as_set(const std::vector<OrderedPair>& pairs) {
  PairSet out;
  for (const OrderedPair& p : pairs) {
    EXPECT_LT(p.low, p.high);
    EXPECT_TRUE(out.emplace(p.low, p.high).second) << "duplicate pair " << p.low << ", " << p.high;
  }
  return out;
}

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
  EXPECT_TRUE(h.run(mask_only()).empty());
}

TEST(BvhPairSearch, PlaneAndBoxOnOneLinkPairWhenTheBoxReachesThePlane) {
  LowPhyScene scene = world_only();
  const auto a = add_link(scene, 0);
  add_collider(scene, BodyRef::link(a), plane());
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
  EXPECT_EQ(as_set(h.run(mask_only())), (PairSet{{0, 2}}));
}

TEST(BvhPairSearch, NonFiniteBoxesPairWithNothing) {
  LowPhyScene scene = world_only();
  add_collider(scene, BodyRef::link(0), plane());
  const auto a = add_link(scene, 0);
  const auto b = add_link(scene, 0);
  add_collider(scene, BodyRef::link(a), sphere(0.5f));
  add_collider(scene, BodyRef::link(b), sphere(0.5f));
  Harness h(scene);
  h.transforms[a] = transform_of(Eigen::Quaternionf::Identity(),
                                 Eigen::Vector3f(std::numeric_limits<float>::quiet_NaN(), 0, 0.3f));
  h.transforms[b] = transform_of(Eigen::Quaternionf::Identity(), Eigen::Vector3f(0, 0, 0.3f));
  EXPECT_EQ(as_set(h.run(mask_only())), (PairSet{{0, 2}}));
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
  const std::vector<std::optional<IgnoreCollisionGroup>> groups{1, 1, std::nullopt};
  auto [self, subtree] = tarvensim_broadphase::impls::model::build_node_ignore_group_summaries(h.scene(), groups);
  EXPECT_FALSE(BvhDisableSelfCollisionFilter({groups, self, subtree}).accept_subtree(a));
  using Grouped = BvhBroadPhase<TraversalFilters<BvhDisableSelfCollisionFilter>,
                                PairFilters<DisableSelfCollisionPairFilter, CollisionMaskPairFilter>>;
  const Grouped algorithm({{{BvhDisableSelfCollisionFilter{groups, self, subtree}}},
                           {{DisableSelfCollisionPairFilter{groups}, CollisionMaskPairFilter{}}}});
  EXPECT_EQ(as_set(h.run(algorithm)), (PairSet{{0, 2}, {1, 2}}));
  EXPECT_EQ(as_set(h.run(mask_only())), (PairSet{{0, 1}, {0, 2}, {1, 2}}));
}

TEST(BvhPairSearch, GridAndExhaustivePairingOfWorldChildrenGiveTheSamePairs) {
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
      h.transforms[links[i]] = transform_of(Eigen::Quaternionf::Identity(), Eigen::Vector3f(float(i), 0, 0));
      if (i > 0) expected.emplace(i - 1, i);
    }
    EXPECT_EQ(as_set(h.run(mask_only())), expected) << bodies << " bodies";
  }
}

// ---------------------------------------------------------------------------
// Random scenes against the all-pairs reference

struct RandomScene {
  std::unique_ptr<Harness> owned;
  Harness& harness;
  std::vector<std::optional<IgnoreCollisionGroup>> groups;
  CollisionIgnoreSet ignores;
};

Shape random_shape(std::mt19937& rng) {
  std::uniform_real_distribution<float> size(0.05f, 0.6f);
  switch (std::uniform_int_distribution<int>(0, 9)(rng)) {
    case 0: return plane();
    case 1:
    case 2: return sphere(size(rng));
    case 3:
    case 4: return Shape{Shape::Capsule{size(rng), size(rng)}};
    case 5: return Shape{Shape::Ellipsoid{Eigen::Vector3f(size(rng), size(rng), size(rng))}};
    case 6: return Shape{Shape::Cylinder{size(rng), size(rng)}};
    default: return box(size(rng), size(rng), size(rng));
  }
}

Eigen::Quaternionf random_rotation(std::mt19937& rng) {
  std::normal_distribution<float> n(0.0f, 1.0f);
  return Eigen::Quaternionf(n(rng), n(rng), n(rng), n(rng)).normalized();
}

RandomScene random_scene(std::mt19937& rng) {
  std::uniform_real_distribution<float> pos(-1.5f, 1.5f);
  std::uniform_int_distribution<int> small(0, 3);
  LowPhyScene scene = world_only();
  scene.shape_axis = std::uniform_int_distribution<std::uint64_t>(0, 2)(rng);
  const int links = std::uniform_int_distribution<int>(1, 30)(rng);
  for (int i = 0; i < links; ++i) {
    const std::uint64_t count = scene.links.size();
    const bool under_world = std::bernoulli_distribution(0.6)(rng);
    add_link(scene, under_world ? 0 : std::uniform_int_distribution<std::uint64_t>(0, count - 1)(rng));
  }
  const int mocaps = small(rng);
  for (int m = 0; m < mocaps; ++m) add_mocap(scene);
  const std::uint64_t nodes = scene.links.size() + scene.mocaps.size();
  const int colliders = std::uniform_int_distribution<int>(0, 50)(rng);
  for (int c = 0; c < colliders; ++c) {
    const std::uint64_t node = std::uniform_int_distribution<std::uint64_t>(0, nodes - 1)(rng);
    const BodyRef owner = node < scene.links.size() ? BodyRef::link(node) : BodyRef::mocap(node - scene.links.size());
    const float margin = std::bernoulli_distribution(0.3)(rng) ? 0.05f : 0.0f;
    const auto index = add_collider(scene, owner, random_shape(rng), Eigen::Vector3f(pos(rng), pos(rng), pos(rng)) * 0.3f,
                                    random_rotation(rng), margin);
    auto& mask = scene.colliders[index].collision_mask;
    mask.collide_group = std::uniform_int_distribution<std::uint32_t>(1, 3)(rng);
    mask.collide_with = std::uniform_int_distribution<std::uint32_t>(0, 3)(rng);
  }
  auto owned = std::make_unique<Harness>(scene);
  Harness& harness = *owned;
  RandomScene out{std::move(owned), harness, {}, {}};
  for (std::uint64_t n = 1; n < nodes; ++n) {
    out.harness.transforms[n] = transform_of(random_rotation(rng), Eigen::Vector3f(pos(rng), pos(rng), pos(rng)));
    if (std::bernoulli_distribution(0.02)(rng)) {
      out.harness.transforms[n].translation.x() = std::numeric_limits<float>::quiet_NaN();
    }
  }
  for (int c = 0; c < colliders; ++c) {
    const int g = small(rng);
    out.groups.push_back(g == 0 ? std::nullopt : std::optional<IgnoreCollisionGroup>(g));
    for (int k = 0; k < c; ++k) {
      if (std::bernoulli_distribution(0.05)(rng)) out.ignores.insert(OrderedPair::from({std::uint64_t(k), std::uint64_t(c)}));
    }
  }
  return out;
}

bool strictly_overlap(const Aabb3& a, const Aabb3& b) {
  for (int i = 0; i < 3; ++i) {
    if (!(a.min[i] < b.max[i] && b.min[i] < a.max[i])) return false;
  }
  return true;
}

/// The lowest corner of the box along the plane normal lies at most the plane's
/// margin above the plane.
bool reaches_plane(const tarvensim_broadphase::interface::ColliderWorldBound& plane, float margin, std::uint64_t axis,
                   const Aabb3& box) {
  const Eigen::Vector3f n = plane.pose.rotation.toRotationMatrix().col(static_cast<Eigen::Index>(axis));
  float lowest = std::numeric_limits<float>::infinity();
  for (int corner = 0; corner < 8; ++corner) {
    const Eigen::Vector3f p((corner & 1) ? box.max.x() : box.min.x(), (corner & 2) ? box.max.y() : box.min.y(),
                            (corner & 4) ? box.max.z() : box.min.z());
    lowest = std::min(lowest, n.dot(p));
  }
  return lowest - n.dot(plane.pose.translation) <= margin;
}

enum class Filters { MaskOnly, MaskAndIgnores, GroupsMaskAndIgnores };

/// Every pair the rules of the BVH search allow, by brute force over the bounds the
/// run left in the workspace's cache.
PairSet reference(RandomScene& s, Filters filters) {
  const LowPhyScene& scene = s.harness.scene();
  const auto& cache = s.harness.ws.world_bounds;
  const auto owner = [&](std::uint64_t c) {
    const auto& p = scene.colliders[c].parent;
    return p.kind == tarvensim_core::model::collider::BodyKind::Link ? p.index : scene.links.size() + p.index;
  };
  const auto accepted = [&](std::uint64_t a, std::uint64_t b) {
    const auto& ma = scene.colliders[a].collision_mask;
    const auto& mb = scene.colliders[b].collision_mask;
    if (((ma.collide_group & mb.collide_with) | (ma.collide_with & mb.collide_group)) == 0) return false;
    if (filters != Filters::MaskOnly && s.ignores.contains(OrderedPair::from({a, b}))) return false;
    if (filters == Filters::GroupsMaskAndIgnores && s.groups[a] && s.groups[a] == s.groups[b]) return false;
    return true;
  };
  PairSet out;
  for (std::uint64_t a = 0; a < scene.colliders.size(); ++a) {
    for (std::uint64_t b = a + 1; b < scene.colliders.size(); ++b) {
      const auto& wa = cache.get(a);
      const auto& wb = cache.get(b);
      const auto ba = wa.usable_aabb();
      const auto bb = wb.usable_aabb();
      bool candidate = false;
      if (wa.is_infinite() && bb) {
        candidate = reaches_plane(wa, s.harness.bp.collider_local_bounds[a].margin, scene.shape_axis, *bb);
      } else if (wb.is_infinite() && ba) {
        candidate = reaches_plane(wb, s.harness.bp.collider_local_bounds[b].margin, scene.shape_axis, *ba);
      } else if (ba && bb) {
        candidate = owner(a) != owner(b) && !(owner(a) == 0 && owner(b) == 0) && strictly_overlap(*ba, *bb);
      }
      if (candidate && accepted(a, b)) out.emplace(a, b);
    }
  }
  return out;
}

TEST(BvhPairSearch, RandomScenesMatchTheAllPairsReference) {
  std::mt19937 rng(20261218);
  std::size_t plane_pairs = 0, root_pairs = 0, pairs = 0;  // the scenes must exercise every kind
  for (int round = 0; round < 300; ++round) {
    RandomScene s = random_scene(rng);
    const LowPhyScene& scene = s.harness.scene();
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
    EXPECT_EQ(ignoring, reference(s, Filters::MaskAndIgnores)) << "round " << round;

    using Grouped = BvhBroadPhase<
        TraversalFilters<BvhDisableSelfCollisionFilter>,
        PairFilters<DisableSelfCollisionPairFilter, CollisionMaskPairFilter, CollisionIgnorePairFilter>>;
    const Grouped grouped({{{BvhDisableSelfCollisionFilter{s.groups, self, subtree}}},
                           {{DisableSelfCollisionPairFilter{s.groups}, CollisionMaskPairFilter{},
                             CollisionIgnorePairFilter{s.ignores}}}});
    const PairSet grouped_pairs = as_set(s.harness.run(grouped));
    EXPECT_EQ(grouped_pairs, reference(s, Filters::GroupsMaskAndIgnores)) << "round " << round;
  }
  EXPECT_GT(plane_pairs, 100u);
  EXPECT_GT(root_pairs, 100u);
  EXPECT_GT(pairs, 1000u);
}

}  // namespace
