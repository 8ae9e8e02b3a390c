#pragma once

// The batched collision task shared by batches 1 to 39.
//
// A task packs its batch's items four at a time into a pair record, runs the pair
// kind's contact test once per four pairs (the last chunk with neutral lanes past
// its items), turns lanes whose pair arrived flipped back into the caller's order,
// and hands every lane's contacts to the reduction as one ConvexContactManifold,
// item by item. A test that can tell its contactless lanes beforehand
// (`HasStartScreen`) is given only the other pairs, four to a packet. Tasks differ
// only in their TaskTraits.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include <fmt/format.h>

#include "phys_collision/collision_tasks/batch_kind.hpp"
#include "phys_collision/collision_tasks/pair_handle.hpp"
#include "phys_collision/collision_tasks/pairs.hpp"
#include "phys_collision/collision_tasks/reduction.hpp"
#include "phys_collision/collision_tasks/shape_batches.hpp"
#include "phys_collision/collision_tasks/traits/pair_test_context.hpp"
#include "phys_collision/collision_tasks/traits/pair_wide_test.hpp"
#include "phys_collision/convex_contact_manifold/convex4_contact_manifold_wide.hpp"
#include "phys_collision/convex_contact_manifold/convex_contact_manifold.hpp"
#include "phys_collision/shapes/container.hpp"
#include "phys_collision/traits/collision_call_back.hpp"
#include "tarven_utils/fault.hpp"

namespace phys_collision::collision_tasks::traits {

/// Who makes sure the exists masks a task reads are current after a test.
enum class Masks : std::uint8_t {
  /// The test writes every mask the task reads, in every active lane.
  WrittenByTest,
  /// The test may leave masks untouched: the task clears all four before each call.
  ClearedBeforeTest,
};

/// A task: its batch, the record its lanes are gathered into (which fixes the two
/// shape layouts, and whether lanes can be flipped), the number of contact slots it
/// reads (0 … slots − 1) and its mask policy.
template <batches::BatchKind K, class Record, std::size_t Slots, Masks M = Masks::WrittenByTest>
  requires(Slots >= 1 && Slots <= 4)
struct TaskTraits {
  static constexpr batches::BatchKind kind = K;
  using PairRecord = Record;
  static constexpr std::size_t slots = Slots;
  static constexpr Masks masks = M;
};

/// Flip step, in lanes whose mask is set, for slots 0 … slots − 1:
///   offset ← offset + depth·normal − offset_b   (normal as the test wrote it)
/// then normal ← −normal and offset_b ← −offset_b. Depths and feature ids stay.
/// Afterwards the lane describes its pair in the order the caller pushed it.
void flip_lanes(convex_contact_manifold::Convex4ContactManifoldWide& manifold, wide::Vec3x4& offset_b,
                wide::M32x4 flip_mask, std::size_t slots);

/// Hands lanes 0 … lanes − 1 over to the reduction in lane order, each as one
/// manifold holding the existing contacts of slots 0 … slots − 1 in slot order
/// (with the lane's offset of B and normal when there is at least one).
void hand_over_lanes(const convex_contact_manifold::Convex4ContactManifoldWide& wide_manifold,
                     const wide::Vec3x4& offset_b, const std::array<PairHandle, 4>& handles, std::size_t lanes,
                     std::size_t slots, reduction::BatchesReductionContext& reduction,
                     phys_collision::traits::CollisionCallBack& callback);

template <class Traits>
struct CollisionTask {
  using Item = batches::BatchItem<Traits::kind>;
  using Record = typename Traits::PairRecord;
  using ShapeWideA = decltype(Record::shape_a);
  using ShapeWideB = decltype(Record::shape_b);

  /// Tests every item of the batch and hands each over, in item order, exactly once.
  static void execute_batch(std::span<const Item> items, reduction::BatchesReductionContext& reduction,
                            phys_collision::traits::CollisionCallBack& callback,
                            const shapes::container::ShapeContainer* container) {
    if (items.empty()) return;
    if constexpr (!HasPairWideTest<ShapeWideA, ShapeWideB>) {
      tarven_utils::fault(fmt::format("no pair tester for {} pairs", batches::name(Traits::kind)));
    } else if constexpr (HasStartScreen<ShapeWideA, ShapeWideB>) {
      execute_screened(items, reduction, callback, container);
    } else {
      // The loop's body in place, not through the helpers below: through them GCC compiles
      // the unscreened tasks' loops worse (humanoid100 1 % slower, with 169 instructions a
      // step more), as it once left the hull pairs' record gather out of line.
      static const wide::QuatX4 identity{};
      convex_contact_manifold::Convex4ContactManifoldWide manifold{};
      for (std::size_t first = 0; first < items.size(); first += 4) {
        const std::size_t count = std::min<std::size_t>(4, items.size() - first);
        Record record = pairs::wide_record<Record>(items.begin() + static_cast<std::ptrdiff_t>(first), count);
        if constexpr (Traits::masks == Masks::ClearedBeforeTest) manifold.clear_exists();

        const wide::QuatX4* orientation_a = &identity;
        if constexpr (requires { record.orientation_a; }) orientation_a = &record.orientation_a;
        PairTestContext context{record.margin, count, container, record.offset_b, *orientation_a,
                                record.orientation_b};
        if constexpr (requires { record.hull_answers; }) context.hull_answers = record.hull_answers;
        PairWideTest<ShapeWideA, ShapeWideB>::test(record.shape_a, record.shape_b, context, manifold);

        if constexpr (requires { record.flip_mask; }) {
          flip_lanes(manifold, record.offset_b, record.flip_mask, Traits::slots);
        }
        hand_over_lanes(manifold, record.offset_b, record.handles, count, Traits::slots, reduction, callback);
      }
    }
  }

