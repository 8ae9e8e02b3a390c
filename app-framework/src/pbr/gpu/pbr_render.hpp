#pragma once

// The render world of the PBR renderer: extracted data, prepared GPU state and the
// systems of each stage (extract.cpp, prepare.cpp, queue.cpp, the passes).

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app_framework/ecs/world.hpp"
#include "app_framework/mesh/render_mesh.hpp"
#include "app_framework/pbr/lights.hpp"
#include "app_framework/pbr/material_plugin.hpp"
#include "app_framework/pbr/mesh_pipeline.hpp"
#include "app_framework/pbr/order_independent_transparency.hpp"
#include "app_framework/pbr/pbr_plugin.hpp"
#include "app_framework/pbr/prepass_textures.hpp"
#include "app_framework/pbr/pipelines_per_key.hpp"
#include "app_framework/pbr/standard_material.hpp"
#include "app_framework/pbr/tonemapping.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/render/dynamic_uniform_buffer.hpp"
#include "app_framework/render/gpu_image.hpp"
#include "app_framework/render/pipeline_cache.hpp"
#include "app_framework/render/texture_cache.hpp"

namespace app_framework::pbr {

// ---- extracted ----
struct ExtractedLights {
  std::vector<ExtractedLight> lights;
  AmbientLight ambient;
};
/// The environment map a view is lit by: its camera's, else a probe's around its eye.
struct ViewEnvironmentMap {
  EnvironmentMapLight light;
};

// ---- prepared ----
/// Stand-ins for textures a view or material lacks.
struct FallbackImages {
  std::shared_ptr<render::TextureView> white;
  /// The environment cubes of a view without an environment map.
  std::shared_ptr<render::TextureView> black_cube;
  std::shared_ptr<render::Sampler> sampler;
};

struct MeshUniforms {
  render::DynamicUniformBuffer buffer;
  std::map<ecs::Entity, std::uint32_t> offsets;
  std::shared_ptr<render::BindGroup> group;
};

/// Group 0's lights and settings blocks, and the group itself (made each frame).
struct MeshViewUniforms {
  render::DynamicUniformBuffer lights;
  render::DynamicUniformBuffer settings;
  std::shared_ptr<render::BindGroup> group;
};
struct ViewMeshOffsets {
  std::vector<std::uint32_t> offsets;  ///< view, previous view, lights, settings
};
struct ViewBindingArray {
  std::shared_ptr<render::BindGroup> group;
};

/// The two depth textures of a double-buffered view (kept on the view).
struct DoubleBufferedDepth {
  render::CachedTexture a, b;
  bool a_is_current = true;
};

struct MaterialPipelineKey {
  MeshPipelineKey mesh;
  mesh::MeshVertexLayoutKey layout;
  std::string_view material_type;
  MaterialPipelineSettings material;
  auto operator<=>(const MaterialPipelineKey&) const = default;
};
struct MaterialPipelines {
  SpecializedPipelines<MaterialPipelineKey> pipelines;
};
/// The pipelines of one entity in one view.
struct EntityPipelines {
  render::CachedPipelineId main = 0;
  std::optional<render::CachedPipelineId> prepass;
  bool deferred = false;
  /// The mesh layout they were made for: a mesh asset changed in place may have another.
  mesh::MeshVertexLayoutKey layout;
};
struct EntityPipelineCache {
  std::map<ecs::Entity, std::map<ecs::Entity, EntityPipelines>> views;  ///< view → entity
  std::map<ecs::Entity, MeshPipelineKey> last_view_keys;
};

struct FullscreenPipelines {
  std::shared_ptr<render::BindGroupLayout> layout;
  std::shared_ptr<render::Sampler> sampler;
  SpecializedPipelines<MeshPipelineKey> pipelines;
};
struct DeferredLightingPipelines : FullscreenPipelines {};
struct SkyboxPipelines : FullscreenPipelines {};
struct TonemappingPipelines : FullscreenPipelines {};
struct CopyDeferredLightingIdPipeline {
  std::shared_ptr<render::BindGroupLayout> layout;
  std::optional<render::CachedPipelineId> id;
};

/// Whether a material of `method` goes through the g-buffer in a view with the deferred prepass.
bool material_is_deferred(render::OpaqueRendererMethod method, const render::DefaultOpaqueRendererMethod& fallback);

// ---- systems ----
void extract_pbr(ecs::World& render);
void clear_mesh_materials(ecs::World& render);
void prepare_mesh_uniforms(ecs::World& render);
void prepare_view_textures(ecs::World& render);
void prepare_mesh_view_bind_groups(ecs::World& render);
void prepare_view_meshes(ecs::World& render);
void queue_material_meshes(ecs::World& render);

// ---- passes (Core3d) ----
void prepass(ecs::World& render);
void copy_deferred_lighting_id(ecs::World& render);
void main_opaque_pass(ecs::World& render);
void skybox_pass(ecs::World& render);
void deferred_lighting(ecs::World& render);
void main_transparent_pass(ecs::World& render);

// ---- order-independent transparency (order_independent_transparency.cpp) ----
/// Whether `view` stores blended meshes into fragment lists (valid settings on a device that can).
bool view_has_fragment_lists(ecs::World& render, ecs::Entity view);
/// Whether the forward shader `forward` (its module and entry) was also built with the
/// def ORDER_INDEPENDENT_TRANSPARENCY alone (the standard material's is; a material type
/// without that variant keeps sorted blending). Queueing and specialisation both ask it.
bool has_fragment_list_variant(const render::ShaderSource& forward);
/// Makes `descriptor` (a mesh pipeline with its material group) the fragment-list variant
/// when `key` asks for one and its shader has it: the shader def, no colour target, the
/// lists at set 4.
void specialize_fragment_lists(ecs::World& render, MeshPipelineKey key, render::RenderPipelineDescriptor& descriptor);
/// The view's fragment-list phase, emptied; null (and no phase) when the view has no lists.
render::SortedRenderPhase<OrderIndependentTransparent3d>* fresh_fragment_list_phase(ecs::World& render, ecs::Entity view);

/// Records the draw of one queued mesh entity with `pipeline`; false when the pipeline
/// or something it binds is not ready.
bool draw_mesh_entity(ecs::World& render, render::RenderPass& pass, ecs::Entity view, ecs::Entity entity,
                      render::CachedPipelineId pipeline);

}  // namespace app_framework::pbr
