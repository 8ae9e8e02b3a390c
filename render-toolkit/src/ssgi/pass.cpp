/*
 * Records the global-illumination work of the current view into the frame's command encoder.
 * screen_space_gi first checks that the settings, pipelines, bind groups, textures and uniform
 * offsets are all ready, and returns before recording anything if one is missing. It then walks
 * the step list made from the settings and the viewport, and StepRecorder turns each step into a
 * compute pass, a compaction with its argument pass, or a texture copy. The steps run in list
 * order, as later ones consume what earlier ones wrote.
 */
#include <array>

#include "app_framework/render/camera.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_diagnostics.hpp"
#include "app_framework/render/view.hpp"
#include "render_toolkit/ssgi/denoise_params_buffer.hpp"
#include "render_toolkit/ssgi/screen_space_gi.hpp"

namespace render_toolkit::ssgi {

using namespace app_framework;
using namespace app_framework::render;

namespace {

using P = ScreenSpaceGiPipelines;

// A view is recorded only when each pipeline listed here is available, so the recorder can fetch
// them without checking again. A pipeline that a step uses must therefore appear in this list, or
// it could be bound before it is ready.
constexpr std::array<P::Id P::*, 21> all_pipelines{
    &P::ssgi_hi_z_pipeline,           &P::ssgi_hi_z_additional_pipeline, &P::ssgi_surface_tags_pipeline,
    &P::tile_compact_mirror_pipeline, &P::tile_compact_glossy_pipeline,  &P::tile_compact_indirect_pipeline,
    &P::ssgi_prepare_pipeline,        &P::ssr_mirror_pipeline,           &P::ssr_glossy_pipeline,
    &P::ssr_mirror_spatial_pipeline,  &P::ssr_glossy_spatial_pipeline,   &P::ssid_pipeline,
    &P::indirect_spatial_pipeline,    &P::temporal_pipeline,             &P::ssr_mirror_temporal_pipeline,
    &P::ssr_glossy_temporal_pipeline, &P::denoise_pipeline,              &P::ssr_mirror_denoise_pipeline,
    &P::ssr_glossy_denoise_pipeline,  &P::upsample_pipeline,             &P::indirect_args_pipeline};

/// The recording of one view's steps. Compute passes carry no label of their own, so each
/// sits in a debug group named by it.
struct StepRecorder {
  // The references are borrowed from render-world resources and components, so a recorder must not
  // outlive the call that made it.
  CommandEncoder& encoder;
  const PipelineCache& cache;
  const P& pipelines;
  const DenoiseParamsBuffer& denoise;
  const ScreenSpaceGiResources& resources;
  const ScreenSpaceGiBindGroups& groups;
  // Offsets for the dynamic uniforms of group 1, in binding order: view, previous view, sample
  // data, settings. The sampler at binding 0 takes none. Swapping two of them would make the
  // shaders read the wrong uniform data.
  std::vector<std::uint32_t> common_offsets;

  void compute(const std::string& label, const std::shared_ptr<Pipeline>& pipeline,
               const std::shared_ptr<BindGroup>& group_0, const SsgiStep& step) {
    encoder.push_debug_group(label);
    {
      // The inner scope destroys the pass before the debug group is popped, which keeps the two
      // properly nested.
      ComputePass pass = encoder.begin_compute_pass();
      pass.set_pipeline(pipeline);
      pass.set_bind_group(0, group_0);
      pass.set_bind_group(1, groups.ssgi_common_bind_group, common_offsets);
      // Only the bilateral denoise pipelines have a third group. The entry index picks one set of
      // parameters from the shared buffer by its offset, so the same bind group serves every
      // entry.
      if (step.denoise_entry)
        pass.set_bind_group(2, groups.denoise_dynamic_bind_group, {denoise.offsets.at(*step.denoise_entry)});
      // An indirect step takes its group counts from the arguments buffer at a byte offset, so
      // they come from the GPU; a direct step has them fixed at recording time.
      if (step.dispatch.indirect) pass.dispatch_workgroups_indirect(resources.indirect_args_buffer, step.dispatch.offset);
      else pass.dispatch_workgroups(step.dispatch.groups.width, step.dispatch.groups.height);
    }
    encoder.pop_debug_group();
  }

