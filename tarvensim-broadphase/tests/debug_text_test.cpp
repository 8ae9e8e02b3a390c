// The debug texts of the broad-phase algorithms, their filter sets and filters.

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tarvensim_broadphase/broad_phase/brute_force_broad_phase.hpp"
#include "tarvensim_broadphase/broad_phase/bvh_broad_phase.hpp"
#include "tarvensim_broadphase/broad_phase/grid_broad_phase.hpp"

namespace {

using namespace tarvensim_broadphase::broad_phase;

// Compares the text that debug() gives for the filters, group summaries and broad-phase algorithms
// with literal strings, all in one table. The two builder functions make one filled filter each,
// and the matching constants hold the text expected of them. The algorithm cases wrap those same
// constants in their own outer text, so a change in how a nested filter prints shows up in several
// cases at once. The groups here, one set and one unset, print as Some(4) and None.
const std::vector<std::optional<IgnoreCollisionGroup>> kGroups{4, std::nullopt};

// The self and subtree lists differ only in their first entry, Empty against Mixed, so text that
// swapped the two lists would not match.
BvhDisableSelfCollisionFilter self_collision_filter() {
  return {kGroups,
          {IgnoreGroupSummary::empty(), IgnoreGroupSummary::single(4), IgnoreGroupSummary::ungrouped()},
          {IgnoreGroupSummary::mixed(), IgnoreGroupSummary::single(4), IgnoreGroupSummary::ungrouped()}};
}

// The pairs go in as (3, 7), (0, 9) but the expected text starts with (0, 9): the ignore set
// prints in ascending order, not in the order given.
FullPairFilter full_filter() {
  return {{DisableSelfCollisionPairFilter{kGroups}, CollisionMaskPairFilter{},
           CollisionIgnorePairFilter{{OrderedPair{3, 7}, OrderedPair{0, 9}}}}};
}

const std::string kFullFilterText =
    "(DisableSelfCollisionPairFilter { collider_ignore_groups: [Some(4), None] }, CollisionMaskPairFilter, "
    "CollisionIgnorePairFilter { collision_ignores: {OrderedPair { low: 0, high: 9 }, OrderedPair { low: 3, high: 7 "
    "}} })";
const std::string kSelfCollisionText =
    "BvhDisableSelfCollisionFilter { collider_ignore_groups: [Some(4), None], node_self_summaries: [Empty, "
    "Single(4), Ungrouped], node_subtree_summaries: [Mixed, Single(4), Ungrouped] }";

struct TextCase {
  const char* name;
  std::string text;
  std::string expected;
};

TEST(BroadPhaseDebugText, FiltersSummariesAndAlgorithms) {
  using Plain = BvhBroadPhase<AllPairs, PairFilters<CollisionMaskPairFilter>>;
  using Grouped = BvhBroadPhase<TraversalFilters<BvhDisableSelfCollisionFilter>, FullPairFilter>;
  // A tuple of one filter prints a comma before its closing bracket, while a longer tuple has none
  // there. The texts are made while the table is built, before the first comparison.
  const TextCase cases[] = {
      {"empty summary", debug(IgnoreGroupSummary::empty()), "Empty"},
      {"ungrouped summary", debug(IgnoreGroupSummary::ungrouped()), "Ungrouped"},
      {"single summary", debug(IgnoreGroupSummary::single(12)), "Single(12)"},
      {"mixed summary", debug(IgnoreGroupSummary::mixed()), "Mixed"},
      {"all pairs", debug(AllPairs{}), "AllPairs"},
      {"mask filter", debug(CollisionMaskPairFilter{}), "CollisionMaskPairFilter"},
      {"group filter", debug(DisableSelfCollisionPairFilter{kGroups}),
       "DisableSelfCollisionPairFilter { collider_ignore_groups: [Some(4), None] }"},
      {"empty ignore set", debug(CollisionIgnorePairFilter{}), "CollisionIgnorePairFilter { collision_ignores: {} }"},
      {"pair tuple of one", debug(PairFilters<CollisionMaskPairFilter>{}), "(CollisionMaskPairFilter,)"},
      {"full pair tuple", debug(full_filter()), kFullFilterText},
      {"self-collision traversal filter", debug(self_collision_filter()), kSelfCollisionText},
      {"traversal tuple", debug(TraversalFilters<BvhDisableSelfCollisionFilter>{{self_collision_filter()}}),
       "(" + kSelfCollisionText + ",)"},
      {"plain bvh", Plain({AllPairs{}, PairFilters<CollisionMaskPairFilter>{}}).debug(),
       "BvhBroadPhase { filter: BvhFilterSet { traversal_filter: AllPairs, pair_filter: "
       "(CollisionMaskPairFilter,) } }"},
      {"grouped bvh", Grouped({{{self_collision_filter()}}, full_filter()}).debug(),
       "BvhBroadPhase { filter: BvhFilterSet { traversal_filter: (" + kSelfCollisionText +
           ",), pair_filter: " + kFullFilterText + " } }"},
      {"grid", GridBroadPhase(full_filter()).debug(), "GridBroadPhase { filter: " + kFullFilterText + " }"},
      {"brute force", BruteForceBroadPhase(full_filter()).debug(),
       "BruteForceBroadPhase { filter: " + kFullFilterText + " }"},
  };
  // A mismatch does not stop the loop, so one run names each case whose text changed.
  for (const TextCase& c : cases) EXPECT_EQ(c.text, c.expected) << c.name;
}

}  // namespace
