#pragma once

// The fixed GPU side of screen-space global illumination, made once when the render
// world starts: the bind group layouts of its passes, their compute pipelines (queued
// with the pipeline cache, compiled off the frame), the point-clamp sampler, the
// blue-noise tile and the storage format of the hi-Z pyramid. Every binding is seen by
// the compute stage only; no pipeline has push constants. Group 1 of every pipeline but
// `indirect_args_pipeline` is `common_layout`; the denoise pipelines add
// `denoise_dynamic_layout` as group 2.
//
// The layouts carry no storage formats (Vulkan's descriptor layouts have none): the
// shaders declare them, 16-bit with USE_R16FLOAT, which the hi-Z pipelines get only when
// `hi_z_format` is R16Float.

#include <memory>
#include <string>
#include <vector>

#include "app_framework/asset/asset_server.hpp"
#include "app_framework/ecs/world.hpp"
#include "app_framework/image/image.hpp"
#include "app_framework/render/bind_group.hpp"
#include "app_framework/render/cached_pipeline_id.hpp"
#include "app_framework/render/pipeline.hpp"
#include "app_framework/render/pipeline_cache.hpp"
#include "app_framework/render/render_device.hpp"
#include "app_framework/render/sampler.hpp"
#include "app_framework/render/texture_descriptor.hpp"
#include "tarven_utils/type_name.hpp"

namespace render_toolkit::ssgi {

struct ScreenSpaceGiPipelines {
  using Layout = std::shared_ptr<app_framework::render::BindGroupLayout>;
  using Id = app_framework::render::CachedPipelineId;

  /// R32Float where the device can store to it from shaders, else R16Float.
  app_framework::render::TextureFormat hi_z_format = app_framework::render::TextureFormat::R32Float;
  /// Clamped to the edge, nearest everywhere, level of detail 0 to 32, no label.
  std::shared_ptr<app_framework::render::Sampler> point_clamp_sampler;
  /// The 64 × 64 RGBA tile, linear, without mips or compression; read by texel.
  app_framework::asset::Handle<app_framework::image::Image> blue_noise_image;

  // Group 0 layouts by pass (bindings in pipelines.cpp, names as the shaders declare them).
  Layout common_layout;            ///< "ssgi_common_bind_group_layout"
  Layout hi_z_layout;              ///< "ssgi_hi_z_bind_group_layout"
  Layout hi_z_additional_layout;   ///< "ssgi_hi_z_bind_group_layout" as well
  Layout surface_tags_layout;      ///< "surface_tags_bind_group_layout"
  Layout tile_compact_layout;      ///< "tile_compact_bind_group_layout"
  Layout prepare_layout;           ///< "prepare_bind_group_layout"
  Layout ssr_layout;               ///< "ssr_bind_group_layout"
  Layout ssr_spatial_layout;       ///< "ssr_spatial_bind_group_layout"
  Layout indirect_spatial_layout;  ///< "indirect_spatial_bind_group_layout"
  Layout ssid_layout;              ///< "ssid_bind_group_layout"
  Layout temporal_layout;          ///< "temporal_bind_group_layout"
  Layout denoise_layout;           ///< "denoise_bind_group_layout"
  Layout denoise_dynamic_layout;   ///< "denoise_dynamic_bind_group_layout"
  Layout upsample_layout;          ///< "upsample_bind_group_layout"
  Layout indirect_args_layout;     ///< "indirect_args_bind_group_layout", its pipeline's only group

  // In the order they are queued; each is labelled with its name, except that both
  // reflection marches are "ssr_pipeline".
  Id ssgi_hi_z_pipeline;
  Id ssgi_hi_z_additional_pipeline;
  Id ssgi_surface_tags_pipeline;
  Id tile_compact_mirror_pipeline;
  Id tile_compact_glossy_pipeline;
  Id tile_compact_indirect_pipeline;
  Id ssgi_prepare_pipeline;
  Id ssr_mirror_pipeline;
  Id ssr_glossy_pipeline;
  Id ssr_mirror_spatial_pipeline;
  Id ssr_glossy_spatial_pipeline;
  Id ssid_pipeline;
  Id indirect_spatial_pipeline;
  Id temporal_pipeline;
  Id ssr_mirror_temporal_pipeline;
  Id ssr_glossy_temporal_pipeline;
  Id denoise_pipeline;
  Id ssr_mirror_denoise_pipeline;
  Id ssr_glossy_denoise_pipeline;
  Id upsample_pipeline;
  Id indirect_args_pipeline;
};

/// The hi-Z storage format the device allows: R32Float when it can be a storage image.
app_framework::render::TextureFormat ssgi_hi_z_format(const app_framework::render::RenderDevice& device);

/// A compute pipeline labelled `label` over `layouts` (groups in order), no push
/// constants, the embedded module `shader` at `entry_point` with each of `shader_defs`.
app_framework::render::ComputePipelineDescriptor ssgi_compute_pipeline_descriptor(
    std::string label, std::vector<std::shared_ptr<app_framework::render::BindGroupLayout>> layouts,
    std::string shader, std::vector<std::string> shader_defs, std::string entry_point);

/// Queues the pipeline of ssgi_compute_pipeline_descriptor; compiled later by the cache.
app_framework::render::CachedPipelineId queue_ssgi_compute_pipeline(
    app_framework::render::PipelineCache& cache, std::string label,
    std::vector<std::shared_ptr<app_framework::render::BindGroupLayout>> layouts, std::string shader,
    std::vector<std::string> shader_defs, std::string entry_point);

/// The layouts and sampler on `device` with `hi_z_format`; no pipeline queued, no image.
ScreenSpaceGiPipelines make_ssgi_layouts(app_framework::render::RenderDevice& device,
                                         app_framework::render::TextureFormat hi_z_format);

/// The twenty-one pipeline descriptors of `layouts`, in queue order.
std::vector<app_framework::render::ComputePipelineDescriptor> ssgi_pipeline_descriptors(
    const ScreenSpaceGiPipelines& layouts);

/// Everything: the layouts, the pipelines queued with `cache`, the blue noise loaded
/// through `assets` (the embedded tile, see blue_noise.hpp).
ScreenSpaceGiPipelines make_screen_space_gi_pipelines(app_framework::render::RenderDevice& device,
                                                      app_framework::render::PipelineCache& cache,
                                                      app_framework::asset::AssetServer& assets,
                                                      app_framework::render::TextureFormat hi_z_format);

/// As above with the render world's device and pipeline cache and the device's hi-Z
/// format.
ScreenSpaceGiPipelines make_screen_space_gi_pipelines(app_framework::ecs::World& render,
                                                      app_framework::asset::AssetServer& assets);

}  // namespace render_toolkit::ssgi

TARVEN_TYPE_NAME(render_toolkit::ssgi::ScreenSpaceGiPipelines, "render_toolkit::ssgi::ScreenSpaceGiPipelines");
