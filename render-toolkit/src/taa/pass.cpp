/*
 * Records the TAA draw for the current view: one full-screen pass that reads the main colour, the
 * history, motion vectors and depth, and writes both the main target and the next history. It
 * relies on the history textures and pipeline id that the prepare systems attach to the view. When
 * an input is absent it returns without drawing. A completed pass leaves a
 * TemporalAntiAliasHistoryWritten record, by which the next frame judges whether its history can
 * be used.
 */
#include "app_framework/app/frame_count.hpp"
#include "app_framework/pbr/prepass_textures.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_diagnostics.hpp"
#include "app_framework/render/view.hpp"
#include "render_toolkit/taa/taa_pipeline.hpp"
#include "taa_systems.hpp"
#include "tarven_log/log.hpp"

namespace render_toolkit::taa {

using namespace app_framework;
using namespace app_framework::render;

void taa(ecs::World& render) {
  const ecs::Entity view = render.resource<CurrentView>().entity;
  if (!render.has<TemporalAntiAliasing>(view)) return;
  // A view without an Msaa component passes as having MSAA off.
  if (const Msaa* msaa = render.get<Msaa>(view); msaa && *msaa != Msaa::Off) {
    TARVEN_LOG_WARN("render_toolkit::taa", "Temporal anti-aliasing requires MSAA to be disabled");
    return;
  }
  const auto* textures = render.get<TemporalAntiAliasHistoryTextures>(view);
  const auto* id = render.get<TemporalAntiAliasPipelineId>(view);
  const auto* prepass = render.get<pbr::ViewPrepassTextures>(view);
  const auto* count = render.get_resource<app::FrameCount>();
  // Returning here leaves the history record untouched, so prepare_taa_history_textures sees a gap
  // and restarts the view on the next frame.
  if (!textures || !id || !prepass || !prepass->depth || !prepass->motion_vectors || !count) return;
  auto pipeline = pipeline_cache(render).get_pipeline(id->id);
  if (!pipeline) return;

  // The main textures and the prepass textures all have the viewport's size: the pass
  // covers its whole attachment and the full-screen UV addresses every input one to one.
  ViewTarget& target = *render.get_mut<ViewTarget>(view).value();
  // Requested only after the last early return, because the destination obtained here must be
  // filled by the draw below.
  const ViewTarget::PostProcessWrite write = target.post_process_write();
  const TaaPipeline& taa = render.resource<TaaPipeline>();
  // Binding numbers must match the layout built in make_taa_pipeline.
  auto group = BindGroup::create(render_device(render), "taa_bind_group", taa.layout,
                                 {{0, write.source},
                                  {1, textures->read.default_view},
                                  {2, prepass->motion_vectors},
                                  {3, prepass->depth},
                                  {4, taa.nearest_sampler},
                                  {5, taa.linear_sampler}});
  TimeSpan span = time_span(render, "taa");
  // The attachment order, screen first and history second, must match the shader's outputs. Both
  // receive their image from the same draw.
  RenderPass pass = command_encoder(render).begin_render_pass(
      {"taa",
       {{write.destination, ClearRgba{}, true}, {textures->write.default_view, ClearRgba{}, true}},
       std::nullopt});
  pass.set_pipeline(pipeline);
  pass.set_bind_group(0, group);
  // Three vertices make the single triangle that covers the screen, so no vertex buffer is bound.
  pass.draw(3);
  pass.end();
  span.end();
  // Notes which texture was filled and in which frame. Both are compared before the texture is
  // read.
  render.insert(view, TemporalAntiAliasHistoryWritten{textures->write.texture, count->value});
}

}  // namespace render_toolkit::taa