 private:
  /// `execute_batch` for a test with a screen, which leaves many lanes of a packet without a
  /// search to run: the pairs it parts at the start hand over nothing (a Direct slot reports
  /// no empty manifold), and the others are tested four to a packet in item order. A Concave
  /// slot's pair is always tested, as its reduction counts each of its pieces.
  static void execute_screened(std::span<const Item> items, reduction::BatchesReductionContext& reduction,
                               phys_collision::traits::CollisionCallBack& callback,
                               const shapes::container::ShapeContainer* container) {
    convex_contact_manifold::Convex4ContactManifoldWide manifold{};
    std::array<Item, 4> kept{};
    std::size_t kept_count = 0;
    for (std::size_t first = 0; first < items.size(); first += 4) {
      const std::size_t count = std::min<std::size_t>(4, items.size() - first);
      const auto chunk = items.begin() + static_cast<std::ptrdiff_t>(first);
      Record record = pairs::wide_record<Record>(chunk, count);
      const wide::M32x4 parted = PairWideTest<ShapeWideA, ShapeWideB>::parted_at_start(
          record.shape_a, record.shape_b, context_of(record, count, container));
      if (kept_count == 0 && !parted.any()) {
        test_and_hand_over(record, count, manifold, reduction, callback, container);
        continue;
      }
      for (std::size_t lane = 0; lane < count; ++lane) {
        const Item& item = chunk[static_cast<std::ptrdiff_t>(lane)];
        if (parted.lane(lane) && reduction.slot(item.handle).state == reduction::PairSlotState::Direct) continue;
        kept[kept_count++] = item;
        if (kept_count < 4) continue;
        Record packed = pairs::wide_record<Record>(kept.begin(), 4);
        test_and_hand_over(packed, 4, manifold, reduction, callback, container);
        kept_count = 0;
      }
    }
    if (kept_count > 0) {
      Record packed = pairs::wide_record<Record>(kept.begin(), kept_count);
      test_and_hand_over(packed, kept_count, manifold, reduction, callback, container);
    }
  }

  /// The context of the `count` pairs of `record` (as `execute_batch` forms it).
  [[gnu::always_inline]] static PairTestContext context_of(const Record& record, std::size_t count,
                                                           const shapes::container::ShapeContainer* container) {
    static const wide::QuatX4 identity{};
    const wide::QuatX4* orientation_a = &identity;
    if constexpr (requires { record.orientation_a; }) orientation_a = &record.orientation_a;
    PairTestContext context{record.margin, count, container, record.offset_b, *orientation_a, record.orientation_b};
    if constexpr (requires { record.hull_answers; }) context.hull_answers = record.hull_answers;
    return context;
  }

  /// Tests the `count` pairs of `record` and hands each lane over, as `execute_batch` does.
  [[gnu::always_inline]] static void test_and_hand_over(Record& record, std::size_t count,
                                                        convex_contact_manifold::Convex4ContactManifoldWide& manifold,
                                                        reduction::BatchesReductionContext& reduction,
                                                        phys_collision::traits::CollisionCallBack& callback,
                                                        const shapes::container::ShapeContainer* container) {
    if constexpr (Traits::masks == Masks::ClearedBeforeTest) manifold.clear_exists();
    PairWideTest<ShapeWideA, ShapeWideB>::test(record.shape_a, record.shape_b, context_of(record, count, container),
                                               manifold);
    if constexpr (requires { record.flip_mask; }) {
      flip_lanes(manifold, record.offset_b, record.flip_mask, Traits::slots);
    }
    hand_over_lanes(manifold, record.offset_b, record.handles, count, Traits::slots, reduction, callback);
  }
};

}  // namespace phys_collision::collision_tasks::traits
