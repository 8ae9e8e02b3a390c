// Pair slots, concave reduction entries and their reset.

#include <cstdint>

#include <Eigen/Core>
#include <gtest/gtest.h>

#include "tarven_testing/fault_message.hpp"
#include "narrow_phase_fixtures.hpp"
#include "phys_collision/collision_tasks/reduction.hpp"

namespace {

using namespace phys_collision::collision_tasks;
using namespace phys_collision::collision_tasks::reduction;
using phys_collision::convex_contact_manifold::ConvexContactManifold;
using namespace narrow_phase_fixtures;

/// A manifold with `count` contacts at x = first, first + 1, …, depths 0.1, normal n.
ConvexContactManifold manifold_with(std::uint64_t count, float first, const Eigen::Vector3f& n) {
  // Contacts beyond `count` keep their defaults, and `count` must fit the manifold's fixed contact
  // array; these tests go up to 4.
  ConvexContactManifold manifold;
  manifold.count = count;
  manifold.offset_b = Eigen::Vector3f(0.0f, 1.0f, 0.0f);
  manifold.normal = n;
  for (std::uint64_t i = 0; i < count; ++i) {
    // Feature ids restart at 0 in each manifold, so contacts of different children are told apart
    // by their offset and normal, not by id.
    manifold.contacts[i] = {Eigen::Vector3f(first + static_cast<float>(i), 0.0f, 0.0f), 0.1f,
                            static_cast<std::uint32_t>(i)};
  }
  return manifold;
}

TEST(ReductionContext, DirectPairsReportOnlyManifoldsWithContacts) {
  BatchesReductionContext context;
  RecordingCallback callback;
  const PairHandle empty = context.create_reduction_pair(7);
  const PairHandle touching = context.create_reduction_pair(8);
  // A direct pair is finished by a single completion; with no contacts, the callback is not called
  // at all.
  context.on_pair_complete(empty, ConvexContactManifold{}, callback);
  context.on_pair_complete(touching, manifold_with(2, 0.0f, Eigen::Vector3f::UnitY()), callback);
  ASSERT_EQ(callback.reports.size(), 1u);
  EXPECT_EQ(callback.reports[0].pair_id, 8u);
  EXPECT_EQ(callback.reports[0].convex().count, 2u);
  EXPECT_EQ(callback.reports[0].convex().normal, Eigen::Vector3f::UnitY());
}

TEST(ReductionContext, ASplitPairReportsOnceWhenItsLastChildCompletes) {
  BatchesReductionContext context;
  RecordingCallback callback;
  const PairHandle pair = context.create_reduction_pair(5);
  context.set_to_concave_reduction(pair);
  EXPECT_EQ(context.slot(pair).state, PairSlotState::Concave);
  // Set before any child completes, because the report is triggered by the completed count
  // reaching this number.
  context.concave_entry(pair).expected_children = 3;

  // Unit length, as 0.36 + 0.64 = 1, and different from +y so that each contact's own normal can
  // be recognised after the merge.
  const Eigen::Vector3f tilted(0.6f, 0.8f, 0.0f);
  context.on_pair_complete(pair, manifold_with(1, 0.0f, Eigen::Vector3f::UnitY()), callback);
  context.on_pair_complete(pair, ConvexContactManifold{}, callback);  // a child without contact still counts
  EXPECT_TRUE(callback.reports.empty());
  // The third of three completions, so the report is made inside this call, even though one child
  // brought no contact.
  context.on_pair_complete(pair, manifold_with(1, 2.0f, tilted), callback);

  ASSERT_EQ(callback.reports.size(), 1u);
  EXPECT_EQ(callback.reports[0].pair_id, 5u);
  const auto& concave = callback.reports[0].concave();
  // Both children's contacts, each with its own normal; of equal depths the one
  // further along the tie-break axis comes first.
  ASSERT_EQ(concave.count, 2u);
  EXPECT_EQ(concave.contacts[0].offset, Eigen::Vector3f(2.0f, 0.0f, 0.0f));
  EXPECT_EQ(concave.contacts[0].normal, tilted);
  EXPECT_EQ(concave.contacts[0].offset_b, Eigen::Vector3f(0.0f, 1.0f, 0.0f));
  EXPECT_EQ(concave.contacts[1].offset, Eigen::Vector3f(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(concave.contacts[1].normal, Eigen::Vector3f::UnitY());

  // Reporting also clears the entry: both counters return to zero and the gathered contacts are
  // dropped, while the handle still finds the entry.
  const ReductionEntry& entry = context.concave_entry(pair);
  EXPECT_EQ(entry.expected_children, 0u);
  EXPECT_EQ(entry.completed_children, 0u);
  EXPECT_TRUE(entry.contacts.empty());
}

TEST(ReductionContext, ASplitPairWithoutContactsReportsNothing) {
  BatchesReductionContext context;
  RecordingCallback callback;
  const PairHandle pair = context.create_reduction_pair(5);
  context.set_to_concave_reduction(pair);
  context.concave_entry(pair).expected_children = 2;
  context.on_pair_complete(pair, ConvexContactManifold{}, callback);
  context.on_pair_complete(pair, ConvexContactManifold{}, callback);
  EXPECT_TRUE(callback.reports.empty());
  // The entry is cleared on the last completion even when there was nothing to report.
  EXPECT_EQ(context.concave_entry(pair).completed_children, 0u);
  EXPECT_EQ(context.concave_entry(pair).expected_children, 0u);
}

TEST(ReductionContext, ResetFreesEverySlotAndRetiresOldHandles) {
  BatchesReductionContext context;
  const PairHandle first = context.create_reduction_pair(1);
  const PairHandle second = context.create_reduction_pair(2);
  context.set_to_concave_reduction(second);
  // A handle packs the slot's generation in the upper 32 bits and its index in the lower 32: the
  // first slot is generation 1, index 0, and the second differs only in its index.
  EXPECT_EQ(first, 0x1'00000000u);
  EXPECT_EQ(second, 0x1'00000001u);

  context.reset();
  EXPECT_EQ(context.slot_count(), 0u);
  EXPECT_EQ(context.entry_count(), 0u);
  // The old handle still carries generation 1, so it is refused instead of reaching whatever pair
  // takes index 0 next.
  EXPECT_EQ(fault_message([&] { context.slot(first); }), "invalid pair handle");

  // Indices are reused from 0 upwards, each with its generation raised by one.
  EXPECT_EQ(context.create_reduction_pair(3), 0x2'00000000u);
  EXPECT_EQ(context.create_reduction_pair(4), 0x2'00000001u);
  // Index 2 was not in use before the reset, so it starts at generation 1 while the two reused
  // slots are at 2.
  EXPECT_EQ(context.create_reduction_pair(5), 0x1'00000002u);
  EXPECT_EQ(context.slot(0x2'00000001u).pair_id, 4u);
  // Index 1 held a concave pair before the reset; a reused slot starts as a direct one again.
  EXPECT_EQ(context.slot(0x2'00000001u).state, PairSlotState::Direct);
}

TEST(ReductionContext, ManyChildContactsSpillAndReduceToFour) {
  BatchesReductionContext context;
  RecordingCallback callback;
  const PairHandle pair = context.create_reduction_pair(9);
  context.set_to_concave_reduction(pair);
  // One more than the loop below completes, which keeps the entry open so that its gathered
  // contacts can be inspected before they are reduced.
  context.concave_entry(pair).expected_children = 6;
  // Six distinct unit normals, one for each child.
  const Eigen::Vector3f normals[] = {{0.0f, 1.0f, 0.0f}, {0.6f, 0.8f, 0.0f}, {0.0f, 0.8f, 0.6f},
                                     {-0.6f, 0.8f, 0.0f}, {0.0f, 0.8f, -0.6f}, {0.0f, 0.0f, 1.0f}};
  for (int child = 0; child < 5; ++child) {
    // Each child starts 4 further along x, so the contacts lie at x = 0, 1, …, 19 and no two
    // coincide.
    context.on_pair_complete(pair, manifold_with(4, 4.0f * static_cast<float>(child), normals[child]), callback);
  }
  EXPECT_TRUE(context.concave_entry(pair).contacts.spilled());  // 20 contacts, room for 16 inline
  // The sixth child brings the total to 24 contacts and sets off the reduction to four.
  context.on_pair_complete(pair, manifold_with(4, 20.0f, normals[5]), callback);
  ASSERT_EQ(callback.reports.size(), 1u);
  EXPECT_EQ(callback.reports[0].concave().count, 4u);

  context.reset();
  const PairHandle next = context.create_reduction_pair(10);
  context.set_to_concave_reduction(next);
  // A new split pair after the reset starts with inline storage, not with the heap buffer the
  // earlier pair grew.
  EXPECT_FALSE(context.concave_entry(next).contacts.spilled());
}

TEST(ReductionContext, HandlesThatNameNoSlotFault) {
  BatchesReductionContext context;
  RecordingCallback callback;
  EXPECT_EQ(fault_message([&] { context.on_pair_complete(NULL_PAIR_HANDLE, ConvexContactManifold{}, callback); }),
            "invalid pair handle");
  // This handle names a live slot, but the pair was never switched to concave reduction and so has
  // no entry; the fault message differs from that of a bad pair handle.
  const PairHandle direct = context.create_reduction_pair(1);
  EXPECT_EQ(fault_message([&] { context.concave_entry(direct); }), "invalid reduction entry handle");
}

}  // namespace
