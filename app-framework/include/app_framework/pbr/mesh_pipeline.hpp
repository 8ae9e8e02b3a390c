#pragma once

// The mesh pipeline (a render-world resource made with the device): the bind-group
// layouts other pipelines reuse and the specialisation of a mesh pipeline for a key and
// a vertex layout.
//   group 0  mesh view: view, previous view, lights and view settings (dynamic uniforms)
//   group 1  view binding array: diffuse and specular environment cubes, their sampler,
//            and the view's shadow maps, comparison sampler and shadow block
//   group 2  mesh: the instance's transforms and pass id (dynamic uniform)
//   group 3  the material's own group (added by the material)

#include <memory>

#include "app_framework/mesh/mesh.hpp"
#include "app_framework/pbr/material.hpp"
#include "app_framework/pbr/mesh_pipeline_key.hpp"
#include "app_framework/pbr/pipelines_per_key.hpp"
#include "app_framework/render/bind_group.hpp"
#include "app_framework/render/pipeline.hpp"
#include "tarven_utils/type_name.hpp"

namespace app_framework::pbr {

/// The mesh group's uniform block (std140).
struct MeshUniform {
  Eigen::Matrix4f world_from_local;
  Eigen::Matrix4f previous_world_from_local;
  Eigen::Matrix4f local_from_world_transpose;
  std::array<std::uint32_t, 4> flags;  ///< pass id, receives shadows (1 or 0), 0, 0
};

/// The per-view settings block at group 0, binding 3 (std140).
struct ViewSettingsUniform {
  std::array<float, 4> fog_color;
  std::array<float, 4> fog_directional_light_color;
  std::array<float, 4> fog_params;
  std::array<float, 4> environment;
  Eigen::Matrix4f environment_from_world;
  std::array<std::uint32_t, 4> modes;
  std::array<float, 4> exposure;
};

struct MeshPipeline {
  std::shared_ptr<render::BindGroupLayout> view_layout;
  std::shared_ptr<render::BindGroupLayout> view_binding_array_layout;
  std::shared_ptr<render::BindGroupLayout> mesh_layout;
  /// A zero vertex read (stride 0) by the attributes a mesh lacks.
  std::shared_ptr<render::Buffer> zero_vertex_buffer;

  static MeshPipeline create(render::RenderDevice& device);
  /// The descriptor for `key` and `layout`: the mesh vertex stage, groups 0–2, the
  /// forward fragment stage or (with PREPASS) the prepass variant with its targets,
  /// reversed-depth testing (GreaterEqual; blended keys do not write depth) and back
  /// faces culled.
  render::RenderPipelineDescriptor specialize(MeshPipelineKey key, const mesh::MeshVertexLayoutKey& layout) const;
};

/// Applies what a material asks of its pipelines: the face it culls (none for a
/// double-sided one) and its constant depth bias.
void apply_material_settings(render::RenderPipelineDescriptor& descriptor, const MaterialPipelineSettings& material);

}  // namespace app_framework::pbr

TARVEN_TYPE_NAME(app_framework::pbr::MeshPipeline, "app_framework::pbr::MeshPipeline");
