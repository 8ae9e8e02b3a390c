#pragma once

// Screen-space ambient occlusion in the frame: for every 3-D view whose camera carries
// ScreenSpaceAmbientOcclusion, three compute passes turn the prepass depth and normals
// into a visibility texture (1 = unoccluded) that the deferred lighting pass reads
// through SsaoLightingInput (shaders/ssao/*.comp).
//
//   ExtractSchedule    extract_ssao_settings    the settings onto active cameras' twins;
//                                               a multisampled camera logs and ends it
//                      extract_ssao_globals     time, frame time and frame count
//   Queue              prepare_ssao_pipelines   SsaoExtPipelineId of each view
//   PrepareResources   prepare_ssao_textures    ScreenSpaceAmbientOcclusionResources
//   PrepareBindGroups  prepare_ssao_view_data   ViewportSizeUniforms and the offsets,
//                                               then
//                      prepare_ssao_bind_groups SsaoExtBindGroups, SsaoLightingInput
//   Core3d             ssao_ext                 the passes, in DeferredPrepass: after
//                                               the prepass, before deferred lighting
//
// Every AO texture has the viewport's size, as the prepass textures do, so
// ViewportSize's target is the viewport size and the passes start at texel 0.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <Eigen/Core>

#include "app_framework/app/app.hpp"
#include "app_framework/ecs/world.hpp"
#include "app_framework/render/bind_group.hpp"
#include "app_framework/render/buffer.hpp"
#include "app_framework/render/cached_pipeline_id.hpp"
#include "app_framework/render/dynamic_uniform_buffer.hpp"
#include "app_framework/render/pipeline.hpp"
#include "app_framework/render/pipeline_cache.hpp"
#include "app_framework/render/render_device.hpp"
#include "app_framework/render/sampler.hpp"
#include "app_framework/render/texture.hpp"
#include "app_framework/render/texture_cache.hpp"
#include "render_toolkit/ssao/settings.hpp"
#include "tarven_utils/type_name.hpp"

namespace render_toolkit::ssao {

/// The Hilbert curve index of cell (x, y) of the 64 × 64 grid: for level = 32, 16, …, 1,
/// index += level² ((3 rx) XOR ry) with rx, ry the level's bits of x and y, then (ry = 0)
/// the quadrant is reflected (rx = 1: x, y = 63 − x, 63 − y) and x, y swapped.
std::uint16_t hilbert_index(std::uint32_t x, std::uint32_t y);
/// The look-up texture's texels: row r, column c holds hilbert_index(r, c); 64 rows.
std::vector<std::uint16_t> hilbert_index_lut();

/// What a quality level runs as: at least 1 slice, 1 to 16 samples per slice side (the
/// occlusion mask has 32 sectors); `clamped` when a Custom level asked for other counts.
struct SsaoSampleCounts {
  std::uint32_t slice_count = 0;
  std::uint32_t samples_per_slice_side = 0;
  bool clamped = false;
};
SsaoSampleCounts ssao_sample_counts(const ScreenSpaceAmbientOcclusionQualityLevel& level);

/// Per view (16 bytes): the AO textures' size and the viewport's, in pixels.
struct ViewportSize {
  Eigen::Vector2f target = Eigen::Vector2f::Zero();
  Eigen::Vector2f viewport = Eigen::Vector2f::Zero();
};
static_assert(sizeof(ViewportSize) == 16);

/// The AO pass's globals (12 bytes): seconds since start, last frame's seconds, frames.
struct SsaoGlobals {
  float time = 0.0f;
  float delta_time = 0.0f;
  std::uint32_t frame_count = 0;
};
static_assert(sizeof(SsaoGlobals) == 12);

/// The AO pass's settings (8 bytes).
struct SsaoSettingsUniform {
  float radius = 0.0f;
  float thickness = 0.0f;
};

/// The globals of the frame (render world) and the uniform buffer made for them each
/// frame (a frame still on the GPU keeps reading its own).
struct SsaoGlobalsBuffer {
  SsaoGlobals values;
  std::shared_ptr<app_framework::render::Buffer> buffer;
};

/// One entry per 3-D view that knows its viewport size (render world).
struct ViewportSizeUniforms {
  app_framework::render::DynamicUniformBuffer buffer;
};
struct ViewportSizeUniformOffset {
  std::uint32_t offset = 0;
};

struct SsaoExtPipelineKey {
  ScreenSpaceAmbientOcclusionQualityLevel quality_level;
  bool temporal_jitter = false;
  bool operator<(const SsaoExtPipelineKey& other) const;
};

/// The fixed GPU side, made once when the plug-in finishes (render world).
struct SsaoExtPipelines {
  using Layout = std::shared_ptr<app_framework::render::BindGroupLayout>;
  /// R16Float where the device can store to it from shaders, else R32Float.
  app_framework::render::TextureFormat storage_format = app_framework::render::TextureFormat::R32Float;
  Layout common_layout;             ///< "ssao_common_bind_group_layout", group 1 of all three
  Layout preprocess_depth_layout;   ///< "ssao_preprocess_depth_bind_group_layout"
  Layout ssao_layout;               ///< "ssao_ssao_bind_group_layout"
  Layout spatial_denoise_layout;    ///< "ssao_spatial_denoise_bind_group_layout"
  std::shared_ptr<app_framework::render::Texture> hilbert_index_lut;  ///< "ssao_hilbert_index_lut", R16Uint
  std::shared_ptr<app_framework::render::TextureView> hilbert_index_lut_view;
  std::shared_ptr<app_framework::render::Sampler> point_clamp_sampler;
  std::shared_ptr<app_framework::render::Sampler> linear_clamp_sampler;
  app_framework::render::CachedPipelineId preprocess_depth_pipeline = 0;
  app_framework::render::CachedPipelineId spatial_denoise_pipeline = 0;

