#pragma once

// Collision plug-ins: shape kinds whose pairs are not tested as one convex pair (the
// height field). Batches::push hands such a pair to the plug-in registered under the
// shape's plug-in id; the plug-in splits it into child pairs in the batches, all
// reported together under one concave pair slot:
//
//   handle = context.reduction.create_reduction_pair(context.pair_id);
//   context.set_to_concave_reduction(handle);
//   … append children to context.batches, each with `handle` …
//   context.reduction.concave_entry(handle).expected_children = number of children;

#include <cstdint>
#include <memory>

#include "phys_collision/collision_tasks/pair_handle.hpp"
#include "phys_collision/collision_tasks/reduction.hpp"
#include "phys_collision/collision_tasks/shape_batches.hpp"
#include "phys_collision/collision_tasks/shape_pair_input.hpp"
#include "phys_collision/shapes/container.hpp"
#include "phys_collision/shapes/shape.hpp"
#include "phys_collision/shapes/shape_id.hpp"
#include "phys_collision/traits/collision_call_back.hpp"

namespace phys_collision::collision_plugin {

/// What push hands to a plug-in with the pair.
struct PairGenerateContext {
  collision_tasks::batches::ShapeBatches& batches;
  collision_tasks::reduction::BatchesReductionContext& reduction;
  /// The partner of the plug-in shape.
  const shapes::shape::Shape& other_shape;
  /// The plug-in shape's id in the set under its plug-in id.
  shapes::ShapeId plugin_shape;
  /// The caller's pair id.
  std::uint64_t pair_id;
  float margin;
  /// True when the plug-in shape was the first shape of the push.
  bool flipped;

  /// Makes `pair` a concave pair: its children's contacts are collected and
  /// reported together.
  void set_to_concave_reduction(collision_tasks::PairHandle pair) { reduction.set_to_concave_reduction(pair); }
};

class CollisionShapePlugin {
public:
  virtual ~CollisionShapePlugin() = default;

  virtual std::unique_ptr<CollisionShapePlugin> clone_box() const = 0;
  /// The key of the plug-in map, equal to the plug-in id stored in its shapes.
  virtual std::uint64_t plugin_id() const = 0;
  /// Called by Batches::clear.
  virtual void clear_pairs() = 0;
  /// Called once at the end of Batches::execute.
  virtual void solve_collision(const shapes::container::ShapeContainer* container,
                               collision_tasks::reduction::BatchesReductionContext& reduction,
                               traits::CollisionCallBack& callback) = 0;
  /// Called by Batches::push for every pair with a shape of this plug-in.
  virtual void on_pair_generate(PairGenerateContext& context, const collision_tasks::batches::ShapePairInput& pair,
                                const shapes::container::ShapeContainer* container) = 0;
};

}  // namespace phys_collision::collision_plugin
