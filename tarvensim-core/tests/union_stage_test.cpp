/*
 * Checks how articulations are gathered into islands, and inside an island into groups, from the
 * couplings that plug-ins declare. Most tests add link or DOF pairs to a small model, run the
 * union stage alone through `union_of`, and compare the result, reduced by `layout_of`, with a
 * literal layout. Constraint couplings join islands but leave groups apart, while damping
 * couplings join groups and with them their islands. The last tests skip the stage and pass keys
 * straight to the hierarchy, to pin down its faults and when it may keep a layout.
 */
#include <cstdint>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tarven_testing/fault_message.hpp"
#include "step_fixtures.hpp"
#include "tarvensim_core/pipeline/constraints/island/constraint_island_hierarchy.hpp"
#include "tarvensim_core/pipeline/constraints/island/union_find.hpp"
#include "tarvensim_core/pipeline/union/union_stage.hpp"
#include "test_plugins.hpp"

namespace {

using namespace step_fixtures;
using tarvensim_core::pipeline::constraints::island::ConstraintIslandHierarchy;
using tarvensim_core::pipeline::constraints::island::UnionFind;
using test_plugins::add_constraint_plugin;
using test_plugins::add_damping_plugin;
using test_plugins::DofPairDamper;
using test_plugins::LinkCoupling;

TEST(UnionFind, UnitesByRankAndCompressesPaths) {
  UnionFind forest;
  forest.reset(4);
  EXPECT_EQ(forest.parents, (std::vector<std::uint32_t>{0, 1, 2, 3}));
  forest.unite(0, 1);  // equal ranks: 1 goes under 0, whose rank grows
  forest.unite(2, 1);  // rank 1 < 2: 2 goes under 0
  forest.unite(3, 2);
  // Ranks start at 1. Only the first union met equal ranks, so 0 has grown once, to 2; the other
  // two hung a root of rank 1 under it.
  EXPECT_EQ(forest.ranks[0], 2);
  EXPECT_EQ(forest.find(3), 0u);
  EXPECT_EQ(forest.parents, (std::vector<std::uint32_t>{0, 0, 0, 0}));
  // A reset makes the first n singletons again; the arrays only grow.
  forest.reset(2);
  // Entries 2 and 3 lie beyond the new count and keep their old parent 0, so the array's length
  // does not tell how many elements are in use.
  EXPECT_EQ(forest.parents, (std::vector<std::uint32_t>{0, 1, 0, 0}));
  EXPECT_EQ(forest.ranks, (std::vector<std::uint8_t>{1, 1, 1, 1}));
  forest.reset(6);
  EXPECT_EQ(forest.find(5), 5u);
  EXPECT_EQ(fault_message([&] { forest.find(6); }), "union-find element 6 out of range (6)");
}

/// The hierarchy a `UnionStage` run lays out.
ConstraintIslandHierarchy union_of(Model& model) {
  // World and pipeline data are new for each call, so no layout carries over between calls. The
  // hierarchy is returned by value because `pipeline_data` ends with this function.
  tarvensim_core::data::InstanceState world = tarvensim_core::data::LowDataBuilder::build(model);
  tarvensim_core::data::PipelineData pipeline_data;
  tarvensim_core::pipeline::union_::UnionStage{}.run_with_mems({model, world, pipeline_data},
                                                               tarven_utils::mem::MEM_POOL());
  return pipeline_data.data.get<ConstraintIslandHierarchy>();
}

/// Per island: its articulations (scene indices) in order, and per group its DOF count.
struct Layout {
  std::vector<std::vector<std::uint64_t>> articulations;
  std::vector<std::vector<std::uint64_t>> group_dofs;
  bool operator==(const Layout&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and prints both layouts when a comparison
// fails.
void PrintTo(const Layout& layout, std::ostream* out) {
  *out << ::testing::PrintToString(layout.articulations) << " " << ::testing::PrintToString(layout.group_dofs);
}

Layout layout_of(const ConstraintIslandHierarchy& h) {
  Layout layout;
  for (const auto& island : h.islands) {
    auto& articulations = layout.articulations.emplace_back();
    // An island owns a contiguous range of the shared `articulations` array, and likewise of
    // `groups`; the entry's own field gives the scene index, which differs from e once islands
    // reorder the articulations.
    for (std::uint64_t e = island.articulation_start; e < island.articulation_start + island.num_articulation; ++e) {
      articulations.push_back(h.articulations[e].articulation);
    }
    auto& groups = layout.group_dofs.emplace_back();
    for (std::uint64_t g = island.group_start; g < island.group_start + island.num_groups; ++g) {
      groups.push_back(h.groups[g].num_dofs);
    }
  }
  return layout;
}

TEST(UnionStage, UncoupledArticulationsAreOneIslandEach) {
  Model model = three_articulations();
  const ConstraintIslandHierarchy h = union_of(model);
  // The expected values used throughout fix the numbering: DOFs 0 and 1 belong to articulation 0,
  // DOF 2 to articulation 1 and DOF 3 to articulation 2.
  EXPECT_EQ(layout_of(h), (Layout{{{0}, {1}, {2}}, {{2}, {1}, {1}}}));
  ASSERT_EQ(h.islands.size(), 3u);
  // Block offsets: sums of the squares of the earlier articulations' DOF counts.
  EXPECT_EQ(h.islands[0].block_offset, 0u);
  EXPECT_EQ(h.islands[1].block_offset, 4u);
  EXPECT_EQ(h.islands[2].block_offset, 5u);
  EXPECT_EQ(h.total_block_size, 6u);
  EXPECT_EQ(h.articulation_slots, (std::vector<std::uint64_t>{0, 1, 2}));
  EXPECT_EQ(h.dof_to_local, (std::vector<std::uint64_t>{0, 1, 0, 0}));
}

TEST(UnionStage, OneArticulationIsOneIslandOfOneGroupWhateverIsCoupled) {
  // Links 1 and 2, and DOFs 0 and 1, sit in the same articulation, so both couplings unite it with
  // itself and the layout must not change.
  for (const bool coupled : {false, true}) {
    SCOPED_TRACE(coupled);
    Model model = scene_model(hinge_scene(pendulum_link(), pendulum_link(1)), Options{});
    if (coupled) {
      add_constraint_plugin(model,
                            std::make_unique<LinkCoupling>(std::vector<std::pair<std::uint64_t, std::uint64_t>>{{1, 2}}));
      add_damping_plugin(
          model, std::make_unique<DofPairDamper>(std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 1}}, 1.0f));
    }
    const ConstraintIslandHierarchy h = union_of(model);
    EXPECT_EQ(layout_of(h), (Layout{{{0}}, {{2}}}));
    EXPECT_EQ(h.total_block_size, 4u);
    EXPECT_EQ(h.dof_to_local, (std::vector<std::uint64_t>{0, 1}));
  }
}

TEST(UnionStage, ASceneWithoutArticulationsHasAnEmptyHierarchy) {
  Model model = scene_model(finished(LowPhySceneBuilder{Options{}}), Options{});
  const ConstraintIslandHierarchy h = union_of(model);
  EXPECT_TRUE(h.islands.empty());
  EXPECT_TRUE(h.articulations.empty());
  EXPECT_EQ(h.total_block_size, 0u);
}

TEST(UnionStage, ConstraintCouplingMakesOneIslandOfSeparateGroups) {
  Model model = three_articulations();
  // A constraint with the world link unites nothing.
  add_constraint_plugin(model, std::make_unique<LinkCoupling>(
                                   std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 3}, {2, 0}, {3, 4}}));
  const ConstraintIslandHierarchy h = union_of(model);
  EXPECT_EQ(layout_of(h), (Layout{{{0}, {1, 2}}, {{2}, {1, 1}}}));
  // Two separate groups of one DOF take 1² + 1² = 2 entries; a single merged group would take (1 +
  // 1)² = 4.
  EXPECT_EQ(h.islands[1].block_size, 2u);
  // A group's block offset counts from the start of its island: this is 1, past the 1 by 1 block
  // of group 1, although the island itself begins after articulation 0's 4 entries.
  EXPECT_EQ(h.groups[2].block_offset, 1u);
  // Local DOF indices run through the whole island and do not restart per group: DOF 3 gets 1,
  // after DOF 2, though it is the first DOF of its own group. The two offsets below show the same
  // difference.
  EXPECT_EQ(h.dof_to_local, (std::vector<std::uint64_t>{0, 1, 0, 1}));
  EXPECT_EQ(h.articulations[2].group_dof_offset, 0u);
  EXPECT_EQ(h.articulations[2].island_dof_offset, 1u);
}

