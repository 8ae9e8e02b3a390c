/*
 * Records one view's ambient occlusion as three compute dispatches: the depth chain, the occlusion
 * estimate and the denoise. Bind groups, uniform offsets and the specialized pipeline id come from
 * components on the current view, while the two fixed pipelines come from a shared resource. The
 * order of the passes matters, as each later one reads textures that the one before it writes.
 */
#include "app_framework/render/camera.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_diagnostics.hpp"
#include "app_framework/render/view.hpp"
#include "render_toolkit/ssao/ssao_plugin.hpp"

namespace render_toolkit::ssao {

using namespace app_framework;
using namespace app_framework::render;

void ssao_ext(ecs::World& render) {
  const ecs::Entity view = render.resource<CurrentView>().entity;
  if (!render.has<ScreenSpaceAmbientOcclusion>(view)) return;
  const auto* camera = render.get<ExtractedCamera>(view);
  const auto* id = render.get<SsaoExtPipelineId>(view);
  const auto* groups = render.get<SsaoExtBindGroups>(view);
  const auto* view_offset = render.get<ViewUniformOffset>(view);
  const auto* size_offset = render.get<ViewportSizeUniformOffset>(view);
  // The groups can be absent because a prepass texture is missing, and the size offset because the
  // viewport has no size; such a view is left without occlusion.
  if (!camera || !id || !groups || !view_offset || !size_offset) return;
  const SsaoExtPipelines& pipelines = render.resource<SsaoExtPipelines>();
  const PipelineCache& cache = pipeline_cache(render);
  const auto preprocess = cache.get_pipeline(pipelines.preprocess_depth_pipeline);
  const auto ssao = cache.get_pipeline(id->id);
  const auto denoise = cache.get_pipeline(pipelines.spatial_denoise_pipeline);
  const std::uint32_t w = camera->viewport.width, h = camera->viewport.height;
  // All three pipelines are required before anything is recorded, since a partial chain would read
  // textures that nothing filled this frame.
  if (!preprocess || !ssao || !denoise || w == 0 || h == 0) return;

  // Dynamic offsets are consumed in binding order: the view uniform at binding 2, then the
  // viewport size at binding 3.
  const std::vector<std::uint32_t> offsets{view_offset->view, size_offset->offset};
  CommandEncoder& encoder = command_encoder(render);
  encoder.push_debug_group("ssao");
  {
    TimeSpan span = time_span(render, "ssao");
    struct Pass {
      const std::shared_ptr<Pipeline>& pipeline;
      const std::shared_ptr<BindGroup>& group;
      std::uint32_t pixels_per_group;  // each 8 × 8 workgroup of the depth chain covers 16 × 16
    };
    for (const Pass& p : {Pass{preprocess, groups->preprocess_depth, 16}, Pass{ssao, groups->ssao, 8},
                          Pass{denoise, groups->spatial_denoise, 8}}) {
      ComputePass pass = encoder.begin_compute_pass();
      pass.set_pipeline(p.pipeline);
      pass.set_bind_group(0, p.group);
      pass.set_bind_group(1, groups->common, offsets);
      // Rounds up so that partial tiles at the right and bottom edges are covered: a width of 1921
      // gives 121 groups for the depth chain and 241 for the other two passes.
      pass.dispatch_workgroups((w + p.pixels_per_group - 1) / p.pixels_per_group,
                               (h + p.pixels_per_group - 1) / p.pixels_per_group, 1);
    }
    span.end();
  }
  encoder.pop_debug_group();
}

}  // namespace render_toolkit::ssao
