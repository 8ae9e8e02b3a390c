// Collider pair filters and their tuples; ignore-group summaries.

#include <gtest/gtest.h>

#include "broadphase_fixtures.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_broadphase/broad_phase/pair_filters.hpp"
#include "tarvensim_broadphase/broad_phase/traversal_filters.hpp"

namespace {

using namespace bp_fixtures;
using namespace tarvensim_broadphase::broad_phase;
using tarvensim_broadphase::interface::QueryCollider;

/// A scene of `n` spheres on the world link with the given masks.
struct MaskScene {
  // Makes one collider for each mask, in order, so the indices given to accept_pair are positions
  // in this list.
  explicit MaskScene(std::vector<tarvensim_core::model::collider::CollisionMask> masks) {
    for (const auto& m : masks) {
      Collider c;
      c.shape = sphere(1.0f);
      c.collision_mask = m;
      colliders.push_back(c);
    }
  }
  QueryCollider query() const { return QueryCollider{colliders, 1, {}}; }
  std::vector<Collider> colliders;
};

struct MaskCase {
  std::uint32_t group_a, with_a, group_b, with_b;
  bool accepted;
};

TEST(PairFilters, CollisionMasks) {
  // One direction is enough: 1/0 against 0/1 is accepted because group 1 meets the other's mask 1,
  // though 0 & 0 gives nothing the other way. 4/3 against 8/3 is refused, since 4 & 3 and 8 & 3
  // are both 0.
  const MaskCase cases[] = {{1, 1, 2, 2, false}, {1, 2, 2, 1, true}, {1, 0, 0, 1, true}, {1, 1, 1, 1, true},
                            {4, 3, 8, 3, false}};
  for (const MaskCase& c : cases) {
    const MaskScene scene({{c.group_a, c.with_a}, {c.group_b, c.with_b}});
    EXPECT_EQ(CollisionMaskPairFilter{}.accept_pair(scene.query(), 0, 1), c.accepted)
        << c.group_a << "/" << c.with_a << " vs " << c.group_b << "/" << c.with_b;
    EXPECT_EQ(CollisionMaskPairFilter{}.accept_pair(scene.query(), 1, 0), c.accepted);
  }
}

TEST(PairFilters, SelfCollisionGroups) {
  const DisableSelfCollisionPairFilter filter{{5, 5, std::nullopt, std::nullopt, 6}};
  const MaskScene scene({{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}});
  struct Case {
    std::uint64_t a, b;
    // Colliders 2 and 3 both have no group and still pair: an unset group does not count as a
    // shared one.
    bool accepted;
  } const cases[] = {{0, 1, false}, {0, 2, true}, {2, 3, true}, {0, 4, true}, {1, 0, false}};
  for (const Case& c : cases) EXPECT_EQ(filter.accept_pair(scene.query(), c.a, c.b), c.accepted) << c.a << ", " << c.b;
}

TEST(PairFilters, IgnoreSetInEitherOrder) {
  const CollisionIgnorePairFilter filter{{OrderedPair{3, 7}}};
  const MaskScene scene(std::vector<tarvensim_core::model::collider::CollisionMask>(9));
  EXPECT_FALSE(filter.accept_pair(scene.query(), 3, 7));
  // The set stores pairs with the lower index first, so the filter has to order its arguments
  // before it looks them up.
  EXPECT_FALSE(filter.accept_pair(scene.query(), 7, 3));
  EXPECT_TRUE(filter.accept_pair(scene.query(), 3, 8));
  EXPECT_TRUE(CollisionIgnorePairFilter{}.accept_pair(scene.query(), 3, 3));  // empty set: not consulted
}

/// A filter that must not be asked.
struct MustNotBeAsked {
  bool accept_pair(const QueryCollider&, std::uint64_t, std::uint64_t) const {
    tarven_utils::fault("asked");
  }
};

TEST(PairFilters, TupleStopsAtTheFirstRefusal) {
  const MaskScene scene({{1, 1}, {2, 2}, {1, 1}});
  const PairFilters<CollisionMaskPairFilter, MustNotBeAsked> refusing{};
  // Masks 1/1 and 2/2 refuse each other, so the second filter is not reached; if it were, its
  // fault would fail the test.
  EXPECT_FALSE(refusing.accept_pair(scene.query(), 0, 1));
  // Colliders 0 and 2 have equal masks, so the first filter accepts and the second one is really
  // asked.
  EXPECT_THROW((void)refusing.accept_pair(scene.query(), 0, 2), tarven_utils::Fault);
  const PairFilters<CollisionMaskPairFilter, CollisionIgnorePairFilter> both{
      {CollisionMaskPairFilter{}, CollisionIgnorePairFilter{{OrderedPair{0, 2}}}}};
  // The masks of 0 and 2 agree, so this refusal can only come from the ignore set, the last filter
  // in the tuple.
  EXPECT_FALSE(both.accept_pair(scene.query(), 2, 0));
  EXPECT_TRUE(PairFilters<AllPairs>{}.accept_pair(scene.query(), 0, 1));
}

TEST(PairFilters, SummaryJoin) {
  using S = IgnoreGroupSummary;
  // Empty leaves the other side unchanged, equal summaries stay as they are, and differing ones
  // become mixed, which also holds for ungrouped with a single group. Mixed stays mixed.
  struct Case {
    S a, b, joined;
  } const cases[] = {
      {S::empty(), S::single(3), S::single(3)}, {S::ungrouped(), S::ungrouped(), S::ungrouped()},
      {S::single(2), S::single(2), S::single(2)}, {S::single(2), S::single(3), S::mixed()},
      {S::ungrouped(), S::single(1), S::mixed()}, {S::mixed(), S::empty(), S::mixed()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a.join(c.b), c.joined);
    // The join must not depend on which side comes first, so each case is also run with its
    // operands swapped.
    EXPECT_EQ(c.b.join(c.a), c.joined);
  }
}

}  // namespace
