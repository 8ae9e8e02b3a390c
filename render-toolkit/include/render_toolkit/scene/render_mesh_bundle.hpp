#pragma once

// One render mesh of a visual: the mesh, its material per world and the extras the mesh
// spawner attaches when present.

#include <optional>

#include "app_framework/asset/handle.hpp"
#include "app_framework/mesh/mesh.hpp"
#include "app_framework/mesh/mesh_instance.hpp"
#include "basic_render/segmentation.hpp"
#include "batch_render/types.hpp"
#include "render_toolkit/scene/material_binding.hpp"
#include "render_toolkit/scene_selection/visual_entity_index.hpp"

namespace render_toolkit::scene {

/// What makes a mesh pickable, batch-rendered per world and drawn into segmentation
/// pictures.
struct SelectionTags {
  scene_selection::VisualEntityIndex index;
  batch_render::BatchableMesh batch;
  basic_render::SegmentationTag segmentation;
};

struct RenderMeshBundle {
  app_framework::asset::Handle<app_framework::mesh::Mesh> mesh;
  MaterialBinding material;
  std::optional<app_framework::mesh::VisibilityRange> visibility_range = std::nullopt;
  std::optional<SelectionTags> selection = std::nullopt;
  bool no_frustum_culling = false;
  bool not_shadow_caster = false;
};

}  // namespace render_toolkit::scene
