#pragma once

// The contact test of one pair of shape layouts, four pairs per call.
//
// Each pair kind's test is a specialisation
//
//   template <>
//   struct PairWideTest<CapsuleWide, CylinderWide> {
//     static void test(const CapsuleWide& a, const CylinderWide& b, const PairTestContext& context,
//                      Convex4ContactManifoldWide& manifold);
//   };
//
// declared in the tester's header, which src/collision_tasks/pair_testers.hpp lists
// so that the task table sees every specialisation. A test writes, for each lane
// below `context.pair_count`, the normal (from B towards A) and the slots it
// produces: contact offsets measured from A's position on A's surface, depths
// (positive for penetration), feature ids and exists masks.
//
// A pair kind without a specialisation has no test: its task faults with
// "no pair tester for <kind pair> pairs" as soon as its batch holds a pair, rather
// than reporting nothing.

#include <concepts>
#include <span>

#include "phys_collision/collision_tasks/pair_item.hpp"
#include "phys_collision/collision_tasks/reduction.hpp"
#include "phys_collision/collision_tasks/sdf_pair_settings.hpp"
#include "phys_collision/collision_tasks/traits/pair_test_context.hpp"
#include "phys_collision/convex_contact_manifold/convex4_contact_manifold_wide.hpp"
#include "phys_collision/shapes/container.hpp"
#include "phys_collision/traits/collision_call_back.hpp"

namespace phys_collision::collision_tasks::traits {

template <class ShapeWideA, class ShapeWideB>
struct PairWideTest {};

template <class A, class B>
concept HasPairWideTest = requires(const A& a, const B& b, const PairTestContext& context,
                                   convex_contact_manifold::Convex4ContactManifoldWide& manifold) {
  PairWideTest<A, B>::test(a, b, context, manifold);
};

/// A test that tells beforehand the lanes it would give no contact at all, whatever the
/// other lanes hold: its task tests only the other pairs, packed four to a packet.
template <class A, class B>
concept HasStartScreen = requires(const A& a, const B& b, const PairTestContext& context) {
  { PairWideTest<A, B>::parted_at_start(a, b, context) } -> std::same_as<wide::M32x4>;
};

/// The task of the SDF batch, specialised for `batches::SdfPairItem` by the SDF pair
/// tester:
///
///   static void execute_batch(std::span<const batches::SdfPairItem> items,
///                             reduction::BatchesReductionContext& reduction,
///                             phys_collision::traits::CollisionCallBack& callback,
///                             const shapes::container::ShapeContainer* container,
///                             const batches::SdfPairSettings& settings);
///
/// Without it a non-empty SDF batch faults with "no pair tester for Sdf pairs".
template <class Item>
struct SdfPairTask {};

template <class Item>
concept HasSdfPairTask = requires(std::span<const Item> items, reduction::BatchesReductionContext& reduction,
                                  phys_collision::traits::CollisionCallBack& callback,
                                  const shapes::container::ShapeContainer* container,
                                  const batches::SdfPairSettings& settings) {
  SdfPairTask<Item>::execute_batch(items, reduction, callback, container, settings);
};

}  // namespace phys_collision::collision_tasks::traits
