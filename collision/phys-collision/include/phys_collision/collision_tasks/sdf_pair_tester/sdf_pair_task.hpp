#pragma once

// The task of the SDF batch: one pair at a time, seeds in the pair's query box are
// optimised, turned into candidates, merged and reduced to at most four contacts,
// reported as a concave manifold to the pair's caller.

#include <span>

#include "phys_collision/collision_tasks/pair_item.hpp"
#include "phys_collision/collision_tasks/reduction.hpp"
#include "phys_collision/collision_tasks/sdf_pair_settings.hpp"
#include "phys_collision/collision_tasks/sdf_pair_tester/contacts.hpp"
#include "phys_collision/collision_tasks/traits/pair_wide_test.hpp"
#include "phys_collision/concave_manifold/concave_manifold.hpp"
#include "phys_collision/shapes/container.hpp"
#include "phys_collision/traits/collision_call_back.hpp"

namespace phys_collision::collision_tasks::sdf_pair_tester {

/// The reduced contacts of one pair (an empty manifold when the pair is skipped: an
/// infinite margin, a side without view, no frame).
concave_manifold::ConcaveManifold test_sdf_pair(const SdfPair& pair,
                                                const shapes::container::ShapeContainer* container,
                                                const SdfPairOptions& options);

}  // namespace phys_collision::collision_tasks::sdf_pair_tester

namespace phys_collision::collision_tasks::traits {

template <>
struct SdfPairTask<batches::SdfPairItem> {
  /// Tests the pairs in order and reports each one with contacts to the caller's id
  /// of its pair slot, as a concave manifold. No container faults with "ShapeContainer
  /// is required for SDF pair collision" (also for an empty batch); a handle that
  /// names no pair slot faults with "invalid pair handle".
  static void execute_batch(std::span<const batches::SdfPairItem> items, reduction::BatchesReductionContext& reduction,
                            phys_collision::traits::CollisionCallBack& callback,
                            const shapes::container::ShapeContainer* container,
                            const batches::SdfPairSettings& settings);
};

}  // namespace phys_collision::collision_tasks::traits
