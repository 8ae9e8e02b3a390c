#include "app_framework/ecs/query.hpp"
#include "app_framework/pbr/prepass_textures.hpp"
#include "app_framework/render/component_uniforms.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/render/extract_plugins.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/view.hpp"
#include "render_toolkit/depth_utils/depth_render_settings.hpp"

namespace render_toolkit::depth_utils {

using namespace app_framework;
using namespace app_framework::render;

namespace {

void init_depth_post_process_pipeline(ecs::World& render) {
  render.insert_resource(make_depth_post_process_pipeline(render_device(render)));
}

void prepare_depth_post_process_pipelines(ecs::World& render) {
  DepthPostProcessPipeline& depth = render.resource<DepthPostProcessPipeline>();
  PipelineCache& cache = pipeline_cache(render);
  for (auto [view, target] :
       ecs::query<std::tuple<ecs::Entity, ViewTarget>, ecs::With<DepthRenderSettings>>(render).items()) {
    const CachedPipelineId id = depth.pipelines.specialize(
        cache, target.main_texture_format(), [&depth](TextureFormat format) { return depth.specialize(format); });
    render.insert(view, DepthPostProcessPipelineId{id});
  }
}

void depth_post_process(ecs::World& render) {
  const ecs::Entity view = render.resource<CurrentView>().entity;
  const auto* id = render.get<DepthPostProcessPipelineId>(view);
  const auto* index = render.get<DynamicUniformIndex<DepthRenderSettings>>(view);
  const auto* prepass = render.get<pbr::ViewPrepassTextures>(view);
  if (!render.has<DepthRenderSettings>(view) || !id || !index) return;
  auto pipeline = pipeline_cache(render).get_pipeline(id->id);
  const DynamicUniformBuffer& uniforms = render.resource<ComponentUniforms<DepthRenderSettings>>().uniforms;
  // The view's depth is the prepass's only when it has a prepass.
  if (!pipeline || !uniforms.buffer() || !prepass || !prepass->prepass || !prepass->depth) return;

  ViewTarget& target = *render.get_mut<ViewTarget>(view).value();
  const ViewTarget::PostProcessWrite write = target.post_process_write();
  const DepthPostProcessPipeline& depth = render.resource<DepthPostProcessPipeline>();
  auto group = BindGroup::create(render_device(render), "depth_post_process_bind_group", depth.layout,
                                 {{0, prepass->depth},
                                  {1, depth.sampler},
                                  {2, uniforms.binding(sizeof(DepthRenderSettings))}});
  RenderPass pass = command_encoder(render).begin_render_pass(
      {"depth_post_process_pass", {{write.destination, ClearRgba{}, true}}, std::nullopt});
  pass.set_pipeline(pipeline);
  pass.set_bind_group(0, group, {index->offset});
  pass.draw(3);
  pass.end();
}

}  // namespace

void DepthPlugin::build(app::App& app) {
  app::SubApp* render = app.find_sub_app(RenderApp);
  if (!render) return;
  app::add_plugin_if_not(app, ExtractComponentPlugin<DepthRenderSettings>{});
  if (!find_render_device(render->world())) return;
  app::add_plugin_if_not(app, UniformComponentPlugin<DepthRenderSettings>{});
  render->schedule(RenderStartup)
      .add_systems(app::system("render_toolkit::depth_utils::init_depth_post_process_pipeline",
                               &init_depth_post_process_pipeline));
  render->schedule(Render).add_systems(
      app::system("render_toolkit::depth_utils::prepare_depth_post_process_pipelines",
                  &prepare_depth_post_process_pipelines)
          .in_set(std::string(RenderSet::PrepareResources)));
  // After post-processing, before tonemapping: an HDR view's grey is tonemapped with its
  // picture (with Tonemapping::None, left as it is).
  render->schedule(Core3d).add_systems(app::system("render_toolkit::depth_utils::depth_post_process", &depth_post_process)
                                           .after(std::string(Core3dSet::PostProcess))
                                           .before(std::string(Core3dSet::Tonemapping)));
}

}  // namespace render_toolkit::depth_utils