TEST(UnionStage, ADofListUnitesTheIslandsOfItsArticulations) {
  Model model = three_articulations();
  // The empty list must be accepted and unite nothing. In the other, DOFs 3, 1 and 0 belong to
  // articulations 2, 0 and 0, so articulation 2 comes first and wins the tie of equal ranks.
  add_constraint_plugin(model, std::make_unique<LinkCoupling>(std::vector<std::pair<std::uint64_t, std::uint64_t>>{},
                                                              std::vector<std::vector<std::uint64_t>>{{}, {3, 1, 0}}));
  // Articulation 2 (DOF 3) is the anchor: the island's root, after island root 1.
  EXPECT_EQ(layout_of(union_of(model)), (Layout{{{1}, {0, 2}}, {{1}, {2, 1}}}));
}

TEST(UnionStage, DampingCouplingMakesOneGroupWithOneBlock) {
  Model model = three_articulations();
  add_damping_plugin(
      model, std::make_unique<DofPairDamper>(std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 3}}, 1.0f));
  const ConstraintIslandHierarchy h = union_of(model);
  // One group of 3 DOFs, where a constraint between the same articulations would leave groups of 2
  // and 1.
  EXPECT_EQ(layout_of(h), (Layout{{{0, 2}, {1}}, {{3}, {1}}}));
  EXPECT_EQ(h.islands[0].block_size, 9u);  // (2 + 1)²
  EXPECT_EQ(h.articulation_slots, (std::vector<std::uint64_t>{0, 2, 1}));
  // DOF 3 follows the two DOFs of articulation 0 in the merged group and gets 2, while DOF 2
  // starts its own island at 0.
  EXPECT_EQ(h.dof_to_local, (std::vector<std::uint64_t>{0, 1, 0, 2}));
  EXPECT_EQ(h.articulations[1].group_dof_offset, 2u);
}

