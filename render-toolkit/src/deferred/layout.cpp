/*
 * Describes the deferred lighting pipeline. init_deferred_lighting_layout creates the bind group
 * layouts once and stores them as a render-world resource; specialize then combines them with a
 * key into a pipeline descriptor. The key's ssao and ssgi flags decide the shader defs, the layout
 * of group 3 and the number of colour targets, so these have to stay in step with the shader.
 */
#include "app_framework/pbr/view_meshes.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "render_toolkit/deferred/deferred_lighting.hpp"

namespace render_toolkit::deferred {

using namespace app_framework;
using render::BindGroupLayout;
using render::ShaderStages;

namespace {

constexpr const char* shader_module = "render_toolkit/deferred/deferred_lighting";

}  // namespace

render::RenderPipelineDescriptor DeferredLightingLayout::specialize(const DeferredLightingPipelineKey& key) const {
  std::vector<std::string> defs;
  if (key.ssao) defs.emplace_back("SCREEN_SPACE_AMBIENT_OCCLUSION");
  if (key.ssgi) defs.emplace_back("SCREEN_SPACE_GLOBAL_ILLUMINATION");
  render::RenderPipelineDescriptor d;
  d.label = "deferred_lighting_pipeline";
  d.layout.bind_group_layouts = {mesh_pipeline.view_layout, mesh_pipeline.view_binding_array_layout, bind_group_layout_2};
  // Group 3 has one layout at most, and SSGI takes precedence: with both flags set the shader gets
  // both defs but group 3 is resolve_layout. With neither, the pipeline ends at group 2.
  if (key.ssgi) d.layout.bind_group_layouts.push_back(resolve_layout);
  else if (key.ssao) d.layout.bind_group_layouts.push_back(ssao_layout);
  d.vertex = render::ShaderSource{shader_module, "vertex", {}};
  d.fragment =
      render::ShaderSource{shader_module, "fragment", defs, pbr::shadow_filter_constants(key.mesh.shadow_filter())};
  d.targets = {{key.mesh.view_format(), render::BlendMode::Replace}};
  // Adds a second colour output for SSGI keys only, so the pass must then supply a matching second
  // attachment.
  if (key.ssgi) d.targets.push_back({render::TextureFormat::Rgba16Float, render::BlendMode::Replace});
  // The Equal test keeps only fragments whose depth matches the stored 16-bit value exactly.
  d.depth_stencil = render::DepthStencilState{render::TextureFormat::Depth16Unorm, false, render::CompareFunction::Equal};
  return d;
}

// Needs pbr::MeshPipeline in the render world beforehand, since specialize takes groups 0 and 1
// from it.
void init_deferred_lighting_layout(ecs::World& render) {
  render::RenderDevice& device = render::render_device(render);
  const std::uint32_t fragment = ShaderStages::Fragment;
  DeferredLightingLayout layout;
  layout.mesh_pipeline = render.resource<pbr::MeshPipeline>();
  layout.bind_group_layout_2 =
      BindGroupLayout::create(device, "deferred_lighting_layout",
                              {{0, ShaderStages::Vertex | fragment, render::UniformBufferBinding{}},
                               {1, fragment, render::SampledTextureBinding{}},
                               {2, fragment, render::SampledTextureBinding{}}});
  // Binding 2 has a dynamic offset, so each bind of this group must pass one.
  layout.resolve_layout = BindGroupLayout::create(device, "resolve_bind_group_layout",
                                                  {{0, fragment, render::SampledTextureBinding{}},
                                                   {1, fragment, render::SampledTextureBinding{}},
                                                   {2, fragment, render::UniformBufferBinding{.has_dynamic_offset = true}}});
  layout.ssao_layout =
      BindGroupLayout::create(device, "ssao_bind_group_layout", {{0, fragment, render::SampledTextureBinding{}}});
  render.insert_resource(std::move(layout));
}

}  // namespace render_toolkit::deferred
