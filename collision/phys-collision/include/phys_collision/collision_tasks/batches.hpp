#pragma once

// The front door of the narrow phase.
//
// Per detection pass the contact pipeline calls `clear`, then `push` for every
// candidate pair, then `execute` once. Push sorts each pair by its two shape kinds
// into the batch of the task that handles that kind pair (exchanging the shapes
// when the pair arrives in the reverse of the batch's order), or hands it to the
// plug-in of a plug-in shape. Execute runs the 39 four-lane tasks in batch order,
// then the SDF pair task, then every plug-in, and reports each pair that has
// contacts once through the callback, in the caller's order (A, B). Clear forgets
// all pairs and keeps all storage. One thread at a time.

#include <cstdint>
#include <map>
#include <memory>

#include "phys_collision/collision_plugin.hpp"
#include "phys_collision/collision_tasks/reduction.hpp"
#include "phys_collision/collision_tasks/sdf_pair_settings.hpp"
#include "phys_collision/collision_tasks/shape_batches.hpp"
#include "phys_collision/collision_tasks/shape_pair_input.hpp"
#include "phys_collision/shapes/container.hpp"
#include "phys_collision/traits/collision_call_back.hpp"

namespace phys_collision::collision_tasks::batches {

struct Batches {
  ShapeBatches shape_batches;
  reduction::BatchesReductionContext reduction;
  /// Plug-ins by plug-in id, filled by the owner right after construction.
  std::map<std::uint64_t, std::unique_ptr<collision_plugin::CollisionShapePlugin>> plugins;
  SdfPairSettings sdf_settings;

  /// Routes one pair (see `route`). A batched pair takes a new pair slot for
  /// `pair_id` and is appended to its batch with `margin`; a plug-in shape's pair
  /// goes to its plug-in with `container`; a dropped pair leaves everything as it
  /// was. Faults with "plugin not found" when no plug-in is registered under a
  /// plug-in shape's id.
  void push(std::uint64_t pair_id, const ShapePairInput& pair, const shapes::container::ShapeContainer* container,
            float margin);

  /// Runs every batch through its task, then every plug-in's `solve_collision`.
  void execute(const shapes::container::ShapeContainer* container, phys_collision::traits::CollisionCallBack& callback);

  /// Empties the batches (capacity kept), frees every pair slot and reduction entry,
  /// and calls `clear_pairs` on every plug-in.
  void clear();
};

}  // namespace phys_collision::collision_tasks::batches
