/*
 * Readies each TAA view for its pass. The jitter offset comes from the frame counter, two history
 * textures trade roles by frame parity, and a pipeline variant is chosen from format, HDR and
 * reset. The history step may raise the reset flag, which the pipeline step then reads, so the
 * history must be prepared first. The record left by the pass in the previous frame decides
 * whether that flag is raised.
 */
#include "app_framework/app/frame_count.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/view.hpp"
#include "render_toolkit/taa/taa_pipeline.hpp"
#include "taa_systems.hpp"

namespace render_toolkit::taa {

using namespace app_framework;
using namespace app_framework::render;

void init_taa_pipeline(ecs::World& render) { render.insert_resource(make_taa_pipeline(render_device(render))); }

void prepare_taa_jitter(ecs::World& render) {
  const auto* count = render.get_resource<app::FrameCount>();
  if (!count) return;
  const Eigen::Vector2f offset = taa_jitter(count->value);
  // Jitter needs both prepasses, as the pass doesn't run without depth and motion vectors. A
  // jittered image that is never resolved would visibly shake.
  for (auto [jitter, camera] :
       ecs::query<std::tuple<ecs::Mut<TemporalJitter>, ExtractedCamera3d>, ecs::With<TemporalAntiAliasing>>(render).items())
    if (camera.depth_prepass && camera.motion_vector_prepass) jitter->offset = offset;
}

void prepare_taa_history_textures(ecs::World& render) {
  // Views that lost TAA let go of their history.
  for (ecs::Entity view :
       ecs::query<ecs::Entity, ecs::With<TemporalAntiAliasHistoryTextures>, ecs::Without<TemporalAntiAliasing>>(render)
           .entities()) {
    // The three go together: with the written record gone, a view that regains TAA starts with a
    // reset and not with stale history.
    render.remove<TemporalAntiAliasHistoryTextures>(view);
    render.remove<TemporalAntiAliasPipelineId>(view);
    render.remove<TemporalAntiAliasHistoryWritten>(view);
  }
  const auto* count = render.get_resource<app::FrameCount>();
  if (!count) return;
  RenderDevice& device = render_device(render);
  TextureCache& cache = render.resource<TextureCache>();
  for (auto [view, target] : ecs::query<std::tuple<ecs::Entity, ViewTarget>, ecs::With<ExtractedCamera>,
                                        ecs::With<ExtractedView>, ecs::With<TemporalAntiAliasing>>(render)
                                 .items()) {
    // The main textures' size: the camera's viewport, which the prepass textures share.
    const TextureView& main = *target.main_texture_view();
    // Needs both usages because each texture is sampled in one frame and drawn to in the next.
    const TextureDescriptor descriptor{"", {main.width(), main.height(), 1}, 1, target.main_texture_format(),
                                       TextureUsage::TextureBinding | TextureUsage::RenderAttachment};
    TextureDescriptor first = descriptor, second = descriptor;
    first.label = "taa_history_1_texture";
    second.label = "taa_history_2_texture";
    const CachedTexture history_1 = cache.get(device, first), history_2 = cache.get(device, second);
    const bool even = count->value % 2 == 0;
    // The first member is read and the second written. Frame 6 reads texture 1 and writes texture
    // 2; frame 7 reads texture 2, which holds frame 6's result.
    TemporalAntiAliasHistoryTextures textures{even ? history_1 : history_2, even ? history_2 : history_1};
    // New textures, or a frame without the pass, leave nothing to blend with: start afresh.
    const auto* written = render.get<TemporalAntiAliasHistoryWritten>(view);
    // With a record from frame 6, frame 7 may blend, while frame 8 must reset. The flag is set on
    // the render world's copy, which extraction overwrites in the next frame, so it lasts for this
    // frame only.
    if (!written || written->texture != textures.read.texture || written->frame + 1 != count->value)
      render.get_mut<TemporalAntiAliasing>(view).value()->reset = true;
    render.insert(view, std::move(textures));
  }
}

void prepare_taa_pipelines(ecs::World& render) {
  TaaPipeline& taa = render.resource<TaaPipeline>();
  PipelineCache& cache = pipeline_cache(render);
  const auto make = [&taa](const TaaPipelineKey& key) { return taa.specialize(key); };
  for (auto [view, camera, target, settings] :
       ecs::query<std::tuple<ecs::Entity, ExtractedCamera, ViewTarget, TemporalAntiAliasing>, ecs::With<ExtractedView>>(
           render)
           .items()) {
    // Built from the target's current format, so a change of format or HDR leads to another
    // variant without any further bookkeeping.
    const TaaPipelineKey key{target.main_texture_format(), camera.hdr, settings.reset};
    const CachedPipelineId id = taa.pipelines.specialize(cache, key, make);
    // The frame after a reset finds its pipeline made.
    if (key.reset) taa.pipelines.specialize(cache, TaaPipelineKey{key.format, key.hdr, false}, make);
    render.insert(view, TemporalAntiAliasPipelineId{id});
  }
}

}  // namespace render_toolkit::taa
