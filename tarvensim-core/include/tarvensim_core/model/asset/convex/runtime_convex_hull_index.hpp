#pragma once

#include <concepts>
#include <utility>
#include <vector>

#include "phys_geom/aabb3.hpp"
#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/plugin/module.hpp"

namespace tarvensim_core::model::asset::convex {

/// The box of every baked convex hull in its own shape frame, in convex-hull
/// identifier order. Optional: a model without convex hulls has none.
class RuntimeConvexHullIndex final : public anyset::Storable<RuntimeConvexHullIndex, plugin::Module> {
public:
  RuntimeConvexHullIndex() = default;
  explicit RuntimeConvexHullIndex(std::vector<phys_geom::aabb3::Aabb3> bounds) : bounds(std::move(bounds)) {}

  /// Each prepared hull's `bound()`, copied in order.
  template <class Hulls>
    requires requires(const Hulls& hulls) {
      { hulls.begin()->bound() } -> std::convertible_to<phys_geom::aabb3::Aabb3>;
    }
  static RuntimeConvexHullIndex from_prepared_hulls(const Hulls& hulls) {
    std::vector<phys_geom::aabb3::Aabb3> bounds;
    for (const auto& hull : hulls) bounds.push_back(hull.bound());
    return RuntimeConvexHullIndex(std::move(bounds));
  }

  std::vector<phys_geom::aabb3::Aabb3> bounds;
};

}  // namespace tarvensim_core::model::asset::convex

TARVEN_TYPE_NAME(tarvensim_core::model::asset::convex::RuntimeConvexHullIndex,
                 "tarvensim_core::model::asset::convex::RuntimeConvexHullIndex");
