/*
 * Describes the compute pipelines in one table and turns each row into a pipeline descriptor or a
 * queued pipeline. A row names the member that receives the id, the shader module, its entry
 * point, its defs, and the layouts it needs. make_screen_space_gi_pipelines creates the layouts
 * first, queues the rows in table order, and then requests the blue-noise image.
 * ssgi_pipeline_descriptors walks the same table without queuing anything, so both give the same
 * pipelines for the same hi-Z format.
 */
#include "render_toolkit/ssgi/pipelines.hpp"

#include <array>

#include "app_framework/render/gpu_render.hpp"
#include "render_toolkit/ssgi/blue_noise.hpp"

namespace render_toolkit::ssgi {

using namespace app_framework;
using render::ComputePipelineDescriptor;
using Pipelines = ScreenSpaceGiPipelines;

namespace {

// Which groups follow the row's own group 0. Two adds the common group, Denoise adds the common
// group and the dynamic denoise parameters, and Only adds nothing.
enum class Groups { Two, Denoise, Only };

/// One row of the pipeline table.
struct PipelineRow {
  // A pointer to member lets the queuing loop store each id in its own field without a switch.
  Pipelines::Id Pipelines::*member;
  const char* label;
  const char* module;  // under render_toolkit/ssgi/
  const char* entry;
  // Also a pointer to member, because the table is built without a layouts object; groups_of
  // resolves it against one later.
  Pipelines::Layout Pipelines::*group_0;
  Groups groups;
  std::vector<std::string> defs;
};

/// The table, in queue order. USE_R16FLOAT on the hi-Z pair follows hi_z_format.
std::vector<PipelineRow> pipeline_rows(render::TextureFormat hi_z_format) {
  const std::string r16 = "USE_R16FLOAT";
  std::vector<std::string> hi_z_defs;
  std::vector<std::string> hi_z_additional_defs{"HIERARCHICAL_DEPTH_ADDITIONAL"};
  // The texture is R16Float only on devices that can't store to R32Float, so these two rows alone
  // have a conditional def. Elsewhere in the table the same def is either fixed or absent.
  if (hi_z_format == render::TextureFormat::R16Float) {
    hi_z_defs.push_back(r16);
    hi_z_additional_defs.push_back(r16);
  }
  using P = Pipelines;
  // Several rows compile the same module and differ only in defs. tile_compact and ssr name the
  // mirror variant with MIRROR_RAY, but in the spatial, temporal and bilateral denoisers the
  // mirror variant is the one with no ray def at all. Adding MIRROR_RAY there would alter the set
  // of defs those shaders are built with. The two ssr rows also share a label, so a label does not
  // identify a pipeline.
  return {
      {&P::ssgi_hi_z_pipeline, "ssgi_hi_z_pipeline", "preprocess_depth", "hierarchical_depth", &P::hi_z_layout,
       Groups::Two, hi_z_defs},
      {&P::ssgi_hi_z_additional_pipeline, "ssgi_hi_z_additional_pipeline", "preprocess_depth",
       "hierarchical_depth_additional", &P::hi_z_additional_layout, Groups::Two, hi_z_additional_defs},
      {&P::ssgi_surface_tags_pipeline, "ssgi_surface_tags_pipeline", "surface_tags", "surface_tags",
       &P::surface_tags_layout, Groups::Two, {}},
      {&P::tile_compact_mirror_pipeline, "tile_compact_mirror_pipeline", "tile_compact", "tile_compact",
       &P::tile_compact_layout, Groups::Two, {"MIRROR_RAY"}},
      {&P::tile_compact_glossy_pipeline, "tile_compact_glossy_pipeline", "tile_compact", "tile_compact",
       &P::tile_compact_layout, Groups::Two, {"GLOSSY_RAY"}},
      {&P::tile_compact_indirect_pipeline, "tile_compact_indirect_pipeline", "tile_compact", "tile_compact",
       &P::tile_compact_layout, Groups::Two, {"INDIRECT_RAY"}},
      {&P::ssgi_prepare_pipeline, "ssgi_prepare_pipeline", "ssgi_prepare", "prepare", &P::prepare_layout, Groups::Two,
       {r16}},
      {&P::ssr_mirror_pipeline, "ssr_pipeline", "ssr", "ssr_raytracing", &P::ssr_layout, Groups::Two,
       {"MIRROR_RAY", r16}},
      {&P::ssr_glossy_pipeline, "ssr_pipeline", "ssr", "ssr_raytracing", &P::ssr_layout, Groups::Two,
       {"GLOSSY_RAY", r16}},
      {&P::ssr_mirror_spatial_pipeline, "ssr_mirror_spatial_pipeline", "denoise_spatial", "denoise_spatial",
       &P::ssr_spatial_layout, Groups::Two, {r16}},
      {&P::ssr_glossy_spatial_pipeline, "ssr_glossy_spatial_pipeline", "denoise_spatial", "denoise_spatial",
       &P::ssr_spatial_layout, Groups::Two, {"GLOSSY_RAY", r16}},
      {&P::ssid_pipeline, "ssid_pipeline", "ssgi", "ssid_raytracing", &P::ssid_layout, Groups::Two, {r16}},
      {&P::indirect_spatial_pipeline, "indirect_spatial_pipeline", "denoise_spatial", "denoise_spatial",
       &P::indirect_spatial_layout, Groups::Two, {"INDIRECT_RAY", r16}},
      {&P::temporal_pipeline, "temporal_pipeline", "denoise_temporal", "denoise_temporal", &P::temporal_layout,
       Groups::Two, {"INDIRECT_RAY", r16}},
      {&P::ssr_mirror_temporal_pipeline, "ssr_mirror_temporal_pipeline", "denoise_temporal", "denoise_temporal",
       &P::temporal_layout, Groups::Two, {r16}},
      {&P::ssr_glossy_temporal_pipeline, "ssr_glossy_temporal_pipeline", "denoise_temporal", "denoise_temporal",
       &P::temporal_layout, Groups::Two, {"GLOSSY_RAY", r16}},
      {&P::denoise_pipeline, "denoise_pipeline", "denoise_bilateral", "denoise_bilateral", &P::denoise_layout,
       Groups::Denoise, {"INDIRECT_RAY", r16}},
      {&P::ssr_mirror_denoise_pipeline, "ssr_mirror_denoise_pipeline", "denoise_bilateral", "denoise_bilateral",
       &P::denoise_layout, Groups::Denoise, {r16}},
      {&P::ssr_glossy_denoise_pipeline, "ssr_glossy_denoise_pipeline", "denoise_bilateral", "denoise_bilateral",
       &P::denoise_layout, Groups::Denoise, {"GLOSSY_RAY", r16}},
      {&P::upsample_pipeline, "upsample_pipeline", "upsample", "upsample", &P::upsample_layout, Groups::Two, {r16}},
      {&P::indirect_args_pipeline, "indirect_args_pipeline", "prepare_indirect_args", "prepare_indirect_args",
       &P::indirect_args_layout, Groups::Only, {}},
  };
}

// The position in the returned vector is the group index in the shader, and must match the indices
// the recorder binds: 0 for the row's own group, 1 for the common one, 2 for the denoise
// parameters.
std::vector<Pipelines::Layout> groups_of(const Pipelines& p, const PipelineRow& row) {
  switch (row.groups) {
    case Groups::Two: return {p.*row.group_0, p.common_layout};
    case Groups::Denoise: return {p.*row.group_0, p.common_layout, p.denoise_dynamic_layout};
    case Groups::Only: break;
  }
  // Reached for Groups::Only, whose case breaks out of the switch.
  return {p.*row.group_0};
}

std::string module_path(const char* module) { return std::string("render_toolkit/ssgi/") + module; }

}  // namespace

// The parameters take the defs before the entry point, while the descriptor's shader part holds
// the entry point before the defs. Callers must follow the order of this signature.
ComputePipelineDescriptor ssgi_compute_pipeline_descriptor(std::string label, std::vector<Pipelines::Layout> layouts,
                                                           std::string shader, std::vector<std::string> shader_defs,
                                                           std::string entry_point) {
  return ComputePipelineDescriptor{std::move(label),
                                   {std::move(layouts), std::nullopt},
                                   {std::move(shader), std::move(entry_point), std::move(shader_defs)}};
}

// Queuing returns an id at once; the pipeline itself is looked up in the cache by that id when a
// frame is recorded, and may not be ready yet.
render::CachedPipelineId queue_ssgi_compute_pipeline(render::PipelineCache& cache, std::string label,
                                                     std::vector<Pipelines::Layout> layouts, std::string shader,
                                                     std::vector<std::string> shader_defs, std::string entry_point) {
  return cache.queue_compute_pipeline(ssgi_compute_pipeline_descriptor(
      std::move(label), std::move(layouts), std::move(shader), std::move(shader_defs), std::move(entry_point)));
}

// Element i describes row i of the table. The layouts passed in must already be created, and their
// hi_z_format decides the defs.
std::vector<ComputePipelineDescriptor> ssgi_pipeline_descriptors(const Pipelines& layouts) {
  std::vector<ComputePipelineDescriptor> descriptors;
  for (const PipelineRow& row : pipeline_rows(layouts.hi_z_format))
    descriptors.push_back(ssgi_compute_pipeline_descriptor(row.label, groups_of(layouts, row), module_path(row.module),
                                                           row.defs, row.entry));
  return descriptors;
}

Pipelines make_screen_space_gi_pipelines(render::RenderDevice& device, render::PipelineCache& cache,
                                         asset::AssetServer& assets, render::TextureFormat hi_z_format) {
  // The layouts must exist before the loop, because groups_of copies them out of p for each row.
  // The loop then fills in the ids of the same object.
  Pipelines p = make_ssgi_layouts(device, hi_z_format);
  for (const PipelineRow& row : pipeline_rows(hi_z_format))
    p.*row.member =
        queue_ssgi_compute_pipeline(cache, row.label, groups_of(p, row), module_path(row.module), row.defs, row.entry);
  // The embedded bytes have to be registered by now; the plugin does so in build, ahead of finish.
  p.blue_noise_image = load_blue_noise(assets);
  return p;
}

// Takes the device and cache from the render world and lets the device's capabilities choose the
// hi-Z format.
Pipelines make_screen_space_gi_pipelines(ecs::World& render, asset::AssetServer& assets) {
  render::RenderDevice& device = render::render_device(render);
  return make_screen_space_gi_pipelines(device, render::pipeline_cache(render), assets, ssgi_hi_z_format(device));
}

}  // namespace render_toolkit::ssgi