TEST(UnionStage, GroupsFollowTheirRootsAndArticulationsTheirIndices) {
  Model model = three_articulations();
  add_constraint_plugin(
      model, std::make_unique<LinkCoupling>(std::vector<std::pair<std::uint64_t, std::uint64_t>>{{1, 3}, {3, 4}}));
  // Uniting articulation 2 with 0 makes 2 the root of their group, after group root 1.
  add_damping_plugin(
      model, std::make_unique<DofPairDamper>(std::vector<std::pair<std::uint64_t, std::uint64_t>>{{3, 0}}, 1.0f));
  const ConstraintIslandHierarchy h = union_of(model);
  EXPECT_EQ(layout_of(h), (Layout{{{1, 0, 2}}, {{1, 3}}}));
  // The island's order is articulation 1, 0, 2, so DOF 2 comes first, then DOFs 0 and 1, then DOF
  // 3. The blocks take 1² + 3² = 10 entries.
  EXPECT_EQ(h.dof_to_local, (std::vector<std::uint64_t>{1, 2, 0, 3}));
  EXPECT_EQ(h.groups[1].block_offset, 1u);
  EXPECT_EQ(h.total_block_size, 10u);
}

TEST(UnionStage, DisabledConstraintsStillLetDampersCouple) {
  struct Case {
    bool disable_constraints, disable_damping;
    Layout layout;
  };
  // The link pair {2, 3} ties articulations 0 and 1, the damper on DOFs 0 and 3 ties 0 and 2. Each
  // row shows what is left: the damper's merged group of 3, nothing, or the constraint's island
  // with groups of 2 and 1.
  for (const Case& c : std::vector<Case>{{true, false, {{{0, 2}, {1}}, {{3}, {1}}}},
                                         {true, true, {{{0}, {1}, {2}}, {{2}, {1}, {1}}}},
                                         {false, true, {{{0, 1}, {2}}, {{2, 1}, {1}}}}}) {
    Options options;
    options.disable_constraints = c.disable_constraints;
    options.disable_damping = c.disable_damping;
    Model model = three_articulations(options);
    add_constraint_plugin(model,
                          std::make_unique<LinkCoupling>(std::vector<std::pair<std::uint64_t, std::uint64_t>>{{2, 3}}));
    add_damping_plugin(
        model, std::make_unique<DofPairDamper>(std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 3}}, 1.0f));
    EXPECT_EQ(layout_of(union_of(model)), c.layout)
        << "disable_constraints " << c.disable_constraints << ", disable_damping " << c.disable_damping;
  }
}