  /// "ssao_preprocess_depth_pipeline" or "ssao_spatial_denoise_pipeline".
  app_framework::render::ComputePipelineDescriptor fixed_pipeline_descriptor(bool preprocess) const;
  /// "ssao_ssao_pipeline" for `key`: SLICE_COUNT and SAMPLES_PER_SLICE_SIDE as integer
  /// constants (the clamped counts), TEMPORAL_JITTER and USE_R16FLOAT as defs.
  app_framework::render::ComputePipelineDescriptor specialize(const SsaoExtPipelineKey& key) const;
};

/// The layouts, samplers and look-up texture on `device` with `storage_format`; the two
/// fixed pipelines are queued with `cache` when it is given.
SsaoExtPipelines make_ssao_pipelines(app_framework::render::RenderDevice& device,
                                     app_framework::render::TextureFormat storage_format,
                                     app_framework::render::PipelineCache* cache);
/// R16Float when the device can store to it from shaders (the format's storage feature and
/// the extended storage formats enabled), else R32Float.
app_framework::render::TextureFormat ssao_storage_format(const app_framework::render::RenderDevice& device);

/// The specialised AO pipelines made so far, one per key (render world).
struct SsaoSpecializedPipelines {
  app_framework::render::SpecializedPipelines<SsaoExtPipelineKey> pipelines;
  /// Whether a clamped Custom level has been warned about.
  bool warned_clamp = false;
};

struct SsaoExtPipelineId {
  app_framework::render::CachedPipelineId id = 0;
};

/// A view's settings buffer and textures this frame, all of the viewport's size.
struct ScreenSpaceAmbientOcclusionResources {
  std::shared_ptr<app_framework::render::Buffer> settings_buffer;  ///< "ssao_settings_buffer"
  app_framework::render::CachedTexture preprocessed_depth;         ///< 5 mips, storage format
  app_framework::render::CachedTexture noisy;                      ///< "ssao_noisy_texture"
  app_framework::render::CachedTexture ao;                         ///< "ssao_texture"
  app_framework::render::CachedTexture depth_differences;          ///< R32Uint
};

struct SsaoExtBindGroups {
  std::shared_ptr<app_framework::render::BindGroup> common, preprocess_depth, ssao, spatial_denoise, deferred_ssao;
};

class ScreenSpaceAmbientOcclusionExtPlugin final : public app_framework::app::Plugin {
public:
  /// The device's storage images per shader stage; a test may give a smaller number.
  std::function<std::uint32_t(const app_framework::render::RenderDevice&)> max_storage_textures_per_shader_stage =
      [](const app_framework::render::RenderDevice& device) { return device.limits().maxPerStageDescriptorStorageImages; };

  void build(app_framework::app::App& app) override;
  void finish(app_framework::app::App& app) override;
};

void extract_ssao_settings(app_framework::ecs::World& render);
void extract_ssao_globals(app_framework::ecs::World& render);
void prepare_ssao_pipelines(app_framework::ecs::World& render);
void prepare_ssao_textures(app_framework::ecs::World& render);
void prepare_ssao_view_data(app_framework::ecs::World& render);
void prepare_ssao_bind_groups(app_framework::ecs::World& render);
void ssao_ext(app_framework::ecs::World& render);

}  // namespace render_toolkit::ssao

TARVEN_TYPE_NAME(render_toolkit::ssao::ScreenSpaceAmbientOcclusionExtPlugin,
                 "render_toolkit::ssao::ScreenSpaceAmbientOcclusionExtPlugin");
