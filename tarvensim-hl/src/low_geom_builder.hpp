#pragma once

// Descriptor geometries into the engine's materials and colliders.

#include <expected>
#include <string>
#include <vector>

#include "tarven_utils/asset.hpp"
#include "tarvensim_core/model/collider/collider.hpp"
#include "tarvensim_core/model/hfield/hfield.hpp"
#include "tarvensim_core/model/scene_builder/low_phy_scene_builder.hpp"
#include "tarvensim_hl/asset/mesh_model_set.hpp"
#include "tarvensim_hl/model/collider/geom_low_map.hpp"
#include "tarvensim_mesh_cooking/pipeline/artifact.hpp"
#include "velkora_scene_descriptor/multibody/geom.hpp"

namespace tarvensim_hl::compile::linktree::detail {

class LowGeomBuilder {
public:
  LowGeomBuilder(tarvensim_core::model::scene_builder::LowPhySceneBuilder& builder,
                 const tarven_utils::asset::AssetSet<tarvensim_core::model::hfield::HField>& hfields,
                 const asset::MeshModelSet* meshes,
                 const tarvensim_mesh_cooking::pipeline::artifact::PreparedCollisionArtifacts& artifacts,
                 std::size_t geom_count)
      : builder_(builder), hfields_(hfields), meshes_(meshes), artifacts_(artifacts), low_maps_(geom_count) {}

  /// Appends the geometry's material and, unless its collision mask is all zero, its
  /// colliders on `owner` (pose already in the owner's frame); records the low map of
  /// user geometry `geom_index`. A mesh geometry gets one convex-hull collider per
  /// cooked hull of its (mesh, scale), an SDF geometry one SDF collider per cooked
  /// octree, both placed at the geometry pose composed with the source's position and
  /// rotation. Fails with "hfield path is not specified", "hfield not found in vsd
  /// assets: {}", "mesh path is not specified", "mesh not found in vsd assets: {}",
  /// "missing cooked convex hull ids for mesh geom {}" or "missing cooked SDF octree
  /// ids for sdf geom {}".
  std::expected<void, std::string> add_geom(const velkora_scene_descriptor::multibody::geom::Geometry& geometry,
                                            std::uint64_t geom_index,
                                            tarvensim_core::model::collider::BodyRef owner);

  std::vector<model::collider::GeomLowMap> take_low_maps() && { return std::move(low_maps_); }

private:
  /// A collider shape with its pose in the owner's frame.
  struct PlacedShape {
    tarvensim_core::model::collider::Shape shape;
    Eigen::Quaternionf rotation;
    Eigen::Vector3f position;
  };

  std::expected<std::vector<PlacedShape>, std::string> collider_shapes(
      const velkora_scene_descriptor::multibody::geom::Geometry& geometry, std::uint64_t geom_index) const;
  std::expected<std::vector<PlacedShape>, std::string> cooked_shapes(
      const velkora_scene_descriptor::multibody::geom::Geometry& geometry, std::uint64_t geom_index) const;

  tarvensim_core::model::scene_builder::LowPhySceneBuilder& builder_;
  const tarven_utils::asset::AssetSet<tarvensim_core::model::hfield::HField>& hfields_;
  const asset::MeshModelSet* meshes_;
  const tarvensim_mesh_cooking::pipeline::artifact::PreparedCollisionArtifacts& artifacts_;
  std::vector<model::collider::GeomLowMap> low_maps_;
};

}  // namespace tarvensim_hl::compile::linktree::detail
