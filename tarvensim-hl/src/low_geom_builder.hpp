#pragma once

// Descriptor geometries into the engine's materials and colliders.

#include <expected>
#include <string>
#include <vector>

#include "tarven_utils/asset.hpp"
#include "tarvensim_core/model/collider/collider.hpp"
#include "tarvensim_core/model/hfield/hfield.hpp"
#include "tarvensim_core/model/scene_builder/low_phy_scene_builder.hpp"
#include "tarvensim_hl/model/collider/geom_low_map.hpp"
#include "velkora_scene_descriptor/multibody/geom.hpp"

namespace tarvensim_hl::compile::linktree::detail {

class LowGeomBuilder {
public:
  LowGeomBuilder(tarvensim_core::model::scene_builder::LowPhySceneBuilder& builder,
                 const tarven_utils::asset::AssetSet<tarvensim_core::model::hfield::HField>& hfields,
                 std::size_t geom_count)
      : builder_(builder), hfields_(hfields), low_maps_(geom_count) {}

  /// Appends the geometry's material and, unless its collision mask is all zero, its
  /// colliders on `owner` (pose already in the owner's frame); records the low map of
  /// user geometry `geom_index`. Fails with "hfield path is not specified", "hfield
  /// not found in vsd assets: {}", "mesh path is not specified" or "mesh not found in
  /// vsd assets: {}" (no mesh store is available to this compiler yet).
  std::expected<void, std::string> add_geom(const velkora_scene_descriptor::multibody::geom::Geometry& geometry,
                                            std::uint64_t geom_index,
                                            tarvensim_core::model::collider::BodyRef owner);

  std::vector<model::collider::GeomLowMap> take_low_maps() && { return std::move(low_maps_); }

private:
  std::expected<tarvensim_core::model::collider::Shape, std::string> collider_shape(
      const velkora_scene_descriptor::multibody::geom::Geometry& geometry) const;

  tarvensim_core::model::scene_builder::LowPhySceneBuilder& builder_;
  const tarven_utils::asset::AssetSet<tarvensim_core::model::hfield::HField>& hfields_;
  std::vector<model::collider::GeomLowMap> low_maps_;
};

}  // namespace tarvensim_hl::compile::linktree::detail
