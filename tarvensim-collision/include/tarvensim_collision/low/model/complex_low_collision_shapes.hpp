#pragma once

// The run-time collision shapes that a few numbers cannot describe (convex hulls,
// SDF fields, height fields), each stored once and referred to by a shape id.

#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <vector>

#include "morton_octree/octree.hpp"
#include "phys_collision/shapes/sdf/sdf_octree_field.hpp"
#include "phys_geom/aabb3.hpp"

#include "phys_collision/shapes/container.hpp"
#include "phys_collision/shapes/shape_id.hpp"
#include "tarven_utils/asset.hpp"
#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/model/hfield/hfield.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/plugin/module.hpp"

namespace tarvensim_collision::low::model {

/// A cooked SDF octree the SDF field refuses.
struct SdfShapeError {
  phys_collision::shapes::sdf::SdfOctreeFieldBuildError cause;

  /// "failed to create backend SDF octree field: {cause's message}"
  std::string message() const;
};

class ComplexLowCollisionShapes final
    : public tarvensim_core::anyset::Storable<ComplexLowCollisionShapes, tarvensim_core::plugin::Module> {
public:
  /// Shape id per run-time convex-hull id.
  std::vector<phys_collision::shapes::ShapeId> convex_hull_ids;
  /// Shape id per run-time SDF id.
  std::vector<phys_collision::shapes::ShapeId> sdf_ids;
  /// The hull, SDF and height-field sets, each present once it holds a shape.
  phys_collision::shapes::container::ShapeContainer shape_sets;
  /// Shape id per height-field asset index; `NULL_SHAPE_ID` for one that failed
  /// to build.
  std::map<std::uint64_t, phys_collision::shapes::ShapeId> hfield_ids;

  /// Builds the height field of every asset some collider of `scene` uses, once
  /// per asset: rows in reverse order (the asset's last row first) and the
  /// asset's two sizes as cell sizes. A height field that fails to build is
  /// reported on standard output ("Failed to create height field for Hfield
  /// {name}, error = {error}") and recorded as `NULL_SHAPE_ID`. An asset index
  /// past the set faults with "invalid height field id".
  /// Stores the cooked octree as an SDF shape and appends its shape id to `sdf_ids`,
  /// so it becomes the next run-time SDF id. On error nothing changes.
  std::expected<void, SdfShapeError> add_sdf_octree(
      const morton_octree::octree::MortonOctree<phys_collision::shapes::sdf::SdfCornerValues>& octree);

  void add_height_fields(const tarvensim_core::model::scene::LowPhyScene& scene,
                         const tarven_utils::asset::AssetSet<tarvensim_core::model::hfield::HField>& hfields);
};

}  // namespace tarvensim_collision::low::model

TARVEN_TYPE_NAME(tarvensim_collision::low::model::ComplexLowCollisionShapes,
                 "tarvensim_collision::low::model::ComplexLowCollisionShapes");