TEST(ConstraintIslandHierarchy, KeysOfAMissingArticulationFault) {
  Model model = three_articulations();
  ConstraintIslandHierarchy h;
  // A key reads as island root, group root, articulation. The first key is valid, so the fault
  // comes from the second, partway through the list.
  const tarvensim_core::pipeline::constraints::island::HierarchicalKey keys[] = {{0, 0, 0}, {0, 0, 7}};
  EXPECT_EQ(fault_message([&] { h.rebuild(model, keys); }), "articulation index 7 out of range (3)");
  // The same object must be usable after a fault, and an empty key list must clear it.
  h.rebuild(model, {});
  EXPECT_TRUE(h.articulation_slots.empty());
  EXPECT_EQ(h.total_block_size, 0u);
}

TEST(ConstraintIslandHierarchy, SameKeysKeepTheLayoutUntilTheModelChanges) {
  using tarvensim_core::pipeline::constraints::island::HierarchicalKey;
  Model chain_first = three_articulations();  // articulations of 2, 1 and 1 DOFs
  Model singles = scene_model(hinge_scene(pendulum_link(), pendulum_link(), pendulum_link()), {});
  const HierarchicalKey apart[] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
  // One island with two groups: articulations 0 and 1 share group root 0, articulation 2 stands
  // alone. For the first model that gives (2 + 1)² + 1² = 10 entries.
  const HierarchicalKey joined[] = {{0, 0, 0}, {0, 0, 1}, {0, 2, 2}};
  ConstraintIslandHierarchy h;
  h.rebuild(chain_first, apart);
  const Layout first{{{0}, {1}, {2}}, {{2}, {1}, {1}}};
  EXPECT_EQ(layout_of(h), first);
  h.rebuild(chain_first, apart);
  EXPECT_EQ(layout_of(h), first);
  h.rebuild(chain_first, joined);
  EXPECT_EQ(layout_of(h), (Layout{{{0, 1, 2}}, {{3, 1}}}));
  EXPECT_EQ(h.total_block_size, 10u);
  // The same keys for another model lay it out anew.
  h.prepare_for_model(singles);
  // These keys equal those of the last rebuild, so comparing keys alone would keep the old 10
  // entries. With three one-DOF articulations the right size is (1 + 1)² + 1² = 5.
  h.rebuild(singles, joined);
  EXPECT_EQ(layout_of(h), (Layout{{{0, 1, 2}}, {{2, 1}}}));
  EXPECT_EQ(h.total_block_size, 5u);
  // A layout that faulted is not kept: the same keys fault again.
  const HierarchicalKey missing[] = {{0, 0, 0}, {0, 0, 7}};
  // The second attempt is the point: if the keys were remembered before the layout succeeded, it
  // would be taken as unchanged and return without a fault.
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_EQ(fault_message([&] { h.rebuild(singles, missing); }), "articulation index 7 out of range (3)");
  }
}

}  // namespace
