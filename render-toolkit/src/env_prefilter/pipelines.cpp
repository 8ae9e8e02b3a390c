/*
 * Describes the GPU work of the prefilter: bind group layouts, two fullscreen render pipelines
 * that draw cube faces, and two compute pipelines that convolve them. make_env_prefilter_pipelines
 * creates the layouts first, because each pipeline descriptor holds the layout it binds, then
 * queues the pipelines in the cache and returns both together. The small helpers work out the
 * per-face uniforms and dispatch sizes for the specular levels.
 */
#include "app_framework/render/fullscreen.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/pipeline_cache.hpp"
#include "env_prefilter_systems.hpp"

namespace render_toolkit::env_prefilter {

using namespace app_framework;

namespace {

// Both render pipelines differ only in label, layout and fragment shader. They write one
// half-float colour target with blending set to replace, so a draw overwrites what the face held.
render::RenderPipelineDescriptor face_pipeline(std::string label, const std::shared_ptr<render::BindGroupLayout>& layout,
                                               render::ShaderSource fragment) {
  render::RenderPipelineDescriptor d;
  d.label = std::move(label);
  d.layout.bind_group_layouts = {layout};
  d.vertex = render::fullscreen_vertex_shader();
  d.fragment = std::move(fragment);
  d.targets = {{render::TextureFormat::Rgba16Float, render::BlendMode::Replace}};
  return d;
}

}  // namespace

// Each level halves the face and adds a quarter to the roughness: mip 0 is the full size at 0.0,
// mip 2 a quarter of the side at 0.5, mip 4 a sixteenth at 1.0. src_face_size stays at the full
// size for every mip, since it describes the source and not the output.
SpecularUniforms specular_uniforms(std::uint32_t face, std::uint32_t mip) {
  SpecularUniforms u;
  u.face_index = face;
  u.face_size = intermediate_size >> mip;
  u.roughness = static_cast<float>(mip) * 0.25f;
  u.mip_level = mip;
  u.src_face_size = intermediate_size;
  return u;
}

// Rounds up so that a partly filled group still covers the last texels: with groups of 8, a face
// of 20 would need (20 + 7) / 8 = 3.
std::uint32_t workgroups_per_axis(std::uint32_t face_size) { return (face_size + workgroup_size - 1) / workgroup_size; }

EnvPrefilterPipelines make_env_prefilter_pipelines(ecs::World& render) {
  using render::ShaderStages;
  render::RenderDevice& device = render::render_device(render);
  EnvPrefilterPipelines p;
  p.equirect_layout = render::BindGroupLayout::create(device, "env_prefilter_equirect_layout",
                                                      {{0, ShaderStages::Fragment, render::SampledTextureBinding{}},
                                                       {1, ShaderStages::Fragment, render::UniformBufferBinding{}}});
  p.mip_downsample_layout = render::BindGroupLayout::create(device, "env_prefilter_mip_downsample_layout",
                                                            {{0, ShaderStages::Fragment, render::SampledTextureBinding{}},
                                                             {1, ShaderStages::Fragment, render::SamplerBinding{}},
                                                             {2, ShaderStages::Fragment, render::UniformBufferBinding{}}});
  // Shared by the diffuse and specular pipelines: source, sampler and uniforms are inputs, and
  // binding 3 is the storage texture for the result.
  p.convolution_layout = render::BindGroupLayout::create(device, "env_prefilter_convolution_layout",
                                                         {{0, ShaderStages::Compute, render::SampledTextureBinding{}},
                                                          {1, ShaderStages::Compute, render::SamplerBinding{}},
                                                          {2, ShaderStages::Compute, render::UniformBufferBinding{}},
                                                          {3, ShaderStages::Compute, render::StorageTextureBinding{}}});
  render::PipelineCache& cache = render::pipeline_cache(render);
  // The shader paths here and below must match the modules that EnvPrefilterPlugin::build
  // registers.
  p.equirect_pipeline = cache.queue_render_pipeline(face_pipeline(
      "env_prefilter_equirect", p.equirect_layout,
      {"render_toolkit/env_prefilter/equirect_to_cubemap", "equirect_to_cubemap_fragment", {"FRAGMENT_PATH"}}));
  p.downsample_pipeline = cache.queue_render_pipeline(
      face_pipeline("env_prefilter_mip_downsample", p.mip_downsample_layout,
                    {"render_toolkit/env_prefilter/mip_downsample", "downsample_cubemap", {}}));
  p.diffuse_pipeline = cache.queue_compute_pipeline(
      {"env_prefilter_diffuse",
       {{p.convolution_layout}},
       {"render_toolkit/env_prefilter/prefilter_diffuse", "prefilter_diffuse_compute", {"COMPUTE_PATH"}}});
  p.specular_pipeline = cache.queue_compute_pipeline(
      {"env_prefilter_specular",
       {{p.convolution_layout}},
       {"render_toolkit/env_prefilter/prefilter_specular", "prefilter_specular_compute", {"COMPUTE_PATH"}}});
  return p;
}

}  // namespace render_toolkit::env_prefilter
