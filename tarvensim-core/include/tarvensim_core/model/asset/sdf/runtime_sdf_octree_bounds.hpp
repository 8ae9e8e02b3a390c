#pragma once

#include <concepts>
#include <utility>
#include <vector>

#include "phys_geom/aabb3.hpp"
#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/plugin/module.hpp"

namespace tarvensim_core::model::asset::sdf {

/// The box of every baked SDF octree in its own shape frame, in identifier
/// order. Optional: a model without SDF shapes has none.
class RuntimeSdfOctreeBounds final : public anyset::Storable<RuntimeSdfOctreeBounds, plugin::Module> {
public:
  RuntimeSdfOctreeBounds() = default;
  explicit RuntimeSdfOctreeBounds(std::vector<phys_geom::aabb3::Aabb3> bounds) : bounds(std::move(bounds)) {}

  /// Each prepared octree's `bound()`, copied in order.
  template <class Octrees>
    requires requires(const Octrees& octrees) {
      { octrees.begin()->bound() } -> std::convertible_to<phys_geom::aabb3::Aabb3>;
    }
  static RuntimeSdfOctreeBounds from_prepared_octrees(const Octrees& octrees) {
    std::vector<phys_geom::aabb3::Aabb3> bounds;
    for (const auto& octree : octrees) bounds.push_back(octree.bound());
    return RuntimeSdfOctreeBounds(std::move(bounds));
  }

  std::vector<phys_geom::aabb3::Aabb3> bounds;
};

}  // namespace tarvensim_core::model::asset::sdf

TARVEN_TYPE_NAME(tarvensim_core::model::asset::sdf::RuntimeSdfOctreeBounds,
                 "tarvensim_core::model::asset::sdf::RuntimeSdfOctreeBounds");
