/*
 * Gives views with ambient occlusion what their pass needs for the frame: a pipeline id, textures,
 * a viewport size offset and bind groups. The four systems hand data on through view components
 * and shared resources. Textures and view data have to exist before the bind groups, which refer
 * to both, while the pipeline id does not depend on them and is read when the pass is recorded. A
 * view that lacks an input is skipped, and ssao_ext records nothing for a view with a component
 * missing.
 */
#include "app_framework/ecs/query.hpp"
#include "app_framework/pbr/prepass_textures.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/transfer.hpp"
#include "app_framework/render/view.hpp"
#include "render_toolkit/deferred/deferred_lighting.hpp"
#include "render_toolkit/ssao/ssao_plugin.hpp"
#include "tarven_log/log.hpp"

namespace render_toolkit::ssao {

using namespace app_framework;
using namespace app_framework::render;

namespace {

/// The AO textures' size: the viewport's, which the prepass textures share; none while
/// the target's size is unknown.
std::optional<Extent3d> ao_texture_size(const ExtractedCamera& camera) {
  // Vulkan does not allow an image with a zero extent, so callers skip the view instead of
  // creating textures.
  if (camera.viewport.width == 0 || camera.viewport.height == 0) return std::nullopt;
  return Extent3d{camera.viewport.width, camera.viewport.height, 1};
}

// Both usages are needed because one pass writes the texture as storage and a later one samples
// it.
CachedTexture ao_texture(TextureCache& cache, RenderDevice& device, std::string label, Extent3d size,
                         std::uint32_t mips, TextureFormat format) {
  return cache.get(device, {std::move(label), size, mips, format,
                            TextureUsage::TextureBinding | TextureUsage::StorageBinding});
}

}  // namespace

// Runs over all views with settings and leaves each with the id of the pipeline that fits its
// quality and jitter. The id may name a pipeline that is not ready yet; ssao_ext checks for that.
void prepare_ssao_pipelines(ecs::World& render) {
  const SsaoExtPipelines& pipelines = render.resource<SsaoExtPipelines>();
  SsaoSpecializedPipelines& specialized = render.resource<SsaoSpecializedPipelines>();
  PipelineCache& cache = pipeline_cache(render);
  for (auto [view, settings] : ecs::query<std::tuple<ecs::Entity, ScreenSpaceAmbientOcclusion>>(render).items()) {
    // Jitter follows from the presence of TemporalJitter on the view, so adding or removing that
    // component changes the key and with it the pipeline.
    const SsaoExtPipelineKey key{settings.quality_level, render.has<TemporalJitter>(view)};
    // The flag lives in the shared resource, so the warning is logged once and not per view or
    // frame; a second, different level that is clamped later goes unreported.
    if (ssao_sample_counts(key.quality_level).clamped && !specialized.warned_clamp) {
      const SsaoSampleCounts counts = ssao_sample_counts(key.quality_level);
      TARVEN_LOG_WARN("render_toolkit::ssao",
                      "SSAO quality {} runs as {} slices with {} samples per slice side (at least 1 slice, 1 to 16 "
                      "samples)",
                      key.quality_level.debug_text(), counts.slice_count, counts.samples_per_slice_side);
      specialized.warned_clamp = true;
    }
    // The callback supplies the descriptor for a key. Keys compare by clamped counts, so Custom
    // with 40 samples asks for the same pipeline as Custom with 16, given equal slices and jitter.
    const CachedPipelineId id = specialized.pipelines.specialize(
        cache, key, [&](const SsaoExtPipelineKey& k) { return pipelines.specialize(k); });
    render.insert(view, SsaoExtPipelineId{id});
  }
}

void prepare_ssao_textures(ecs::World& render) {
  RenderDevice& device = render_device(render);
  TextureCache& cache = render.resource<TextureCache>();
  // The shader defines are derived from this same stored format, so the textures must use it too
  // and not a choice made anew.
  const TextureFormat format = render.resource<SsaoExtPipelines>().storage_format;
  for (auto [view, camera, settings] :
       ecs::query<std::tuple<ecs::Entity, ExtractedCamera, ScreenSpaceAmbientOcclusion>>(render).items()) {
    const std::optional<Extent3d> size = ao_texture_size(camera);
    if (!size) continue;
    ScreenSpaceAmbientOcclusionResources resources;
    const SsaoSettingsUniform uniform{settings.radius, settings.constant_object_thickness};
    // The buffer is created anew for each view on each run, so the write below does not touch one
    // that an earlier frame may still be reading.
    resources.settings_buffer =
        Buffer::create(device, {"ssao_settings_buffer", sizeof(uniform), BufferUsage::Uniform | BufferUsage::CopyDst});
    write_buffer(device, resources.settings_buffer, 0, std::as_bytes(std::span(&uniform, 1)));
    // Five mips match the five storage bindings of the depth preprocessing. Mip 4 is a sixteenth
    // of the viewport on each axis, so 1920 × 1080 ends at 120 × 67.
    resources.preprocessed_depth = ao_texture(cache, device, "ssao_preprocessed_depth_texture", *size, 5, format);
    resources.noisy = ao_texture(cache, device, "ssao_noisy_texture", *size, 1, format);
    // The final AO can also be copied out, to look at a frame's occlusion.
    resources.ao = cache.get(device, {"ssao_texture", *size, 1, format,
                                      TextureUsage::TextureBinding | TextureUsage::StorageBinding | TextureUsage::CopySrc});
    // Stays R32Uint whichever float format the other textures use. The occlusion pass writes it
    // and the denoise pass reads it beside the noisy result.
    resources.depth_differences =
        ao_texture(cache, device, "ssao_depth_differences_texture", *size, 1, TextureFormat::R32Uint);
    render.insert(view, std::move(resources));
  }
}

// Covers every 3D camera view with a known size, whether or not it has ambient occlusion settings.
void prepare_ssao_view_data(ecs::World& render) {
  DynamicUniformBuffer& uniforms = render.resource<ViewportSizeUniforms>().buffer;
  // Starts the buffer over, so offsets handed out in the last run no longer hold and each view
  // gets a new one.
  uniforms.clear();
  std::vector<std::pair<ecs::Entity, std::uint32_t>> offsets;
  for (auto [view, camera] : ecs::query<std::tuple<ecs::Entity, ExtractedCamera>, ecs::With<ExtractedCamera3d>>(render).items()) {
    const std::optional<Extent3d> size = ao_texture_size(camera);
    if (!size) continue;
    const Eigen::Vector2f pixels(float(size->width), float(size->height));
    offsets.emplace_back(view, uniforms.push(ViewportSize{pixels, pixels}));
  }
  // Uploads once, after all sizes are pushed, so a single buffer serves all views and only the
  // offset differs between them.
  uniforms.write_buffer(render_device(render));
  for (const auto& [view, offset] : offsets) render.insert(view, ViewportSizeUniformOffset{offset});
}

// Joins the results of the other systems into one set of groups per view. It needs the textures on
// the view and the uploaded viewport sizes, and reads neither the pipeline id nor the settings
// component.
void prepare_ssao_bind_groups(ecs::World& render) {
  const auto* view_uniforms = render.get_resource<ViewUniforms>();
  SsaoGlobalsBuffer& globals = render.resource<SsaoGlobalsBuffer>();
  const DynamicUniformBuffer& sizes = render.resource<ViewportSizeUniforms>().buffer;
  // Before the view uniforms or the sizes have a GPU buffer there is nothing to bind, so the
  // system stops for all views.
  if (!view_uniforms || !view_uniforms->views.buffer() || !sizes.buffer()) return;
  RenderDevice& device = render_device(render);
  // The globals are the same for all views, so one buffer is written per run, ahead of the loop
  // that binds it.
  globals.buffer =
      Buffer::create(device, {"ssao_globals_buffer", sizeof(SsaoGlobals), BufferUsage::Uniform | BufferUsage::CopyDst});
  write_buffer(device, globals.buffer, 0, std::as_bytes(std::span(&globals.values, 1)));
  const SsaoExtPipelines& p = render.resource<SsaoExtPipelines>();
  const auto* lighting = render.get_resource<deferred::DeferredLightingLayout>();
  for (auto [view, resources] : ecs::query<std::tuple<ecs::Entity, ScreenSpaceAmbientOcclusionResources>>(render).items()) {
    // The settings ask for both prepass textures; a view without them gets no AO.
    const auto* prepass = render.get<pbr::ViewPrepassTextures>(view);
    if (!prepass || !prepass->depth || !prepass->normal) continue;
    SsaoExtBindGroups groups;
    // The two uniform bindings span one element each, and ssao_ext adds the view's offsets when it
    // sets the group.
    groups.common = BindGroup::create(device, "ssao_common_bind_group", p.common_layout,
                                      {{0, p.point_clamp_sampler},
                                       {1, p.linear_clamp_sampler},
                                       {2, view_uniforms->views.binding(sizeof(ViewUniform))},
                                       {3, sizes.binding(sizeof(ViewportSize))}});
    // Binding 0 is the source depth and mip n goes to binding n + 1, so mip 4 lands at binding 5.
    // Each view covers a single mip because Vulkan requires that of a storage image binding.
    std::vector<BindGroupEntry> preprocess{{0, prepass->depth}};
    for (std::uint32_t mip = 0; mip < 5; ++mip)
      preprocess.push_back({mip + 1, TextureView::create(resources.preprocessed_depth.texture,
                                                         {.label = "ssao_preprocessed_depth_texture_mip_view",
                                                          .base_mip_level = mip,
                                                          .mip_level_count = 1})});
    groups.preprocess_depth =
        BindGroup::create(device, "ssao_preprocess_depth_bind_group", p.preprocess_depth_layout, std::move(preprocess));
    // Reads the depth chain and writes the noisy occlusion and the depth differences, which are
    // the two inputs of the denoise group that follows.
    groups.ssao = BindGroup::create(device, "ssao_ssao_bind_group", p.ssao_layout,
                                    {{0, resources.preprocessed_depth.default_view},
                                     {1, prepass->normal},
                                     {2, p.hilbert_index_lut_view},
                                     {3, resources.noisy.default_view},
                                     {4, resources.depth_differences.default_view},
                                     {5, BufferBinding{globals.buffer}},
                                     {6, BufferBinding{resources.settings_buffer}}});
    groups.spatial_denoise = BindGroup::create(device, "ssao_spatial_denoise_bind_group", p.spatial_denoise_layout,
                                               {{0, resources.noisy.default_view},
                                                {1, resources.depth_differences.default_view},
                                                {2, resources.ao.default_view}});
    // Without the deferred lighting layout the occlusion is still computed, but the view gets no
    // lighting input to apply it with.
    if (lighting) {
      groups.deferred_ssao = BindGroup::create(device, "deferred_ssao_bind_group", lighting->ssao_layout,
                                               {{0, resources.ao.default_view}});
      render.insert(view, deferred::SsaoLightingInput{groups.deferred_ssao});
    }
    // Stays last, since the move gives the groups away and the lighting input above still needs
    // one of them.
    render.insert(view, std::move(groups));
  }
}

}  // namespace render_toolkit::ssao