  void record(const SsgiStep& step) {
    switch (step.kind) {
      case SsgiStep::Kind::Compute:
        compute(step.label, cache.get_pipeline(pipelines.*step.pipeline), groups.*step.group_0, step);
        return;
      case SsgiStep::Kind::Compaction: {
        // All compactions use this one counter buffer, so it is cleared before each; otherwise
        // counts left by the previous compaction would carry over.
        encoder.clear_buffer(resources.ray_counter_buffer, 0, resources.ray_counter_buffer->size());
        compute(step.label, cache.get_pipeline(pipelines.*step.pipeline), groups.*step.group_0, step);
        // A single workgroup turns the fresh counters into dispatch arguments. It has to run after
        // the compaction and before the indirect steps that depend on it. The common group is not
        // bound, because this pipeline's layout has group 0 only.
        encoder.push_debug_group("prepare_indirect_args");
        {
          ComputePass pass = encoder.begin_compute_pass();
          pass.set_pipeline(cache.get_pipeline(pipelines.indirect_args_pipeline));
          pass.set_bind_group(0, groups.prepare_indirect_args_bind_group);
          pass.dispatch_workgroups(1, 1, 1);
        }
        encoder.pop_debug_group();
        return;
      }
      case SsgiStep::Kind::Copy: {
        const CachedTexture& source = resources.*step.source;
        const CachedTexture& destination = resources.*step.destination;
        const Texture& d = *destination.texture;
        // The extent is the destination's, so the source must be at least as large in both
        // directions.
        encoder.copy_texture_to_texture({source.texture}, {destination.texture}, {d.width(), d.height(), 1});
        return;
      }
    }
  }
};

}  // namespace

void screen_space_gi(ecs::World& render) {
  const ecs::Entity view = render.resource<CurrentView>().entity;
  const auto* settings = render.get<ScreenSpaceGlobalIllumination>(view);
  // Extraction removes the component from cameras that can't be traced, so its absence means there
  // is nothing to do.
  if (!settings) return;
  const PipelineCache& cache = pipeline_cache(render);
  const P& pipelines = render.resource<P>();
  for (const auto member : all_pipelines)
    if (!cache.get_pipeline(pipelines.*member)) return;
  const auto* camera = render.get<ExtractedCamera>(view);
  if (!camera || camera->viewport.width == 0 || camera->viewport.height == 0) return;
  const auto* groups = render.get<ScreenSpaceGiBindGroups>(view);
  const auto* resources = render.get<ScreenSpaceGiResources>(view);
  const auto* view_offset = render.get<ViewUniformOffset>(view);
  const auto* settings_offset = render.get<SsgiSettingsUniformOffset>(view);
  const auto* sample_offset = render.get<SampleDataUniformOffset>(view);
  // These components are attached to the view by the prepare systems, so a view that one of them
  // skipped is left out this frame.
  if (!groups || !resources || !view_offset || !settings_offset || !sample_offset) return;
  const Size2 viewport{camera->viewport.width, camera->viewport.height};
  // Textures of another size (the viewport changed since they were made) are not this frame's.
  if (resources->ssgi_texture.texture->width() != viewport.width ||
      resources->ssgi_texture.texture->height() != viewport.height)
    return;

  // The encoder is fetched only after the last check, so an early return leaves no partial
  // recording or open debug group.
  CommandEncoder& encoder = command_encoder(render);
  StepRecorder recorder{encoder,
                        cache,
                        pipelines,
                        render.resource<DenoiseParamsBuffer>(),
                        *resources,
                        *groups,
                        {view_offset->view, view_offset->previous, sample_offset->offset, settings_offset->offset}};
  TimeSpan span = time_span(render, "ssgi");
  encoder.push_debug_group("ssgi");
  for (const SsgiStep& step : ssgi_steps(*settings, viewport)) recorder.record(step);
  encoder.pop_debug_group();
  span.end();
}

}  // namespace render_toolkit::ssgi
