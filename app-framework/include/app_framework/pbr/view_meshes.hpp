#pragma once

// What the PBR renderer draws a 3-D view with, open to other passes that draw the same
// meshes with pipelines of their own.
//   ViewMeshes             on each 3-D view, made in ManageViews (prepare_view_meshes,
//                          after prepare_view_targets): the view's part of every mesh
//                          pipeline key and the mesh entities it sees this frame; the
//                          PBR queue works from it
//   mesh_view_groups       groups 0 and 1 of a view, for full-screen passes that light
//                          with the framework's library
//   shadow_maps_hold_every_caster  whether this frame's shadow passes drew every caster
//   bind_mesh_view_groups  groups 0–2 and the zero vertex buffer of a mesh pipeline's
//                          draw of one mesh entity in one view
//   shadow_filter_constants  the fragment constants that pick the key's shadow filter in
//                          a shader lighting with the framework's library (shadows.glsl)

#include <memory>
#include <optional>
#include <vector>

#include "app_framework/ecs/entity.hpp"
#include "app_framework/ecs/world.hpp"
#include "app_framework/pbr/mesh_pipeline_key.hpp"
#include "app_framework/render/command_encoder.hpp"
#include "app_framework/render/shader_registry.hpp"

namespace app_framework::pbr {

struct ViewMeshes {
  /// The view's bits: format, samples, HDR or tonemapping, dither, prepasses, fragment
  /// lists, environment map, fog, shadow filter.
  MeshPipelineKey key;
  /// The mesh entities of the view's render layers within their visibility range and
  /// the frustum, in entity order.
  std::vector<ecs::Entity> visible;
};

/// Group 0 (mesh view) with the view's dynamic offsets and group 1 (view binding array).
struct MeshViewGroups {
  std::shared_ptr<render::BindGroup> view;
  std::vector<std::uint32_t> offsets;
  std::shared_ptr<render::BindGroup> binding_array;
};
/// The view's groups 0 and 1 this frame; none when either is not made yet, or while an
/// environment map lighting the view is still to be drawn (UnfilledEnvironmentMaps).
std::optional<MeshViewGroups> mesh_view_groups(ecs::World& render, ecs::Entity view);

/// Whether this frame's shadow maps hold every caster: false in a frame whose shadow
/// passes skipped one whose pipeline is still being made. A view drawn then misses that
/// caster's shadows (its meshes are drawn all the same).
bool shadow_maps_hold_every_caster(const ecs::World& render);

/// Sets, for `entity` drawn in `view`: group 0 (mesh view) with the view's offsets,
/// group 1 (view binding array), group 2 (mesh) at the entity's offset, and the zero
/// vertex buffer at slot 1. False, setting nothing, when any is missing this frame.
bool bind_mesh_view_groups(ecs::World& render, render::RenderPass& pass, ecs::Entity view, ecs::Entity entity);

/// The fragment constants that pick `method`'s filter (ids 1–3).
std::vector<render::BoolConstant> shadow_filter_constants(ShadowFilterMethodKey method);

}  // namespace app_framework::pbr
