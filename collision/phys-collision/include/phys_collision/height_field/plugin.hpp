#pragma once

// The collision plug-in of height fields. A shape against terrain is not one convex
// pair: the plug-in finds the cells under the partner's box and pushes one child
// pair per triangle whose bound meets the box into the batch that pairs the
// partner's kind with height-field triangles. All children share one concave pair
// slot, so their contacts come back reduced into one manifold for the caller's pair.
//
// A triangle's bound spans its x and z ranges and, in y, everything from −FLT_MAX up
// to its highest vertex: a partner sunk below the surface still meets it. Triangles
// with a non-finite vertex are never candidates. A height field against an infinite
// plane or another height field yields no children and is never reported.

#include <cstddef>
#include <cstdint>
#include <memory>

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "phys_collision/collision_plugin.hpp"
#include "phys_collision/height_field/shape.hpp"
#include "phys_collision/shapes/container.hpp"
#include "phys_geom/aabb3.hpp"

namespace phys_collision::height_field::plugin {

/// The partner placed in the height field's frame and the cells it may touch.
struct MidPhaseResult {
  /// World orientation of the partner shape.
  Eigen::Quaternionf partner_orientation = Eigen::Quaternionf::Identity();
  /// World orientation of the height field.
  Eigen::Quaternionf field_orientation = Eigen::Quaternionf::Identity();
  /// The partner's local box, moved into the field's frame and boxed again.
  phys_geom::aabb3::Aabb3 box;
  /// Candidate cells: columns first … last and rows first … last, inclusive; indices
  /// past the grid are skipped by the caller.
  std::size_t first_column = 0;
  std::size_t first_row = 0;
  std::size_t last_column = 0;
  std::size_t last_row = 0;
  /// Position of the height field minus position of the partner, world axes.
  Eigen::Vector3f offset = Eigen::Vector3f::Zero();
  bool flipped = false;
};

class HeightFieldPlugin final : public collision_plugin::CollisionShapePlugin {
public:
  /// Also the key of the height-field set and the plug-in id of every height field.
  static constexpr std::uint64_t PLUGIN_ID = shapes::container::HEIGHT_FIELD_SET_KEY;

  std::unique_ptr<CollisionShapePlugin> clone_box() const override;
  std::uint64_t plugin_id() const override { return PLUGIN_ID; }
  /// The plug-in keeps no pairs: nothing to clear.
  void clear_pairs() override {}
  /// The children are tested and reduced by the batches: nothing left to solve.
  void solve_collision(const shapes::container::ShapeContainer*, collision_tasks::reduction::BatchesReductionContext&,
                       traits::CollisionCallBack&) override {}
  /// Splits the pushed pair into triangle child pairs under one concave pair slot
  /// whose expected child count is the number pushed. Faults: no container "shape
  /// container is required for height fields"; no height-field set or an unresolved
  /// id "height field must exist"; a hull partner that does not resolve "hull must
  /// exist".
  void on_pair_generate(collision_plugin::PairGenerateContext& context,
                        const collision_tasks::batches::ShapePairInput& pair,
                        const shapes::container::ShapeContainer* container) override;

  /// With e = ±offset_b (the field's position minus the partner's), q_o the
  /// partner's and q_f the field's orientation (exchanged when `flipped`):
  /// the partner's box corners p map to conj(q_f)·q_o·p + conj(q_f)·(−e) and are
  /// boxed; the cell range is
  ///   first = ⌊max(min + h, 0)/d⌋,  last = min(count, ⌊max(max + h, 0)/d⌋)
  /// per axis (x columns, z rows). `orientation_a` is a working copy of the pushed
  /// orientation of A and holds q_f afterwards.
  static void mid_phase(MidPhaseResult& result, const shape::HeightField& field, const Eigen::Vector3f& offset_b,
                        Eigen::Quaternionf& orientation_a, const Eigen::Quaternionf& orientation_b,
                        const phys_geom::aabb3::Aabb3& partner_box, bool flipped);
};

}  // namespace phys_collision::height_field::plugin
