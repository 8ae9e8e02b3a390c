#include "app_framework/pbr/prepass_textures.hpp"
#include "app_framework/pbr/view_meshes.hpp"
#include "app_framework/render/component_uniforms.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_diagnostics.hpp"
#include "app_framework/render/view.hpp"
#include "render_toolkit/deferred/deferred_lighting.hpp"

namespace render_toolkit::deferred {

using namespace app_framework;

namespace {

/// The depth id of `view` for group 2: the view's own element of the uniform buffer.
std::optional<render::BufferBinding> depth_id_binding(ecs::World& render, ecs::Entity view) {
  const auto* uniforms = render.get_resource<render::ComponentUniforms<PbrDeferredLightingDepthId>>();
  const auto* index = render.get<render::DynamicUniformIndex<PbrDeferredLightingDepthId>>(view);
  if (!uniforms || !index || !uniforms->uniforms.buffer()) return std::nullopt;
  return render::BufferBinding{uniforms->uniforms.buffer(), uniforms->uniforms.base_offset() + index->offset,
                               sizeof(PbrDeferredLightingDepthId)};
}

}  // namespace

void deferred_opaque_pass_3d_pbr_lighting(ecs::World& render) {
  const ecs::Entity view = render.resource<render::CurrentView>().entity;
  const auto* pipelines = render.get<DeferredLightingPipeline>(view);
  const auto* textures = render.get<pbr::ViewPrepassTextures>(view);
  if (!pipelines || !textures || !textures->deferred || !textures->deferred_lighting_pass_id_depth) return;
  const auto* ssgi = pipelines->ssgi ? render.get<SsgiLightingInputs>(view) : nullptr;
  const auto* ssao = pipelines->ssao && !pipelines->ssgi ? render.get<SsaoLightingInput>(view) : nullptr;
  // Until the effect's inputs exist the view is lit without it: a pipeline whose group 3
  // or targets the pass does not bind would be invalid.
  const bool with_effect = ssgi || ssao;
  const auto pipeline =
      render::pipeline_cache(render).get_pipeline(with_effect ? pipelines->pipeline_id : pipelines->plain_pipeline_id);
  const std::optional<render::BufferBinding> depth_id = depth_id_binding(render, view);
  const std::optional<pbr::MeshViewGroups> groups = pbr::mesh_view_groups(render, view);
  if (!pipeline || !depth_id || !groups) return;

  render::RenderDevice& device = render::render_device(render);
  const DeferredLightingLayout& layout = render.resource<DeferredLightingLayout>();
  auto group_2 = render::BindGroup::create(device, "deferred_lighting_layout_group_2", layout.bind_group_layout_2,
                                           {{0, *depth_id}, {1, textures->deferred}, {2, textures->depth}});
  const render::ViewTarget& target = *render.get<render::ViewTarget>(view);
  render::RenderPassDescriptor descriptor{"deferred_lighting",
                                          {{target.main_texture_view(), std::nullopt, true}},
                                          render::DepthAttachment{textures->deferred_lighting_pass_id_depth, std::nullopt, false}};
  if (ssgi) descriptor.color_attachments.push_back({ssgi->prev_radiance, render::ClearRgba{}, true});

  render::TimeSpan span = render::time_span(render, "deferred_lighting");
  render::RenderPass pass = render::command_encoder(render).begin_render_pass(std::move(descriptor));
  pass.set_pipeline(pipeline);
  pass.set_bind_group(0, groups->view, groups->offsets);
  pass.set_bind_group(1, groups->binding_array);
  pass.set_bind_group(2, group_2);
  if (ssgi) pass.set_bind_group(3, ssgi->resolve_bind_group, {ssgi->settings_offset});
  else if (ssao) pass.set_bind_group(3, ssao->bind_group);
  pass.draw(3);
  pass.end();
}

}  // namespace render_toolkit::deferred
