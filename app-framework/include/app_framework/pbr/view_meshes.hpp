#pragma once

// What the PBR renderer draws a 3-D view with, open to other passes that draw the same
// meshes with pipelines of their own.
//   ViewMeshes             on each 3-D view, made in ManageViews (prepare_view_meshes,
//                          after prepare_view_targets): the view's part of every mesh
//                          pipeline key and the mesh entities it sees this frame; the
//                          PBR queue works from it
//   bind_mesh_view_groups  groups 0–2 and the zero vertex buffer of a mesh pipeline's
//                          draw of one mesh entity in one view

#include <vector>

#include "app_framework/ecs/entity.hpp"
#include "app_framework/ecs/world.hpp"
#include "app_framework/pbr/mesh_pipeline_key.hpp"
#include "app_framework/render/command_encoder.hpp"

namespace app_framework::pbr {

struct ViewMeshes {
  /// The view's bits: format, samples, HDR or tonemapping, dither, prepasses, fragment
  /// lists, environment map, fog, shadow filter.
  MeshPipelineKey key;
  /// The mesh entities of the view's render layers within their visibility range and
  /// the frustum, in entity order.
  std::vector<ecs::Entity> visible;
};

/// Sets, for `entity` drawn in `view`: group 0 (mesh view) with the view's offsets,
/// group 1 (view binding array), group 2 (mesh) at the entity's offset, and the zero
/// vertex buffer at slot 1. False, setting nothing, when any is missing this frame.
bool bind_mesh_view_groups(ecs::World& render, render::RenderPass& pass, ecs::Entity view, ecs::Entity entity);

}  // namespace app_framework::pbr
