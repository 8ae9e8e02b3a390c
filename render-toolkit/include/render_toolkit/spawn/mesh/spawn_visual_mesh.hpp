#pragma once

// The render meshes of one visual geometry, spawned for one world as children of the
// geometry's body entity.

#include <cstddef>
#include <cstdint>
#include <vector>

#include <Eigen/Geometry>

#include "app_framework/ecs/commands.hpp"
#include "app_framework/transform/transform.hpp"
#include "render_toolkit/scene/render_mesh_bundle.hpp"

namespace render_toolkit::spawn::mesh {

/// A visual geometry as the mesh spawner takes it.
struct VisualMeshes {
  std::vector<scene::RenderMeshBundle> bundles;
  /// The geometry's transform within the visual.
  app_framework::transform::Transform local;
  /// The visual's pose in its body.
  Eigen::Quaternionf rotation = Eigen::Quaternionf::Identity();
  Eigen::Vector3f translation = Eigen::Vector3f::Zero();
  /// The geometry group, the offset of its render layer in the world's block.
  std::uint32_t group = 0;
};

/// Spawns one child of `parent` per bundle, in order, each with
///   the mesh and the transform (pose, scale 1) ∘ local;
///   the layer `render_layers_for_mesh(world_index, group)`;
///   the bundle's material resolved for `world_index`;
///   when the bundle has them: its visibility range; its selection index with
///   `ScenePickSelection`, `Highlightable` and the batch and segmentation tags; the
///   no-frustum-culling and not-shadow-caster markers.
/// Returns the number of bundles.
std::size_t spawn_visual_mesh(const VisualMeshes& visual, app_framework::ecs::Commands& commands,
                              app_framework::ecs::Entity parent, std::size_t world_index);

}  // namespace render_toolkit::spawn::mesh
